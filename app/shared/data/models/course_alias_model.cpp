/*
 * Reads a course alias strictly and writes it back. No default stands in for an unusable key: the
 * read throws instead, so a returned model had all its keys in the record.
 */
#include "shared/data/models/course_alias_model.h"

#include "shared/data/models/model_read_error.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

namespace {

// The number 3 and the text "3" both give 3. A missing key, "abc" or the real 2.0 throws, with the
// key named in the message.
qint64 requireWhole(const JsonValue& record, std::string_view key) {
    const auto value = integerParse(record, key);
    if (!value) {
        throw ModelReadError(QStringLiteral("course alias \"%1\" is not a whole number")
                                 .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
    }
    return *value;
}

}  // namespace

CourseAliasModel CourseAliasModel::fromMap(const JsonValue& record) {
    ensureObject(record, "course alias");
    CourseAliasModel model;
    model.id = requireWhole(record, "id");
    model.courseNumber = requireWhole(record, "course_number");
    const auto alias = strictText(record, "alias");
    // Reached for a missing or null alias; another kind has already thrown in strictText. An empty
    // text passes.
    if (!alias) {
        throw ModelReadError(QStringLiteral("course alias has no \"alias\""));
    }
    model.alias = *alias;
    return model;
}

void CourseAliasModel::toMap(JsonWriter& writer) const {
    writer.startObject();
    writer.field("id", id);
    writer.field("course_number", courseNumber);
    writer.field("alias", alias);
    writer.endObject();
}

}  // namespace kds
