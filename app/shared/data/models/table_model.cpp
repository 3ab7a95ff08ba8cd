#include "shared/data/models/table_model.h"

#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

TableModel TableModel::fromMap(const JsonValue& record) {
    ensureObject(record, "table");
    TableModel model;
    model.id = textForm(record, "id");
    model.branchId = textForm(record, "fk_branch");
    model.areaId = textForm(record, "fk_area");
    model.name = textFormOr(record, "name", QStringLiteral("null"));
    model.areaName = textFormOr(record, "area_name", QString());
    model.capacity = integerParse(record, "capacity");
    model.shape = textForm(record, "shape");
    model.width = numberParse(record, "width");
    model.length = numberParse(record, "length");
    model.positionX = numberParse(record, "position_x");
    model.positionY = numberParse(record, "position_y");
    model.rotation = numberParse(record, "rotation");
    model.ordinal = integerParse(record, "ordinal");
    model.active = lenientBool(record, "active");
    return model;
}

void TableModel::toMap(JsonWriter& writer) const {
    writer.startObject();
    writer.field("id", id);
    writer.field("fk_branch", branchId);
    writer.field("fk_area", areaId);
    writer.field("name", name);
    writer.field("area_name", areaName);
    writer.field("capacity", capacity);
    writer.field("shape", shape);
    writeNumber(writer, "width", width);
    writeNumber(writer, "length", length);
    writeNumber(writer, "position_x", positionX);
    writeNumber(writer, "position_y", positionY);
    writeNumber(writer, "rotation", rotation);
    writer.field("ordinal", ordinal);
    writer.field("active", active);
    writer.endObject();
}

} // namespace kds
