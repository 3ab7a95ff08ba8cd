// The number and id readers: the lenient readers the models read the server's loose values with
// (an id as 5 or "5", a flag as 1, "1" or true), the text forms they fall back on, and the
// number texts both read. The inline halves of readInt and readDouble are in json.h, for the hot
// loops; what they leave to a call is read here. Reads numbers and strings off the tape through
// the tape reader (json_tape.h).

#include "core/json/json_internal.h"

#include <QString>
#include <QStringView>

#include <bit>
#include <charconv>
#include <cmath>
#include <string>

namespace kds {

using json_detail::stringOf;
using json_detail::wordOf;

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
    case JsonType::int64:
        return QString::number(*value.get_int64());
    case JsonType::uint64:
        return QString::number(*value.get_uint64());
    case JsonType::real:
        return formatRealText(*value.get_double());
    case JsonType::string:
        return toQString(*value.get_string());
    case JsonType::boolean:
        return *value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonType::null:
        return QStringLiteral("null");
    case JsonType::array: {
        QString text = QStringLiteral("[");
        bool first = true;
        const JsonArray array = *value.get_array();
        for (const JsonValue child : array) {
            if (!first) {
                text += QStringLiteral(", ");
            }
            first = false;
            text += jsonTextForm(child);
        }
        return text + u']';
    }
    case JsonType::object: {
        QString text = QStringLiteral("{");
        bool first = true;
        const JsonObject object = *value.get_object();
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

bool hasTextForm(const JsonValue& value, std::string_view text) {
    switch (value.type()) {
    case JsonType::null:
        return false;
    case JsonType::string:
        return stringOf(value) == text;
    case JsonType::int64: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, std::bit_cast<std::int64_t>(wordOf(value))).ptr;
        return std::string_view(digits, std::size_t(end - digits)) == text;
    }
    default:
        return jsonTextForm(value) == QLatin1StringView(text.data(), qsizetype(text.size()));
    }
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The blanks QStringView::trimmed takes away, as far as they are ASCII.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 0x7f) {
            return false;
        }
    }
    return true;
}

std::string_view trimmedAscii(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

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

// Both take trimmed ASCII.
std::optional<qint64> parseIntAscii(std::string_view ascii) {
    if (ascii.empty()) {
        return std::nullopt;
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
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

std::optional<double> parseRealAscii(std::string_view ascii) {
    if (ascii.empty()) {
        return std::nullopt;
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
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

}  // namespace

std::optional<qint64> parseIntText(QStringView text) {
    const auto ascii = asciiOf(text);
    return ascii ? parseIntAscii(*ascii) : std::nullopt;
}

std::optional<qint64> parseIntText(std::string_view utf8) {
    // The usual id: nothing but digits, too few to overflow.
    if (!utf8.empty() && utf8.size() <= 18) {
        qint64 value = 0;
        bool digits = true;
        for (const char c : utf8) {
            if (!isDigit(c)) {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (digits) {
            return value;
        }
    }
    // Blanks beyond ASCII (a no-break space) are trimmed as QString trims them.
    if (!isAscii(utf8)) {
        return parseIntText(QStringView(toQString(utf8)));
    }
    return parseIntAscii(trimmedAscii(utf8));
}

std::optional<double> parseRealText(QStringView text) {
    const auto ascii = asciiOf(text);
    return ascii ? parseRealAscii(*ascii) : std::nullopt;
}

std::optional<double> parseRealText(std::string_view utf8) {
    if (!isAscii(utf8)) {
        return parseRealText(QStringView(toQString(utf8)));
    }
    return parseRealAscii(trimmedAscii(utf8));
}

// ---------------------------------------------------------------------------------------
// Lenient readers

std::optional<QString> readText(const JsonValue& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    return jsonTextForm(value);
}

json_detail::IntRead json_detail::readIntParts(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::int64:
        return {std::bit_cast<std::int64_t>(wordOf(value)), true};
    case JsonType::string: {
        const std::string_view text = stringOf(value);
        if (const qint64 id = shortDigitsOf(text.data(), std::uint32_t(text.size())); id >= 0) {
            return {id, true};
        }
        const auto parsed = parseIntText(text);
        return {parsed.value_or(0), parsed.has_value()};
    }
    default:
        // Reals ("2.0"), uint64 beyond qint64, truth values, lists and objects have text
        // forms that are not whole numbers of 64 bits.
        return {0, false};
    }
}

json_detail::RealRead json_detail::readDoubleParts(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::int64:
        return {double(std::bit_cast<std::int64_t>(wordOf(value))), true};
    case JsonType::uint64:
        return {double(wordOf(value)), true};
    case JsonType::real:
        return {std::bit_cast<double>(wordOf(value)), true};
    case JsonType::string: {
        const auto parsed = parseRealText(stringOf(value));
        return {parsed.value_or(0.0), parsed.has_value()};
    }
    default:
        return {0.0, false};
    }
}

std::optional<bool> readBool(const JsonValue& value) {
    switch (value.type()) {
    case JsonType::boolean:
        return value.get_bool();
    case JsonType::int64: {
        const qint64 number = *value.get_int64();
        if (number == 0 || number == 1) {
            return number == 1;
        }
        return std::nullopt;
    }
    case JsonType::string: {
        const QString text = toQString(*value.get_string()).trimmed();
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

}  // namespace kds
