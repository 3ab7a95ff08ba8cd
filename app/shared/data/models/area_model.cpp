#include "shared/data/models/area_model.h"

#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

AreaModel AreaModel::fromMap(const JsonValue& record) {
    ensureObject(record, "area");
    AreaModel model;
    model.id = textForm(record, "id");
    model.branchId = textForm(record, "fk_branch");
    model.name = textFormOr(record, "name", QStringLiteral("null"));
    model.width = numberParse(record, "width");
    model.length = numberParse(record, "length");
    model.ordinal = integerParse(record, "ordinal");
    model.active = lenientBool(record, "active");
    model.created = textForm(record, "created");
    return model;
}

void AreaModel::toMap(JsonWriter& writer) const {
    writer.startObject();
    writer.field("id", id);
    writer.field("fk_branch", branchId);
    writer.field("name", name);
    writeNumber(writer, "width", width);
    writeNumber(writer, "length", length);
    writer.field("ordinal", ordinal);
    writer.field("active", active);
    writer.field("created", created);
    writer.endObject();
}

}  // namespace kds
