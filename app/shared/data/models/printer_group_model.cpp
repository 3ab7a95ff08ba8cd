/*
 * Reads a printer group with each key as text, checking neither the ordinal nor the active mark,
 * and writes the same keys back.
 */
#include "shared/data/models/printer_group_model.h"

#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

PrinterGroupModel PrinterGroupModel::fromMap(const JsonValue& record) {
    ensureObject(record, "printer group");
    PrinterGroupModel model;
    model.id = textFormOr(record, "id", QString());
    model.branchId = textFormOr(record, "fk_branch", QString());
    model.name = textFormOr(record, "name", QString());
    // A number 3 is kept as "3" and toMap then writes a text, so the stored kind can differ from
    // the one received.
    model.ordinal = textFormOr(record, "ordinal", QString());
    model.active = textFormOr(record, "active", QString());
    return model;
}

void PrinterGroupModel::toMap(JsonWriter& writer) const {
    writer.startObject();
    writer.field("id", id);
    writer.field("fk_branch", branchId);
    writer.field("name", name);
    writer.field("ordinal", ordinal);
    writer.field("active", active);
    writer.endObject();
}

}  // namespace kds
