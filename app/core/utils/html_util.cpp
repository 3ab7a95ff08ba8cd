#include "core/utils/html_util.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kds {
namespace {

struct HtmlEntity {
    std::string_view name;         // as HTML spells it, with its ';' where it has one
    std::string_view replacement;  // UTF-8
};

#include "core/utils/html_entities_table.inc"

static_assert(std::size(kHtmlEntities) == kHtmlEntityCount);
static_assert(std::ranges::is_sorted(kHtmlEntities, {}, &HtmlEntity::name),
              "the generated table must be sorted for binary search");

// The names the server actually uses, looked up case-insensitively before the full table.
// Two deliberate departures from HTML: any letter case matches (so "&Eacute;" gives the
// lower-case letter), and "&nbsp;" gives a plain blank, because a no-break space in a
// ticket line only stops the text from wrapping where the kitchen needs it to.
struct QuickEntity {
    std::string_view name;  // lower case
    char16_t text;
};

constexpr std::array<QuickEntity, 45> kQuickEntities{{
    {"aacute", u'\u00E1'}, {"agrave", u'\u00E0'}, {"amp", u'&'},         {"apos", u'\''},       {"auml", u'\u00E4'},
    {"bull", u'\u2022'},   {"ccedil", u'\u00E7'}, {"cent", u'\u00A2'},   {"copy", u'\u00A9'},   {"deg", u'\u00B0'},
    {"divide", u'\u00F7'}, {"eacute", u'\u00E9'}, {"euro", u'\u20AC'},   {"frac12", u'\u00BD'}, {"frac14", u'\u00BC'},
    {"frac34", u'\u00BE'}, {"gt", u'>'},          {"hellip", u'\u2026'}, {"iacute", u'\u00ED'}, {"laquo", u'\u00AB'},
    {"ldquo", u'\u201C'},  {"lsquo", u'\u2018'},  {"lt", u'<'},          {"mdash", u'\u2014'},  {"middot", u'\u00B7'},
    {"nbsp", u' '},        {"ndash", u'\u2013'},  {"ntilde", u'\u00F1'}, {"oacute", u'\u00F3'}, {"ouml", u'\u00F6'},
    {"plusmn", u'\u00B1'}, {"pound", u'\u00A3'},  {"quot", u'"'},        {"raquo", u'\u00BB'},  {"rdquo", u'\u201D'},
    {"reg", u'\u00AE'},    {"rsquo", u'\u2019'},  {"sup2", u'\u00B2'},   {"sup3", u'\u00B3'},   {"szlig", u'\u00DF'},
    {"times", u'\u00D7'},  {"trade", u'\u2122'},  {"uacute", u'\u00FA'}, {"uuml", u'\u00FC'},   {"yen", u'\u00A5'},
}};
static_assert(std::ranges::is_sorted(kQuickEntities, {}, &QuickEntity::name));

constexpr int kMaxPasses = 3;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr qsizetype kMaxNameLength = 32;

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isAsciiAlnum(char16_t c) {
    return isAsciiLetter(c) || isAsciiDigit(c);
}
bool isHexDigit(char16_t c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int digitValue(char16_t c) {
    if (isAsciiDigit(c)) {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// The digits as a code point, or nothing when they are not all digits of the base or the
// number is past the last code point.
std::optional<char32_t> readNumber(QStringView digits, int base) {
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    char32_t value = 0;
    for (const QChar c : digits) {
        const int digit = digitValue(c.unicode());
        if (digit < 0 || digit >= base) {
            return std::nullopt;
        }
        value = value * char32_t(base) + char32_t(digit);
        if (value > kMaxCodePoint) {
            return std::nullopt;
        }
    }
    return value;
}

// The code point a numeric reference stands for. A NUL or a lone surrogate would make
// our text invalid, so they become the replacement character; every other code point
// is taken as written.
char32_t htmlCodePoint(char32_t value) {
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
        return kReplacementCharacter;
    }
    return value;
}

void appendCodePoint(QString& out, char32_t codePoint) {
    if (QChar::requiresSurrogates(codePoint)) {
        out.append(QChar(QChar::highSurrogate(codePoint)));
        out.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
        out.append(QChar(char16_t(codePoint)));
    }
}

// body is "#" followed by digits, without "&" and ";".
bool decodeNumeric(QStringView body, QString& out) {
    const bool hex = body.size() >= 4 && (body[1] == u'x' || body[1] == u'X');
    const auto value = hex ? readNumber(body.mid(2), 16) : readNumber(body.mid(1), 10);
    if (!value) {
        return false;
    }
    appendCodePoint(out, htmlCodePoint(*value));
    return true;
}

const HtmlEntity* findEntity(std::string_view name) {
    const auto* it = std::ranges::lower_bound(kHtmlEntities, name, {}, &HtmlEntity::name);
    return it != std::end(kHtmlEntities) && it->name == name ? it : nullptr;
}

// The reference "&name;" read as an HTML document's text would read it: the name with its
// ';' when HTML knows it, else the longest legacy name (the ones valid without ';') that
// starts it, followed by the rest of the reference as plain text.
bool decodeWithHtmlTable(std::string_view name, QString& out) {
    char buffer[kMaxNameLength + 1];
    std::ranges::copy(name, buffer);
    buffer[name.size()] = ';';
    if (const HtmlEntity* entity = findEntity({buffer, name.size() + 1})) {
        out.append(QString::fromUtf8(entity->replacement.data(), qsizetype(entity->replacement.size())));
        return true;
    }
    for (std::size_t length = std::min(name.size(), kHtmlLegacyNameMaxLength); length > 0; --length) {
        if (const HtmlEntity* entity = findEntity(name.substr(0, length))) {
            out.append(QString::fromUtf8(entity->replacement.data(), qsizetype(entity->replacement.size())));
            out.append(QLatin1StringView(name.data() + length, qsizetype(name.size() - length)));
            out.append(u';');
            return true;
        }
    }
    return false;
}

// body is a name of ASCII letters and digits, without "&" and ";".
bool decodeNamed(QStringView body, QString& out) {
    char name[kMaxNameLength];
    char lower[kMaxNameLength];
    const auto size = std::size_t(body.size());
    for (std::size_t i = 0; i < size; ++i) {
        name[i] = char(body[qsizetype(i)].unicode());
        lower[i] = (name[i] >= 'A' && name[i] <= 'Z') ? char(name[i] - 'A' + 'a') : name[i];
    }
    const std::string_view lowerName(lower, size);
    const auto* quick = std::ranges::lower_bound(kQuickEntities, lowerName, {}, &QuickEntity::name);
    if (quick != kQuickEntities.end() && quick->name == lowerName) {
        out.append(QChar(quick->text));
        return true;
    }
    return decodeWithHtmlTable({name, size}, out);
}

// The end (index of the ';') of a reference whose "&" is at amp, or -1 when none starts there.
qsizetype referenceEnd(QStringView text, qsizetype amp) {
    const qsizetype n = text.size();
    qsizetype i = amp + 1;
    if (i >= n) {
        return -1;
    }
    if (text[i] == u'#') {
        ++i;
        if (i < n && (text[i] == u'x' || text[i] == u'X')) {
            ++i;
        }
        const qsizetype digitsStart = i;
        while (i < n && isHexDigit(text[i].unicode())) {
            ++i;
        }
        return (i > digitsStart && i < n && text[i] == u';') ? i : -1;
    }
    if (!isAsciiLetter(text[i].unicode())) {
        return -1;
    }
    const qsizetype nameStart = i;
    while (i < n && isAsciiAlnum(text[i].unicode()) && i - nameStart < kMaxNameLength) {
        ++i;
    }
    const qsizetype length = i - nameStart;
    return (length >= 2 && i < n && text[i] == u';') ? i : -1;
}

// One pass over the text; returns whether any reference was replaced.
bool decodePass(const QString& text, QString& out) {
    const QStringView view(text);
    out.clear();
    bool changed = false;
    qsizetype copiedUpTo = 0;
    qsizetype amp = view.indexOf(u'&');
    while (amp >= 0) {
        const qsizetype end = referenceEnd(view, amp);
        if (end < 0) {
            amp = view.indexOf(u'&', amp + 1);
            continue;
        }
        if (!changed) {
            out.reserve(text.size());
        }
        out.append(view.sliced(copiedUpTo, amp - copiedUpTo));
        const QStringView body = view.sliced(amp + 1, end - amp - 1);
        const bool decoded = body[0] == u'#' ? decodeNumeric(body, out) : decodeNamed(body, out);
        if (decoded) {
            changed = true;
        } else {
            out.append(view.sliced(amp, end + 1 - amp));
        }
        copiedUpTo = end + 1;
        amp = view.indexOf(u'&', copiedUpTo);
    }
    if (changed) {
        out.append(view.sliced(copiedUpTo));
    }
    return changed;
}

}  // namespace

QString HtmlUtil::decodeEntities(const QString& text) {
    QString current = text;
    QString next;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (!current.contains(u'&')) {
            break;
        }
        if (!decodePass(current, next)) {
            break;
        }
        std::swap(current, next);
    }
    return current;
}

std::optional<QString> HtmlUtil::decodeEntities(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    return decodeEntities(*text);
}

}  // namespace kds
