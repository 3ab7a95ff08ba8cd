/*
 * Reads a category leniently, so that odd numbers or a missing name do not fail it, and writes the
 * same keys back.
 */
#include "shared/data/models/category_model.h"

#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

CategoryModel CategoryModel::fromMap(const JsonValue& record) {
    ensureObject(record, "category");
    CategoryModel model;
    // The text "12" gives 12; "abc" gives 0, which then looks the same as a real id of 0.
    model.id = integerParse(record, "id").value_or(0);
    model.name = textFormOr(record, "name", QString());
    model.ordinal = integerParse(record, "ordinal").value_or(0);
    return model;
}

void CategoryModel::toMap(JsonWriter& writer) const {
    writer.startObject();
    writer.field("id", id);
    writer.field("name", name);
    writer.field("ordinal", ordinal);
    writer.endObject();
}

}  // namespace kds
