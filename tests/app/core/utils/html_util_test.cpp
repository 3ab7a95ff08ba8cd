#include "core/utils/html_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>

namespace kds {
namespace {

struct HtmlEntity {
    std::string_view name;
    std::string_view replacement;
};

#include "core/utils/html_entities_table.inc"

struct Case {
    const char* note;
    QString input;
    QString expected;
};

void expectDecodes(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlUtil::decodeEntities(c.input), c.expected) << c.note << ": " << qPrintable(c.input);
    }
}

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(HtmlUtilDecodeEntities, Passes) {
    expectDecodes({
        {"double encoding", u8("Fish &amp;amp; Chips"), u8("Fish & Chips")},
        {"triple encoding", u8("&amp;amp;amp;"), u8("&")},
        {"a fourth level survives three passes", u8("&amp;amp;amp;amp;"), u8("&amp;")},
        {"encoded numeric reference", u8("&amp;#65;"), u8("A")},
        {"encoded markup", u8("&amp;lt;b&amp;gt;"), u8("<b>")},
        {"plain and encoded side by side", u8("&lt;&amp;lt;"), u8("<<")},
    });
}

TEST(HtmlUtilDecodeEntities, NumericReferences) {
    expectDecodes({
        {"decimal and hexadecimal", u8("&#65;&#x42;"), u8("AB")},
        {"upper-case X", u8("&#X41;"), u8("A")},
        {"leading zeros", u8("&#0000065;&#x0041;"), u8("AA")},
        {"short hexadecimal form is read as decimal and fails", u8("&#x4;"), u8("&#x4;")},
        {"short hexadecimal tab stays", u8("&#x9;"), u8("&#x9;")},
        {"decimal tab", u8("a&#9;b"), u8("a\tb")},
        {"hex digits in a decimal reference", u8("&#1F;"), u8("&#1F;")},
        {"no digits", u8("&#;&#x;"), u8("&#;&#x;")},
        {"largest code point", u8("&#1114111;"), QString::fromUcs4(U"\U0010FFFF")},
        {"past the largest code point", u8("&#1114112;&#x110000;"), u8("&#1114112;&#x110000;")},
        {"far past any integer", u8("&#99999999999999999999999;"), u8("&#99999999999999999999999;")},
        {"outside the basic plane", u8("&#128512;&#x1F600;"), u8("\U0001F600\U0001F600")},
        {"NUL becomes the replacement character", u8("&#0;"), u8("\uFFFD")},
        {"a surrogate becomes the replacement character", u8("&#xD800;&#57343;"), u8("\uFFFD\uFFFD")},
        {"C1 range taken as written", u8("&#150;&#x81;"), QString(QChar(0x96)) + QChar(0x81)},
        {"without ';'", u8("&#65 &#x42"), u8("&#65 &#x42")},
    });
}

TEST(HtmlUtilDecodeEntities, NamedReferences) {
    expectDecodes({
        {"common names", u8("Caf&eacute; &lt;b&gt; &quot;x&quot; &apos;y&apos;"), u8("Café <b> \"x\" 'y'")},
        {"nbsp is a plain blank", u8("a&nbsp;b"), u8("a b")},
        {"common names ignore case", u8("&AMP;&Eacute;&NBSP;&Hellip;"), u8("&é …")},
        {"full table, case kept", u8("&Alpha;&alpha;&hearts;&lang;"), u8("Αα♥⟨")},
        {"full table is case-sensitive", u8("&ALPHA;"), u8("&ALPHA;")},
        {"two code points", u8("&NotEqualTilde;&fjlig;&nvlt;"), u8("\u2242\u0338fj<\u20D2")},
        {"outside the basic plane", u8("&Afr;&bopf;"), u8("\U0001D504\U0001D553")},
        {"longest 31-letter name", u8("&CounterClockwiseContourIntegral;"), u8("\u2233")},
        {"legacy name starting an unknown one", u8("&notit;"), u8("\u00ACit;")},
        {"legacy name starting an unknown one, longest wins", u8("&copyx;&ampx;"), u8("©x;&x;")},
        {"legacy name inside a known one is not split", u8("&notin;"), u8("\u2209")},
        {"unknown name", u8("&bogus;"), u8("&bogus;")},
        {"without ';' nothing is decoded", u8("Fish &amp Chips &copy 2024 &eacute"),
         u8("Fish &amp Chips &copy 2024 &eacute")},
        {"one-letter name", u8("&a;"), u8("&a;")},
        {"name of 32 characters", u8("&notABCDEFGHIJKLMNOPQRSTUVWXYZabc;"), u8("\u00ACABCDEFGHIJKLMNOPQRSTUVWXYZabc;")},
        {"name of 33 characters", u8("&notABCDEFGHIJKLMNOPQRSTUVWXYZabcd;"), u8("&notABCDEFGHIJKLMNOPQRSTUVWXYZabcd;")},
        {"name starting with a digit", u8("&1amp;"), u8("&1amp;")},
        {"ampersand before a reference", u8("&&amp;"), u8("&&")},
        {"blank inside", u8("& amp; a & b"), u8("& amp; a & b")},
        {"non-ASCII around", u8("Crème &amp; brûlée 🍮"), u8("Crème & brûlée 🍮")},
    });
}

// Every name of the table, with its ';', decodes to its table text, except the common
// names, which always decode to the lower-case entry of the common table.
TEST(HtmlUtilDecodeEntities, EveryTableNameDecodes) {
    const std::set<std::string> common{"amp",    "lt",     "gt",     "quot",   "apos",   "nbsp",   "hellip", "ndash",
                                       "mdash",  "lsquo",  "rsquo",  "ldquo",  "rdquo",  "bull",   "middot", "deg",
                                       "plusmn", "times",  "divide", "frac12", "frac14", "frac34", "sup2",   "sup3",
                                       "euro",   "pound",  "yen",    "cent",   "copy",   "reg",    "trade",  "laquo",
                                       "raquo",  "szlig",  "agrave", "aacute", "eacute", "iacute", "oacute", "uacute",
                                       "ntilde", "ccedil", "auml",   "ouml",   "uuml"};
    ASSERT_EQ(common.size(), 45u);
    ASSERT_EQ(std::size(kHtmlEntities), 2231u);

    int checked = 0;
    for (const HtmlEntity& entity : kHtmlEntities) {
        if (!entity.name.ends_with(';')) {
            continue;
        }
        std::string lower(entity.name.substr(0, entity.name.size() - 1));
        for (char& c : lower) {
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        if (common.contains(lower)) {
            continue;
        }
        const QString reference = u'&' + QString::fromLatin1(entity.name.data(), qsizetype(entity.name.size()));
        const QString expected = QString::fromUtf8(entity.replacement.data(), qsizetype(entity.replacement.size()));
        ASSERT_EQ(HtmlUtil::decodeEntities(reference), expected) << entity.name;
        ++checked;
    }
    EXPECT_GT(checked, 2000);
}

TEST(HtmlUtilDecodeEntities, CommonNamesInAnyCase) {
    expectDecodes({
        {"quotes and dashes", u8("&LSQUO;&Rsquo;&lDquo;&rdquo;&ndash;&MDASH;"), u8("‘’“”–—")},
        {"signs", u8("&bull;&middot;&deg;&plusmn;&times;&divide;"), u8("•·°±×÷")},
        {"fractions and powers", u8("&frac12;&frac14;&frac34;&sup2;&sup3;"), u8("½¼¾²³")},
        {"currencies", u8("&euro;&pound;&yen;&cent;"), u8("€£¥¢")},
        {"marks", u8("&copy;&REG;&trade;&laquo;&raquo;"), u8("©®™«»")},
        {"letters lower-cased",
         u8("&szlig;&Agrave;&AACUTE;&Eacute;&Iacute;&Oacute;&Uacute;&Ntilde;&Ccedil;&Auml;&Ouml;&Uuml;"),
         u8("ßàáéíóúñçäöü")},
    });
}

TEST(HtmlUtilDecodeEntities, TextWithNothingToDecodeIsReturnedAsIs) {
    for (const QString& text : {u8("Chicken wings, extra spicy"), u8("Fish & Chips"), u8("&bogus; &#x4;"), QString()}) {
        const QString decoded = HtmlUtil::decodeEntities(text);
        EXPECT_EQ(decoded, text);
        EXPECT_TRUE(decoded.isSharedWith(text) || text.isNull()) << qPrintable(text);
    }
}

TEST(HtmlUtilDecodeEntities, OptionalText) {
    EXPECT_EQ(HtmlUtil::decodeEntities(std::optional<QString>()), std::nullopt);
    EXPECT_EQ(HtmlUtil::decodeEntities(std::optional<QString>(u8("a&amp;b"))), u8("a&b"));
}

}  // namespace
}  // namespace kds
