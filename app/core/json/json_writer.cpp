// The writer: JSON text made with RapidJSON's Writer, which keeps keys in call order, writes whole
// reals as "2.0" and escapes correctly (QJsonDocument would sort the keys). Sees RapidJSON and
// nothing of simdjson; a read value is copied through the handles of json.h.

#include "core/json/json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

namespace kds {

// Builds one JSON document by streaming: each call appends its text to the RapidJSON buffer at
// once, and the writer places commas and colons from its own stack of open levels. Callers must
// therefore pair every start with its end and, inside an object, give a key before each value.
// Text taken as QString is converted to UTF-8 first. The buffer is declared before the writer
// because the writer is constructed on it and appends to it.
struct JsonWriter::Impl {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
};

JsonWriter::JsonWriter() : m_impl(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is a complete type, because destroying the owned Impl needs its full
// definition.
JsonWriter::~JsonWriter() = default;

void JsonWriter::startObject() {
    m_impl->writer.StartObject();
}

void JsonWriter::endObject() {
    m_impl->writer.EndObject();
}

void JsonWriter::startArray() {
    m_impl->writer.StartArray();
}

void JsonWriter::endArray() {
    m_impl->writer.EndArray();
}

void JsonWriter::key(std::string_view name) {
    m_impl->writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), true);
}

// The UTF-8 copy lives until the call returns, which is long enough because the bytes are written
// into the buffer during it.
void JsonWriter::key(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    key(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void JsonWriter::null() {
    m_impl->writer.Null();
}

void JsonWriter::value(bool v) {
    m_impl->writer.Bool(v);
}

void JsonWriter::value(double v) {
    if (!std::isfinite(v)) {
        // JSON has no such numbers; RapidJSON would write nothing and break the document.
        m_impl->writer.Null();
        return;
    }
    m_impl->writer.Double(v);
}

void JsonWriter::value(std::string_view utf8) {
    m_impl->writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()), true);
}

void JsonWriter::value(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    value(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// Copies a read value recursively, one call deep per nesting level. Each getter is dereferenced
// only under its own type, where it holds a value. Integers keep their own cases so that
// 18446744073709551615 is written exactly, not rounded through a double.
void JsonWriter::value(const JsonValue& v) {
    switch (v.type()) {
    case JsonType::int64:
        writeInt64(*v.get_int64());
        return;
    case JsonType::uint64:
        writeUint64(*v.get_uint64());
        return;
    case JsonType::real:
        value(*v.get_double());
        return;
    case JsonType::string:
        value(*v.get_string());
        return;
    case JsonType::boolean:
        value(*v.get_bool());
        return;
    case JsonType::null:
        null();
        return;
    case JsonType::array: {
        const JsonArray array = *v.get_array();
        startArray();
        for (const JsonValue child : array) {
            value(child);
        }
        endArray();
        return;
    }
    case JsonType::object: {
        const JsonObject object = *v.get_object();
        startObject();
        // Members go out in iteration order, with no sorting or merging of repeated keys.
        for (const auto member : object) {
            key(member.key);
            value(member.value);
        }
        endObject();
        return;
    }
    }
}

// The text is inserted unescaped and unchecked, with only the separator added before it, so it
// must be exactly one whole JSON value.
void JsonWriter::rawValue(std::string_view json) {
    m_impl->writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
}

// True once a root value is written and every object and array is closed; false for an untouched
// writer.
bool JsonWriter::isComplete() const {
    return m_impl->writer.IsComplete();
}

// Copies the buffer, so the result outlives the writer; before completion it holds only the
// partial text.
QByteArray JsonWriter::toByteArray() const {
    return QByteArray(m_impl->buffer.GetString(), static_cast<qsizetype>(m_impl->buffer.GetSize()));
}

void JsonWriter::writeInt64(qint64 v) {
    m_impl->writer.Int64(v);
}

void JsonWriter::writeUint64(quint64 v) {
    m_impl->writer.Uint64(v);
}

QByteArray toJsonText(const JsonValue& value) {
    JsonWriter writer;
    writer.value(value);
    return writer.toByteArray();
}

}  // namespace kds
