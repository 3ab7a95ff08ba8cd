#include "shared/data/models/table_model.h"

#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

namespace {

constexpr JsonKeys kTableKeys{"id",    "fk_branch", "fk_area",    "name",       "area_name", "capacity", "shape",
                              "width", "length",    "position_x", "position_y", "rotation",  "ordinal",  "active"};

}  // namespace

TableModel TableModel::fromMap(const JsonValue& record) {
    ensureObject(record, "table");
    // One pass over the members; texts are shared while a decode's JsonTextSharing scope lives.
    const auto f = readJsonFields<kTableKeys>(record);
    TableModel model;
    setField(model.id, readSharedText(f[kTableKeys("id")]));
    setField(model.branchId, readSharedText(f[kTableKeys("fk_branch")]));
    setField(model.areaId, readSharedText(f[kTableKeys("fk_area")]));
    model.name = readSharedText(f[kTableKeys("name")]).value_or(QStringLiteral("null"));
    model.areaName = readSharedText(f[kTableKeys("area_name")]).value_or(QString());
    setField(model.capacity, readInt(f[kTableKeys("capacity")]));
    setField(model.shape, readSharedText(f[kTableKeys("shape")]));
    setField(model.width, numberOf(f[kTableKeys("width")]));
    setField(model.length, numberOf(f[kTableKeys("length")]));
    setField(model.positionX, numberOf(f[kTableKeys("position_x")]));
    setField(model.positionY, numberOf(f[kTableKeys("position_y")]));
    setField(model.rotation, numberOf(f[kTableKeys("rotation")]));
    setField(model.ordinal, readInt(f[kTableKeys("ordinal")]));
    model.active = lenientBoolOf(f[kTableKeys("active")]);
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

}  // namespace kds
