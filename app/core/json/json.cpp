#include "core/json/json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <string>

namespace kds {

// ---------------------------------------------------------------------------------------
// Parsing

JsonDocument::JsonDocument(std::unique_ptr<simdjson::dom::parser> parser, JsonValue root)
    : m_parser(std::move(parser)), m_root(root) {}

JsonDocument::~JsonDocument() = default;

std::expected<JsonDocument, JsonError> parseJson(std::string_view text) {
    // Each document keeps its own parser: values point into the parser's buffers, so a
    // shared parser would invalidate the previous document on the next parse.
    auto parser = std::make_unique<simdjson::dom::parser>();
    // An empty view may carry a null pointer, which the parser must never be handed.
    if (text.data() == nullptr) {
        text = std::string_view("", 0);
    }
    JsonValue root;
    const simdjson::error_code error = parser->parse(text.data(), text.size()).get(root);
    if (error != simdjson::SUCCESS) {
        return std::unexpected(JsonError{QString::fromLatin1(simdjson::error_message(error))});
    }
    return JsonDocument(std::move(parser), root);
}

std::expected<JsonDocument, JsonError> parseJson(QByteArrayView bytes) {
    return parseJson(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())));
}

// ---------------------------------------------------------------------------------------
// Views

std::optional<JsonValue> jsonField(const JsonValue& value, std::string_view key) {
    JsonObject object;
    if (value.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    JsonValue member;
    if (object.at_key(key).get(member) != simdjson::SUCCESS || member.is_null()) {
        return std::nullopt;
    }
    return member;
}

std::optional<JsonObject> asObject(const JsonValue& value) {
    JsonObject object;
    if (value.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return object;
}

std::optional<JsonArray> asArray(const JsonValue& value) {
    JsonArray array;
    if (value.get_array().get(array) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return array;
}

std::optional<QString> asString(const JsonValue& value) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return toQString(text);
}

// ---------------------------------------------------------------------------------------
// Text forms

QString formatRealText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    }
    if (value == 0) {
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    }
    char buffer[400];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        // Shortest round-trip digits in positional form.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        std::string text(buffer, end);
        if (text.find('.') == std::string::npos) {
            text += ".0";
        }
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string text(buffer, end);
    // "1.5e-07" becomes "1.5e-7".
    const size_t e = text.find('e');
    if (e != std::string::npos && e + 2 < text.size()) {
        size_t digits = e + 2;
        while (digits + 1 < text.size() && text[digits] == '0') {
            text.erase(digits, 1);
        }
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString jsonTextForm(const JsonValue& value) {
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return QString::number(static_cast<qint64>(value.get_int64().value_unsafe()));
    case simdjson::dom::element_type::UINT64:
        return QString::number(static_cast<quint64>(value.get_uint64().value_unsafe()));
    case simdjson::dom::element_type::DOUBLE:
        return formatRealText(value.get_double().value_unsafe());
    case simdjson::dom::element_type::STRING:
        return toQString(value.get_string().value_unsafe());
    case simdjson::dom::element_type::BOOL:
        return value.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    case simdjson::dom::element_type::NULL_VALUE:
        return QStringLiteral("null");
    case simdjson::dom::element_type::ARRAY: {
        QString text = QStringLiteral("[");
        bool first = true;
        const JsonArray array = value.get_array().value_unsafe();
        for (const JsonValue child : array) {
            if (!first) {
                text += QStringLiteral(", ");
            }
            first = false;
            text += jsonTextForm(child);
        }
        return text + u']';
    }
    case simdjson::dom::element_type::OBJECT: {
        QString text = QStringLiteral("{");
        bool first = true;
        const JsonObject object = value.get_object().value_unsafe();
        for (const auto member : object) {
            if (!first) {
                text += QStringLiteral(", ");
            }
            first = false;
            text += toQString(member.key) + QStringLiteral(": ") + jsonTextForm(member.value);
        }
        return text + u'}';
    }
    }
    return {};
}

namespace {

// The ASCII of a trimmed text, or none when it holds anything else.
std::optional<std::string> asciiOf(QStringView text) {
    const QStringView trimmed = text.trimmed();
    std::string ascii;
    ascii.reserve(static_cast<size_t>(trimmed.size()));
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7f) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    return ascii;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<qint64> parseIntText(QStringView text) {
    const auto ascii = asciiOf(text);
    if (!ascii || ascii->empty()) {
        return std::nullopt;
    }
    const char* begin = ascii->data();
    const char* end = begin + ascii->size();
    if (*begin == '+') {
        ++begin;
        if (begin == end || !isDigit(*begin)) {
            return std::nullopt;
        }
    }
    qint64 value = 0;
    const auto [ptr, error] = std::from_chars(begin, end, value, 10);
    if (error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseRealText(QStringView text) {
    const auto ascii = asciiOf(text);
    if (!ascii || ascii->empty()) {
        return std::nullopt;
    }
    const char* begin = ascii->data();
    const char* end = begin + ascii->size();
    const char* digits = begin;
    if (*digits == '+' || *digits == '-') {
        ++digits;
    }
    // from_chars also reads "inf" and "nan", which are no numbers here.
    if (digits == end || !(isDigit(*digits) || *digits == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [ptr, error] = std::from_chars(*begin == '+' ? begin + 1 : begin, end, value);
    if (error != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// ---------------------------------------------------------------------------------------
// Lenient readers

std::optional<QString> readText(const JsonValue& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    return jsonTextForm(value);
}

std::optional<qint64> readInt(const JsonValue& value) {
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return static_cast<qint64>(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::STRING:
        return parseIntText(toQString(value.get_string().value_unsafe()));
    default:
        // Reals ("2.0"), uint64 beyond qint64, truth values, lists and objects have text
        // forms that are not whole numbers of 64 bits.
        return std::nullopt;
    }
}

std::optional<double> readDouble(const JsonValue& value) {
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return static_cast<double>(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return static_cast<double>(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case simdjson::dom::element_type::STRING:
        return parseRealText(toQString(value.get_string().value_unsafe()));
    default:
        return std::nullopt;
    }
}

std::optional<bool> readBool(const JsonValue& value) {
    switch (value.type()) {
    case simdjson::dom::element_type::BOOL:
        return value.get_bool().value_unsafe();
    case simdjson::dom::element_type::INT64: {
        const int64_t number = value.get_int64().value_unsafe();
        if (number == 0 || number == 1) {
            return number == 1;
        }
        return std::nullopt;
    }
    case simdjson::dom::element_type::STRING: {
        const QString text = toQString(value.get_string().value_unsafe()).trimmed();
        if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0) {
            return false;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> readText(const JsonValue& object, std::string_view key) {
    const auto member = jsonField(object, key);
    return member ? readText(*member) : std::nullopt;
}

std::optional<qint64> readInt(const JsonValue& object, std::string_view key) {
    const auto member = jsonField(object, key);
    return member ? readInt(*member) : std::nullopt;
}

std::optional<double> readDouble(const JsonValue& object, std::string_view key) {
    const auto member = jsonField(object, key);
    return member ? readDouble(*member) : std::nullopt;
}

std::optional<bool> readBool(const JsonValue& object, std::string_view key) {
    const auto member = jsonField(object, key);
    return member ? readBool(*member) : std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Writing

struct JsonWriter::Impl {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
};

JsonWriter::JsonWriter() : m_impl(std::make_unique<Impl>()) {}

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

void JsonWriter::value(const JsonValue& v) {
    switch (v.type()) {
    case simdjson::dom::element_type::INT64:
        writeInt64(v.get_int64().value_unsafe());
        return;
    case simdjson::dom::element_type::UINT64:
        writeUint64(v.get_uint64().value_unsafe());
        return;
    case simdjson::dom::element_type::DOUBLE:
        value(v.get_double().value_unsafe());
        return;
    case simdjson::dom::element_type::STRING:
        value(v.get_string().value_unsafe());
        return;
    case simdjson::dom::element_type::BOOL:
        value(v.get_bool().value_unsafe());
        return;
    case simdjson::dom::element_type::NULL_VALUE:
        null();
        return;
    case simdjson::dom::element_type::ARRAY: {
        const JsonArray array = v.get_array().value_unsafe();
        startArray();
        for (const JsonValue child : array) {
            value(child);
        }
        endArray();
        return;
    }
    case simdjson::dom::element_type::OBJECT: {
        const JsonObject object = v.get_object().value_unsafe();
        startObject();
        for (const auto member : object) {
            key(member.key);
            value(member.value);
        }
        endObject();
        return;
    }
    }
}

void JsonWriter::rawValue(std::string_view json) {
    m_impl->writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
}

bool JsonWriter::isComplete() const {
    return m_impl->writer.IsComplete();
}

QByteArray JsonWriter::toByteArray() const {
    return QByteArray(m_impl->buffer.GetString(), static_cast<qsizetype>(m_impl->buffer.GetSize()));
}

void JsonWriter::writeInt64(qint64 v) {
    m_impl->writer.Int64(v);
}

void JsonWriter::writeUint64(quint64 v) {
    m_impl->writer.Uint64(v);
}

}  // namespace kds
