// The UTF-8 repair: what parseJson does with JsonInvalidText::replace when a text does not parse.
// simdjson refuses a document holding bytes that are not UTF-8 or \u escapes of lone surrogates;
// a server payload with one bad string should cost no more than that string's characters, so the
// text is copied with each such sequence replaced by U+FFFD and parsed again. Knows JSON's string
// syntax and UTF-8, nothing of simdjson.

#include "core/json/json_internal.h"

namespace kds::json_detail {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementEscape = "\\ufffd";

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code unit of the escape "\uXXXX" at text[at], or -1 when none stands there.
int escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return -1;
    }
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

// The length of the well-formed UTF-8 sequence at text[at], or 0 when the bytes there are
// not one; `skip` is then the length of the ill-formed part to replace by one U+FFFD (its
// maximal subpart, as Unicode recommends).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at, std::size_t& skip) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        skip = 1;
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const bool fits =
            at + i < text.size() && byte(at + i) >= (i == 1 ? low : 0x80) && byte(at + i) <= (i == 1 ? high : 0xBF);
        if (!fits) {
            skip = i;
            return 0;
        }
    }
    return length;
}

}  // namespace

std::optional<std::string> jsonWithValidText(std::string_view text) {
    std::string out;
    bool changed = false;
    bool inString = false;
    std::size_t copied = 0;  // text before this is in out already
    const auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
        if (!changed) {
            out.reserve(text.size() + 16);
            changed = true;
        }
        out.append(text.substr(copied, at - copied));
        out.append(with);
        copied = at + length;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::size_t skip = 0;
            const std::size_t length = utf8SequenceLength(text, i, skip);
            if (length > 0) {
                i += length;
            } else {
                replace(i, skip, kReplacementUtf8);
                i += skip;
            }
        } else if (!inString) {
            inString = c == '"';
            ++i;
        } else if (c == '"') {
            inString = false;
            ++i;
        } else if (c != '\\') {
            ++i;
        } else if (const int unit = escapedUnit(text, i); unit >= 0xD800 && unit <= 0xDFFF) {
            const int next = escapedUnit(text, i + 6);
            if (unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                i += 12;  // a pair
            } else {
                replace(i, 6, kReplacementEscape);
                i += 6;
            }
        } else {
            // Any other escape, "\"" included, stays as it is.
            i += 2;
        }
    }
    if (!changed) {
        return std::nullopt;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace kds::json_detail
