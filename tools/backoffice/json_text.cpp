#include "json_text.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace kds::backoffice {

QByteArray jsonString(const QString& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const QByteArray utf8 = text.toUtf8();
    writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

QByteArray jsonTextObject(std::initializer_list<std::pair<const char*, std::optional<QString>>> members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : members) {
        writer.Key(key);
        if (value) {
            const QByteArray utf8 = value->toUtf8();
            writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
        } else {
            writer.Null();
        }
    }
    writer.EndObject();
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

}  // namespace kds::backoffice
