#include "core/json/json.h"

#include "support/printers.h"
#include "support/ticket_json_builder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kds {
namespace {

JsonDocument parsed(std::string_view text) {
    auto document = parseJson(text);
    EXPECT_TRUE(document) << text;
    return std::move(document).value();
}

TEST(JsonTextForm, FollowsEachValueKind) {
    const JsonDocument document = parsed(R"([
        0, -5, 9223372036854775807, 18446744073709551615,
        2.0, -0.0, 1e2, 0.1, 123.456, 1e20, 1e21, 0.000001, 1.5e-7,
        "x", "", "5", true, false, null,
        [1, "a", null], {"b": 1, "a": [2.5]}
    ])");
    const QStringList expected = {
        "0",
        "-5",
        "9223372036854775807",
        "18446744073709551615",
        "2.0",
        "-0.0",
        "100.0",
        "0.1",
        "123.456",
        "100000000000000000000.0",
        "1e+21",
        "0.000001",
        "1.5e-7",
        "x",
        "",
        "5",
        "true",
        "false",
        "null",
        "[1, a, null]",
        "{b: 1, a: [2.5]}",
    };
    QStringList forms;
    const JsonArray values = *asArray(document.root());
    for (const JsonValue value : values) {
        forms.append(jsonTextForm(value));
    }
    EXPECT_EQ(forms, expected);
}

TEST(JsonRead, KeepsDocumentOrderAndTreatsNullAsAbsent) {
    const JsonDocument document = parsed(R"({"z": 1, "a": null, "m": {"y": 2, "b": 3}})");
    QStringList keys;
    const JsonObject object = *asObject(document.root());
    for (const auto member : object) {
        keys.append(toQString(member.key));
    }
    EXPECT_EQ(keys, (QStringList{"z", "a", "m"}));

    EXPECT_TRUE(hasJsonField(document.root(), "z"));
    EXPECT_FALSE(hasJsonField(document.root(), "a"));
    EXPECT_FALSE(hasJsonField(document.root(), "missing"));
    EXPECT_EQ(readText(document.root(), "a"), std::nullopt);
    EXPECT_EQ(readInt(*jsonField(document.root(), "m"), "b"), 3);
    // Not an object: every key is absent.
    EXPECT_FALSE(jsonField(*jsonField(document.root(), "z"), "z"));
}

TEST(JsonRead, LenientReadersAcceptNumbersAndNumericTexts) {
    const JsonDocument document = parsed(R"({
        "int": 5, "intText": "5", "padded": " 5 ", "plus": "+5", "negative": "-5",
        "real": 5.0, "realText": "5.0", "exponentText": "1e3", "hex": "0x10", "word": "abc",
        "huge": 18446744073709551615, "overflowText": "9223372036854775808",
        "half": "2.5", "dot": ".5", "nanText": "NaN", "infText": "inf",
        "yes": true, "no": false, "one": 1, "zero": 0, "two": 2,
        "trueText": "TRUE", "falseText": "false", "oneText": "1", "zeroText": "0", "yesText": "yes",
        "list": [1], "nothing": null
    })");
    const JsonValue root = document.root();

    struct IntCase {
        const char* key;
        std::optional<qint64> expected;
    };
    for (const IntCase& c : {IntCase{"int", 5},
                             {"intText", 5},
                             {"padded", 5},
                             {"plus", 5},
                             {"negative", -5},
                             {"real", {}},
                             {"realText", {}},
                             {"exponentText", {}},
                             {"hex", {}},
                             {"word", {}},
                             {"huge", {}},
                             {"overflowText", {}},
                             {"yes", {}},
                             {"list", {}},
                             {"nothing", {}},
                             {"missing", {}}}) {
        EXPECT_EQ(readInt(root, c.key), c.expected) << c.key;
    }

    struct RealCase {
        const char* key;
        std::optional<double> expected;
    };
    for (const RealCase& c : {RealCase{"int", 5.0},
                              {"real", 5.0},
                              {"realText", 5.0},
                              {"exponentText", 1000.0},
                              {"half", 2.5},
                              {"dot", 0.5},
                              {"huge", 18446744073709551615.0},
                              {"word", {}},
                              {"nanText", {}},
                              {"infText", {}},
                              {"yes", {}},
                              {"nothing", {}}}) {
        EXPECT_EQ(readDouble(root, c.key), c.expected) << c.key;
    }

    struct BoolCase {
        const char* key;
        std::optional<bool> expected;
    };
    for (const BoolCase& c : {BoolCase{"yes", true},
                              {"no", false},
                              {"one", true},
                              {"zero", false},
                              {"trueText", true},
                              {"falseText", false},
                              {"oneText", true},
                              {"zeroText", false},
                              {"two", {}},
                              {"yesText", {}},
                              {"real", {}},
                              {"nothing", {}}}) {
        EXPECT_EQ(readBool(root, c.key), c.expected) << c.key;
    }

    EXPECT_EQ(readText(root, "real"), "5.0");
    EXPECT_EQ(asString(*jsonField(root, "int")), std::nullopt);
    EXPECT_EQ(asString(*jsonField(root, "intText")), "5");
}

TEST(JsonParse, ReportsInvalidInputAsAnError) {
    const char* const texts[] = {"", "{", "[1,]", R"({"a": 1} x)", "\"\xff\"", "{'a': 1}", "[1e999]"};
    for (const char* text : texts) {
        const auto result = parseJson(std::string_view(text));
        ASSERT_FALSE(result) << text;
        EXPECT_FALSE(result.error().message.isEmpty());
    }
    // An empty byte array has no data pointer at all.
    EXPECT_FALSE(parseJson(QByteArrayView(QByteArray())));
    EXPECT_FALSE(parseJson(std::string_view()));
}

// Each field of a one-pass read is what a search for its key finds.
template <std::size_t N>
void expectFieldsAsJsonFieldFinds(const JsonFields<N>& fields, const JsonKeys<N>& keys, const JsonValue& record,
                                  std::string_view context) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::string_view key = keys.names[i];
        const auto expected = jsonField(record, key);
        EXPECT_EQ(fields.has(i), expected.has_value()) << context << " " << key;
        EXPECT_EQ(jsonTextForm(fields[i]), expected ? jsonTextForm(*expected) : QStringLiteral("null"))
            << context << " " << key;
    }
}

// A one-pass read must find what a search per key finds, for keys of every length (the
// lookup compares eight-byte words) and with duplicates and nulls.
constexpr JsonKeys kManyKeys{"a",
                             "ab",
                             "abc",
                             "abcd",
                             "abcdefg",
                             "abcdefgh",
                             "abcdefghi",
                             "abcdefghijklmnop",
                             "abcdefghijklmnopq",
                             "fk_category_kds",
                             "fk_category_kds_many",
                             "TicketItemPackageOption_",
                             "",
                             "dup",
                             "nul",
                             "ä"};

TEST(JsonFields, FindWhatJsonFieldFindsInOnePass) {
    const JsonDocument document = parsed(R"({
        "abcdefghijklmnopq": 9, "a": 1, "ab": "2", "abc": [3], "abcd": {"x": 4}, "abcdefg": 5.5,
        "abcdefgh": true, "abcdefghi": "9", "abcdefghijklmnop": 16, "fk_category_kds": "11",
        "fk_category_kds_many": [1, 2], "TicketItemPackageOption_": {}, "": "empty", "ä": "umlaut",
        "dup": "first", "dup": "second", "nul": null, "nul": "after null",
        "abcdefghijklmnopX": "same head and tail length, other key", "abce": 0, "b": 0, "abcdefgH": 0
    })");
    const auto fields = readJsonFields<kManyKeys>(document.root());
    expectFieldsAsJsonFieldFinds(fields, kManyKeys, document.root(), "");
    EXPECT_EQ(readText(fields[kManyKeys("dup")]), "first");
    EXPECT_FALSE(fields.has(kManyKeys("nul")));

    // Not an object: nothing is present.
    const auto none = readJsonFields<kManyKeys>(*jsonField(document.root(), "abc"));
    for (std::size_t i = 0; i < kManyKeys.size(); ++i) {
        EXPECT_FALSE(none.has(i));
    }
}

// The one-pass read takes a key's first eight bytes in one load from the document's string
// buffer, past the end of a short key; escaped keys are matched as they read, and a short key
// followed by bytes that would complete a longer one stays itself.
constexpr JsonKeys kNearKeys{"id", "idx", "a\"b", "ab", "abcdefgh", "abcdefghijklmnopq", "fk_category_kds"};

TEST(JsonFields, ReadEscapedKeysAndKeysThatEndShortAsJsonFieldDoes) {
    const char* const documents[] = {
        R"({"i": 1, "id": 2, "idx": 3, "ab": 4, "a\"b": 5})",
        R"({"\u0069d": "escaped", "id\u0000": "nul inside", "a\u0022b": "quote", "\u0061b": "ab"})",
        R"({"abcdefg": 1, "abcdefgh": 2, "abcdefghi": 3, "abcdefghijklmnop": 4, "abcdefghijklmnopq": 5})",
        R"({"abcdefghijklmnopQ": 1, "abcdefghIjklmnopq": 2, "fk_category_kdS": 3, "fk_category_kds_": 4})",
        R"({"": 0, "i": {"d": 1}, "idxx": 2, "ab\n": 3, "fk_category_kds": [4]})",
    };
    for (const char* text : documents) {
        const JsonDocument document = parsed(text);
        const auto fields = readJsonFields<kNearKeys>(document.root());
        expectFieldsAsJsonFieldFinds(fields, kNearKeys, document.root(), text);
    }
}

// Each thread remembers, per key list, which key the last record held at each place and
// compares the next record's key there with it first. Records that differ from the one before
// at a place, in a key's middle, tail or length, by order, duplicates or keys beyond 32 bytes,
// must still read as jsonField reads them.
constexpr JsonKeys kOrderKeys{
    "id", "ab", "abcdefgh", "abcdefghijklmnopq", "abcdefghijklmnopqrstuvwxyz0123456789", "fk_category_kds_many"};

TEST(JsonFields, ReadRecordsWhoseKeysChangeFromOneToTheNextAsJsonFieldDoes) {
    const char* const records[] = {
        R"({"id": 1, "ab": 2, "abcdefgh": 3, "abcdefghijklmnopq": 4, "fk_category_kds_many": 5})",
        R"({"id": 1, "ab": 2, "abcdefgh": 3, "abcdefghijklmnopq": 4, "fk_category_kds_many": 5})",
        R"({"id": 1, "ac": 2, "abcdefgX": 3, "abcdefghXjklmnopq": 4, "fk_categXry_kds_many": 5})",
        R"({"id": 1, "ab": 2, "abcdefgh": 3, "abcdefghijklmnopq": 4, "fk_category_kds_many": 5})",
        R"({"id": 1, "ab": 2, "abcdefgh": 3, "abcdefghiJklmnopq": 4, "fk_category_kds_mAny": 5})",
        R"({"id": 1, "ab": 2, "abcdefgh": 3, "abcdefghijklmnopq": 4, "fk_category_kds_many": 5})",
        R"({"ab": 2, "id": 1, "abcdefghijklmnopq": 4, "abcdefgh": 3, "fk_category_kds_many": 5})",
        R"({"i": 1, "abc": 2, "abcdefghi": 3, "abcdefghijklmnop": 4, "fk_category_kds_man": 5})",
        R"({"id": 1, "id": 2, "ab": null, "ab": 3})",
        R"({"id": 9, "abcdefghijklmnopqrstuvwxyz0123456789": "long", "ab": 1})",
        R"({"id": 9, "abcdefghijklmnopqrstuvwxyZ0123456789": "long, other", "ab": 1})",
        R"({"x": 0, "id": 9, "abcdefghijklmnopqrstuvwxyz0123456789": "long", "ab": 1})",
        R"({})",
        R"({"id": 1, "ab": 2, "abcdefgh": 3, "abcdefghijklmnopq": 4, "fk_category_kds_many": 5})",
    };
    for (const char* text : records) {
        const JsonDocument document = parsed(text);
        const auto fields = readJsonFields<kOrderKeys>(document.root());
        expectFieldsAsJsonFieldFinds(fields, kOrderKeys, document.root(), text);
    }
}

// A list of 64 keys has no bit left for the place of the keys not in it, which is kept apart;
// records longer than the places remembered are looked up past them. Both must still read as
// jsonField reads them, the first of duplicates counting and a null first staying null.
constexpr JsonKeys kWideKeys{"k0",  "k1",  "k2",  "k3",  "k4",  "k5",  "k6",  "k7",  "k8",  "k9",  "k10", "k11", "k12",
                             "k13", "k14", "k15", "k16", "k17", "k18", "k19", "k20", "k21", "k22", "k23", "k24", "k25",
                             "k26", "k27", "k28", "k29", "k30", "k31", "k32", "k33", "k34", "k35", "k36", "k37", "k38",
                             "k39", "k40", "k41", "k42", "k43", "k44", "k45", "k46", "k47", "k48", "k49", "k50", "k51",
                             "k52", "k53", "k54", "k55", "k56", "k57", "k58", "k59", "k60", "k61", "k62", "k63"};

TEST(JsonFields, ReadListsOfSixtyFourKeysAndRecordsOfManyMembersAsJsonFieldDoes) {
    const auto record = [](bool reversed, bool withExtras) {
        std::string text = "{";
        const auto member = [&](const std::string& key, const std::string& value) {
            text += (text.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
        };
        if (withExtras) {
            member("x", "\"not listed\"");
            member("k7", "null");
        }
        for (int i = 0; i < 64; ++i) {
            const int k = reversed ? 63 - i : i;
            member("k" + std::to_string(k), std::to_string(k));
            if (withExtras && k % 16 == 0) {
                member("other" + std::to_string(k), "true");
            }
        }
        if (withExtras) {
            member("k63", "\"second\"");
            member("k0", "\"second\"");
            member("y", "\"not listed either\"");
        }
        return text + "}";
    };
    const std::string records[] = {
        record(false, false),
        record(false, false),
        record(false, true),
        record(true, true),
        record(true, false),
        R"({"k63": 1, "k0": 2, "z": 3})",
        "{}",
        record(false, true),
    };
    for (const std::string& text : records) {
        const JsonDocument document = parsed(text);
        const auto fields = readJsonFields<kWideKeys>(document.root());
        expectFieldsAsJsonFieldFinds(fields, kWideKeys, document.root(), text);
    }
    const JsonDocument document = parsed(record(false, true));
    const auto fields = readJsonFields<kWideKeys>(document.root());
    EXPECT_FALSE(fields.has(kWideKeys("k7")));
    EXPECT_EQ(readInt(fields[kWideKeys("k63")]), 63);
    const auto none = readJsonFields<kWideKeys>(*jsonField(document.root(), "k1"));
    for (std::size_t i = 0; i < kWideKeys.size(); ++i) {
        EXPECT_FALSE(none.has(i));
    }
}

// Records of one kind mostly repeat the order of the one before, and the one-pass read leans
// on that: a member whose key is the one its place held last time fills the slot remembered
// there, duplicates included, and steps to the next member by the length its value had there.
// Records drawn at random, mostly in the last record's order, with keys of every length, keys
// that differ from a listed one in one byte, escaped and non-ASCII keys, duplicates, unknown
// keys and values of every kind, must read as jsonField reads them; the spare place holds the
// first member of a key not in the list.
constexpr JsonKeys kLengthKeys{"",
                               "a",
                               "ab",
                               "abc",
                               "abcd",
                               "abcde",
                               "abcdef",
                               "abcdefg",
                               "abcdefgh",
                               "abcdefghi",
                               "abcdefghij",
                               "abcdefghijk",
                               "abcdefghijkl",
                               "abcdefghijklm",
                               "abcdefghijklmn",
                               "abcdefghijklmno",
                               "abcdefghijklmnop",
                               "abcdefghijklmnopq",
                               "abcdefghijklmnopqr",
                               "abcdefghijklmnopqrs",
                               "abcdefghijklmnopqrst",
                               "abcdefghijklmnopqrstu",
                               "abcdefghijklmnopqrstuv",
                               "abcdefghijklmnopqrstuvw",
                               "abcdefghijklmnopqrstuvwx",
                               "abcdefghijklmnopqrstuvwxy",
                               "abcdefghijklmnopqrstuvwxyz",
                               "abcdefghijklmnopqrstuvwxyz0",
                               "abcdefghijklmnopqrstuvwxyz01",
                               "abcdefghijklmnopqrstuvwxyz012",
                               "abcdefghijklmnopqrstuvwxyz0123",
                               "abcdefghijklmnopqrstuvwxyz01234",
                               "abcdefghijklmnopqrstuvwxyz012345",
                               "abcdefghijklmnopqrstuvwxyz0123456",
                               "abcdefghijklmnopqrstuvwxyz01234567",
                               "abcdefghijklmnopqrstuvwxyz012345678",
                               "abcdefghijklmnopqrstuvwxyz0123456789",
                               "abcdefghijklmnopqrstuvwxyz0123456789A",
                               "abcdefghijklmnopqrstuvwxyz0123456789AB",
                               "abcdefghijklmnopqrstuvwxyz0123456789ABC",
                               "abcdefghijklmnopqrstuvwxyz0123456789ABCD",
                               "\xC3\xA4",
                               "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",
                               "\xC3\xA4"
                               "bcdefghijkl"};

template <const auto& Keys>
void expectRandomRecordsReadAsJsonFieldDoes(const std::vector<std::string>& others, unsigned seed) {
    constexpr std::size_t N = Keys.size();
    const auto& keys = Keys;
    std::mt19937 random(seed);
    const auto below = [&](std::size_t n) { return std::size_t(random() % n); };
    // A key as the document spells it: sometimes its first byte escaped.
    const auto spelled = [&](const std::string& key) {
        if (key.empty() || static_cast<unsigned char>(key[0]) >= 0x80 || below(8) != 0) {
            return key;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(key[0]));
        return escape + key.substr(1);
    };
    int serial = 0;
    const auto value = [&] {
        ++serial;
        switch (below(9)) {
        case 0:
            return std::string("null");
        case 1:
            return std::to_string(serial);
        case 2:
            return std::to_string(serial) + ".5";
        case 3:
            return "\"v" + std::to_string(serial) + "\"";
        case 4:
            return "\"\\u00e4" + std::to_string(serial) + "\"";
        case 5:
            return std::string(serial % 2 == 0 ? "true" : "false");
        case 6:
            return "{\"o\": " + std::to_string(serial) + "}";
        case 7:
            return "[" + std::to_string(serial) + ", [], {}]";
        default:
            return std::string("18446744073709551615");
        }
    };
    std::vector<std::string> pool(keys.names.begin(), keys.names.end());
    pool.insert(pool.end(), others.begin(), others.end());
    std::vector<std::string> order;
    for (int r = 0; r < 1500; ++r) {
        std::vector<std::string> next = order;
        switch (below(r < 20 ? 1 : 10)) {
        case 0:  // a new order
            next.clear();
            for (std::size_t count = below(60); count > 0; --count) {
                next.push_back(pool[below(pool.size())]);
            }
            break;
        case 1:  // a member another key
            if (!next.empty()) {
                next[below(next.size())] = pool[below(pool.size())];
            }
            break;
        case 2:  // a member repeated further on
            if (!next.empty()) {
                next.insert(next.begin() + std::ptrdiff_t(below(next.size() + 1)), next[below(next.size())]);
            }
            break;
        case 3:  // a member left out
            if (!next.empty()) {
                next.erase(next.begin() + std::ptrdiff_t(below(next.size())));
            }
            break;
        case 4:  // two members swapped
            if (next.size() > 1) {
                std::swap(next[below(next.size())], next[below(next.size())]);
            }
            break;
        default:  // the same order
            break;
        }
        order = next;
        std::string text = "{";
        for (const std::string& key : order) {
            text += (text.size() > 1 ? ", \"" : "\"") + spelled(key) + "\": " + value();
        }
        text += "}";
        const JsonDocument document = parsed(text);
        const auto fields = readJsonFields<Keys>(document.root());
        expectFieldsAsJsonFieldFinds(fields, keys, document.root(), text);
        std::optional<JsonValue> spare;
        const JsonObject members = *document.root().get_object();
        for (const JsonMember member : members) {
            if (!spare && std::ranges::find(keys.names, member.key) == keys.names.end()) {
                spare = member.value;
            }
        }
        EXPECT_EQ(jsonTextForm(fields[N]), spare ? jsonTextForm(*spare) : QStringLiteral("null")) << text;
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// Keys that are not listed but come close to listed ones: one byte other at the start, the
// middle or the end, one byte longer, and unknown keys of every length.
std::vector<std::string> nearKeysOf(std::span<const std::string_view> keys) {
    std::vector<std::string> near;
    for (const std::string_view listed : keys) {
        std::string key(listed);
        if (!key.empty()) {
            for (const std::size_t at : {std::size_t(0), key.size() / 2, key.size() - 1}) {
                if (static_cast<unsigned char>(key[at]) >= 0x80) {
                    continue;  // a byte of a longer sequence
                }
                std::string other = key;
                other[at] = '#';
                near.push_back(other);
            }
        }
        near.push_back(key + "#");
    }
    for (std::size_t size = 0; size <= 40; ++size) {
        near.push_back(std::string(size, '_'));
    }
    return near;
}

TEST(JsonFields, ReadRandomRecordsOfKeysOfEveryLengthAsJsonFieldDoes) {
    expectRandomRecordsReadAsJsonFieldDoes<kLengthKeys>(nearKeysOf(kLengthKeys.names), 1);
    expectRandomRecordsReadAsJsonFieldDoes<kWideKeys>(nearKeysOf(kWideKeys.names), 2);
}

TEST(JsonParse, ReplacesInvalidTextWhenAskedTo) {
    struct Case {
        std::string_view json;
        std::string_view note;  // as read with JsonInvalidText::replace
    };
    const Case cases[] = {
        {R"({"note": "a\ud800b"})", "a\uFFFDb"},                    // lone high surrogate
        {R"({"note": "a\udc00b"})", "a\uFFFDb"},                    // lone low surrogate
        {R"({"note": "\ud800\u0041"})", "\uFFFDA"},                 // high, then no low
        {R"({"note": "\ud800\ud83d\ude00"})", "\uFFFD\U0001F600"},  // a pair after a lone one
        {R"({"note": "\\ud800 stays"})", "\\ud800 stays"},          // an escaped backslash
        {"{\"note\": \"a\xff"
         "b\"}",
         "a\uFFFDb"},                                              // not UTF-8 at all
        {"{\"note\": \"\xe2\x82 euro cut\"}", "\uFFFD euro cut"},  // a truncated sequence
        {"{\"note\": \"\xed\xa0\x80\"}", "\uFFFD\uFFFD\uFFFD"},    // an encoded surrogate
        {"{\"note\": \"\xc0\xaf\"}", "\uFFFD\uFFFD"},              // an overlong form
        {R"({"note": "fine \u00e9 \ud83d\ude00"})", "fine \u00e9 \U0001F600"},
    };
    for (const Case& c : cases) {
        const auto repaired = parseJson(c.json, JsonInvalidText::replace);
        ASSERT_TRUE(repaired) << c.json;
        EXPECT_EQ(readText(repaired->root(), "note"), QString::fromUtf8(c.note.data(), qsizetype(c.note.size())))
            << c.json;
    }
    // Rejected by default; what is not JSON stays not JSON either way.
    EXPECT_FALSE(parseJson(cases[0].json));
    EXPECT_FALSE(parseJson(cases[5].json));
    EXPECT_FALSE(parseJson(std::string_view("{\"note\": \"\xff\""), JsonInvalidText::replace));
}

TEST(JsonParse, DocumentsParsedOneAfterAnotherStayApart) {
    // The thread's parser is reused once a document is gone, never while it lives.
    std::optional<JsonDocument> first = parsed(R"({"name": "first", "list": [1, 2, 3]})");
    const JsonDocument second = parsed(R"({"name": "second"})");
    EXPECT_EQ(readText(first->root(), "name"), "first");
    first.reset();
    const JsonDocument third = parsed(R"({"name": "third", "more": "x"})");
    EXPECT_EQ(readText(second.root(), "name"), "second");
    EXPECT_EQ(readText(third.root(), "name"), "third");
    EXPECT_FALSE(parseJson(std::string_view("{")));
    EXPECT_EQ(readText(third.root(), "more"), "x");
}

// Parsing where the bytes lie: the document keeps nothing of them, so they may be released
// (or written over) at once; bytes shared with another array are left as they are.
TEST(JsonParse, InPlaceTheDocumentNeedsNothingOfTheBytesAfterwards) {
    const QByteArray original = R"({"name": "caf\u00e9 \"one\"", "items": [1, 2.5, "three"], "nested": {"k": null}})";
    QByteArray text(original.constData(), original.size());
    text.squeeze();  // no room past the end: the padding must be made
    const QByteArray shared = text;
    auto document = parseJsonInPlace(text);
    ASSERT_TRUE(document);
    EXPECT_EQ(shared, original);
    EXPECT_EQ(text, original);
    text.fill('#');
    text = QByteArray();
    EXPECT_EQ(readText(document->root(), "name"), QStringLiteral("caf\u00e9 \"one\""));
    const auto items = asArray(*jsonField(document->root(), "items"));
    ASSERT_TRUE(items);
    EXPECT_EQ(jsonTextForm(*items->begin()), "1");
    EXPECT_EQ(readText(*jsonField(document->root(), "nested"), "k"), std::nullopt);
    EXPECT_EQ(items->size(), 3u);

    // Errors, the repair of invalid text and an empty array, as parseJson has them.
    QByteArray broken = R"({"a": [1,]})";
    EXPECT_FALSE(parseJsonInPlace(broken));
    QByteArray invalid =
        "{\"note\": \"a\xff"
        "b\"}";
    EXPECT_FALSE(parseJsonInPlace(invalid));
    const auto repaired = parseJsonInPlace(invalid, JsonInvalidText::replace);
    ASSERT_TRUE(repaired);
    EXPECT_EQ(readText(repaired->root(), "note"), QStringLiteral("a\uFFFDb"));
    QByteArray empty;
    EXPECT_FALSE(parseJsonInPlace(empty));
}

// The parsers of released documents serve every thread: documents parsed at once on several
// threads, large and small, each released on another thread than the one that parsed it,
// never share a parser while they live.
TEST(JsonParse, DocumentsOfSeveralThreadsStayApart) {
    const auto text = [](int thread, int round) {
        QByteArray json = "{\"thread\": " + QByteArray::number(thread) + ", \"round\": " + QByteArray::number(round)
                          + ", \"list\": [";
        // Every third document is large, so that parsers of different sizes are passed around.
        const int length = round % 3 == 0 ? 4000 : 3;
        for (int i = 0; i < length; ++i) {
            json += (i ? "," : "") + QByteArray::number(thread * 100000 + i);
        }
        return json + "]}";
    };
    constexpr int kThreads = 4;
    constexpr int kRounds = 30;
    std::vector<std::optional<JsonDocument>> handedOver(kThreads);
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::optional<JsonDocument> previous;
            for (int round = 0; round < kRounds; ++round) {
                QByteArray bytes = text(t, round);
                auto document = round % 2 ? parseJson(QByteArrayView(bytes)) : parseJsonInPlace(bytes);
                const auto check = [&](const JsonDocument& doc, int expectedRound) {
                    const auto field = jsonField(doc.root(), "list");
                    const auto list = field ? asArray(*field) : std::nullopt;
                    if (readInt(doc.root(), "thread") != t || readInt(doc.root(), "round") != expectedRound || !list
                        || jsonTextForm(*list->begin()) != QString::number(t * 100000)) {
                        ++wrong[t];
                    }
                };
                if (!document) {
                    ++wrong[t];
                    continue;
                }
                check(*document, round);
                if (previous) {
                    check(*previous, round - 1);
                }
                previous = std::move(*document);
            }
            handedOver[t] = std::move(previous);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(handedOver[t]);
        EXPECT_EQ(readInt(handedOver[t]->root(), "round"), kRounds - 1);
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    }
    // Released here, on another thread than their own; the next parse takes one of them.
    handedOver.clear();
    EXPECT_EQ(readText(parsed(R"({"name": "after"})").root(), "name"), "after");
}

TEST(JsonTextSharing, EqualTextsShareOneStringWhileAScopeLives) {
    const JsonDocument document =
        parsed(R"(["Sauce", "Sauce", 12, "12", "Fish &amp; Chips", "Fish &amp; Chips", null])");
    const JsonArray array = *asArray(document.root());
    const std::vector<JsonValue> values(array.begin(), array.end());
    const auto upper = [](const QString& text) { return text.toUpper(); };

    const auto unshared = readSharedText(values[0]);
    EXPECT_NE(unshared->constData(), readSharedText(values[1])->constData());
    {
        const JsonTextSharing sharing;
        const JsonTextSharing inner;  // nested: the outer table serves
        const QString first = *readSharedText(values[0]);
        EXPECT_EQ(first, "Sauce");
        EXPECT_EQ(first.constData(), readSharedText(values[1])->constData());
        // An integer and its digits as text are one text.
        EXPECT_EQ(readSharedText(values[2])->constData(), readSharedText(values[3])->constData());
        const QString shouted = *readSharedText(values[4], upper);
        EXPECT_EQ(shouted, "FISH &AMP; CHIPS");
        EXPECT_EQ(shouted.constData(), readSharedText(values[5], upper)->constData());
        EXPECT_EQ(readSharedText(values[4]), "Fish &amp; Chips");
        EXPECT_EQ(readSharedText(values[6]), std::nullopt);
    }
    EXPECT_EQ(readSharedText(values[4], upper), "FISH &AMP; CHIPS");
}

// The table hands out copies of a text without counting each one as it goes; whatever it did
// not hand out it gives back when the scope ends. Copies beyond one batch of counts, copies
// changed while the scope lives and copies released on another thread must leave the count
// exact: the last copy standing is the text's only owner.
TEST(JsonTextSharing, CopiesOutliveTheScopeAndCountExactlyAfterIt) {
    const JsonDocument document = parsed(R"(["Sauce", "Fish &amp; Chips", ""])");
    const JsonArray array = *asArray(document.root());
    const std::vector<JsonValue> values(array.begin(), array.end());
    const auto upper = [](const QString& text) { return text.toUpper(); };
    std::vector<QString> sauces;
    std::vector<QString> fish;
    QString changed;
    {
        const JsonTextSharing sharing;
        for (int i = 0; i < 70000; ++i) {
            sauces.push_back(*readSharedText(values[0]));
        }
        fish = {*readSharedText(values[1], upper), *readSharedText(values[1], upper)};
        changed = *readSharedText(values[0]);
        changed += u'!';
        EXPECT_EQ(readSharedText(values[2]), QString());
    }
    EXPECT_EQ(changed, "Sauce!");
    EXPECT_EQ(sauces.back(), "Sauce");
    EXPECT_EQ(sauces.front().constData(), sauces.back().constData());
    std::thread([&] { sauces.resize(1); }).join();
    EXPECT_TRUE(sauces.front().isDetached());
    EXPECT_FALSE(fish.front().isDetached());
    fish.pop_back();
    EXPECT_TRUE(fish.front().isDetached());
    EXPECT_EQ(fish.front(), "FISH &AMP; CHIPS");
}

// Shared texts are told apart by their first and last eight bytes and, beyond sixteen bytes,
// by the middle as well.
TEST(JsonTextSharing, TextsAlikeAtBothEndsStayApart) {
    const JsonDocument document = parsed(R"(["abcdefgh-1-ijklmnop", "abcdefgh-2-ijklmnop", "abcdefgh-1-ijklmnop",
        "abcdefghXijklmnop", "abcdefghYijklmnop", "abcdefgh", "abcdefgh\u0000", "abcdefg", "abcdefghi",
        "bcdefghi", "12345678", 12345678, "", "\u0000"])");
    const JsonArray array = *asArray(document.root());
    const std::vector<JsonValue> values(array.begin(), array.end());
    const JsonTextSharing sharing;
    for (const JsonValue value : values) {
        EXPECT_EQ(readSharedText(value), jsonTextForm(value));
    }
    EXPECT_EQ(readSharedText(values[0])->constData(), readSharedText(values[2])->constData());
    EXPECT_EQ(readSharedText(values[10])->constData(), readSharedText(values[11])->constData());
    EXPECT_NE(readSharedText(values[0]), readSharedText(values[1]));
    EXPECT_NE(readSharedText(values[3]), readSharedText(values[4]));
    EXPECT_NE(readSharedText(values[5]), readSharedText(values[6]));
    EXPECT_NE(readSharedText(values[12]), readSharedText(values[13]));
}

// Id lists of strings, integers and nulls ("fk_category_kds_many": ["11", 12, null, ""]) are
// made once per scope and shared; a null element spells no bytes (copying its missing bytes
// was undefined behaviour, found by the fuzzer).
int jsonTestListsMade = 0;

QList<QString> jsonTestTextsOf(const JsonValue& list) {
    ++jsonTestListsMade;
    QList<QString> texts;
    const JsonArray elements = *asArray(list);
    for (const JsonValue element : elements) {
        texts.append(jsonTextForm(element));
    }
    return texts;
}

TEST(JsonTextSharing, ListsWithNullsAreMadeOnceAndShared) {
    const JsonDocument document = parsed(R"([["11", 12, null, ""], ["11", 12, null, ""], [null], [null, null]])");
    const JsonArray outer = *asArray(document.root());
    const std::vector<JsonValue> lists(outer.begin(), outer.end());
    jsonTestListsMade = 0;
    const JsonTextSharing sharing;
    const QList<QString> first = readSharedList(lists[0], &jsonTestTextsOf);
    EXPECT_EQ(first, QList<QString>({"11", "12", "null", ""}));
    EXPECT_EQ(readSharedList(lists[1], &jsonTestTextsOf).constData(), first.constData());
    EXPECT_EQ(readSharedList(lists[2], &jsonTestTextsOf), QList<QString>({"null"}));
    EXPECT_EQ(readSharedList(lists[3], &jsonTestTextsOf), QList<QString>({"null", "null"}));
    EXPECT_EQ(jsonTestListsMade, 3);
}

// Lists are told apart by a key spelling their elements; lists whose elements differ only in
// kind, in how their bytes fall into elements, past eight bytes, or in length are each their
// own, and long elements are read as they are.
TEST(JsonTextSharing, ListsThatDifferAreEachTheirOwn) {
    const std::string longText(300, 'x');
    const JsonDocument document =
        parsed(R"([["12"], [12], ["ab"], ["a", "b"], ["a\"b"], ["abcdefghijk"], ["abcdefghijX"],
        ["abcdefgh"], ["abcdefgh", ""], [""], [], [null, "1"], ["1", null], [")"
               + longText + R"("], [")" + longText + R"("]])");
    const JsonArray outer = *asArray(document.root());
    const JsonTextSharing sharing;
    QList<QList<QString>> read;
    QList<QList<QString>> expected;
    for (const JsonValue list : outer) {
        read.append(readSharedList(list, &jsonTestTextsOf));
        expected.append(jsonTestTextsOf(list));
    }
    EXPECT_EQ(read, expected);
}

// The table grows while a decode adds texts; texts short and long, plain and transformed, must
// be found again after it has, and lists too.
TEST(JsonTextSharing, TextsAndListsAreFoundAgainAfterTheTableGrows) {
    std::string json = "[";
    constexpr int kTexts = 1500;
    for (int i = 0; i < kTexts; ++i) {
        // Lengths from one to sixty bytes, so that long keys move with the short ones.
        json += (i ? ",\"" : "\"") + std::string(std::size_t(i % 60), 'a' + char(i % 26)) + std::to_string(i) + "\"";
        json += ",[\"" + std::to_string(i) + "\", null]";
    }
    json += "]";
    const JsonDocument document = parsed(json);
    const JsonArray array = *asArray(document.root());
    const std::vector<JsonValue> values(array.begin(), array.end());
    const auto upper = [](const QString& text) { return text.toUpper(); };
    const JsonTextSharing sharing;
    std::vector<QString> plain;
    std::vector<QString> shouted;
    std::vector<QList<QString>> lists;
    for (std::size_t i = 0; i < values.size(); i += 2) {
        plain.push_back(*readSharedText(values[i]));
        shouted.push_back(*readSharedText(values[i], upper));
        lists.push_back(readSharedList(values[i + 1], &jsonTestTextsOf));
    }
    int unshared = 0;
    for (std::size_t i = 0; i < values.size(); i += 2) {
        const std::size_t at = i / 2;
        EXPECT_EQ(plain[at], jsonTextForm(values[i]));
        EXPECT_EQ(shouted[at], plain[at].toUpper());
        EXPECT_EQ(lists[at], jsonTestTextsOf(values[i + 1]));
        unshared += readSharedText(values[i])->constData() != plain[at].constData();
        unshared += readSharedText(values[i], upper)->constData() != shouted[at].constData();
        unshared += readSharedList(values[i + 1], &jsonTestTextsOf).constData() != lists[at].constData();
    }
    EXPECT_EQ(unshared, 0);
}

// Short texts are found by their first and last eight bytes, length and transform; every
// length up to and past sixteen bytes, texts alike but for one byte at any place, NUL bytes,
// non-ASCII and integers must each read as their own text, and equal ones as one.
TEST(JsonTextSharing, ShortTextsOfEveryLengthAreToldApartByEveryByte) {
    std::string json = "[";
    std::vector<std::string> texts;
    for (std::size_t size = 0; size <= 20; ++size) {
        const std::string base = std::string("abcdefghijklmnopqrstu").substr(0, size);
        texts.push_back(base);
        for (std::size_t at = 0; at < size; ++at) {
            std::string changed = base;
            changed[at] = 'X';
            texts.push_back(changed);
        }
        texts.push_back(base + "\\u0000");
        texts.push_back(base + "\\u00e9");
    }
    for (const std::string& text : texts) {
        json += "\"" + text + "\",";
    }
    json += R"(-7, 0, 1234567, "1234567", 12345678901234567, "12345678901234567",)";
    // All of them again, in the other order: other bytes follow each in the document.
    for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        json += "\"" + *text + "\",";
    }
    json += "\"x\"]";
    const JsonDocument document = parsed(json);
    const JsonArray array = *asArray(document.root());
    const auto upper = [](const QString& text) { return text.toUpper(); };
    const JsonTextSharing sharing;
    std::vector<JsonValue> values;
    std::vector<QString> plain;  // and upper-cased after each
    for (const JsonValue value : array) {
        values.push_back(value);
        plain.push_back(*readSharedText(value));
        plain.push_back(*readSharedText(value, upper));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(plain[2 * i], jsonTextForm(values[i])) << i;
        ASSERT_EQ(plain[2 * i + 1], jsonTextForm(values[i]).toUpper()) << i;
    }
    const std::size_t count = texts.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t again = values.size() - 2 - i;
        EXPECT_EQ(plain[2 * again].constData(), plain[2 * i].constData()) << texts[i];
        EXPECT_EQ(plain[2 * again + 1].constData(), plain[2 * i + 1].constData()) << texts[i];
    }
    // An integer and its digits are one text.
    EXPECT_EQ(plain[2 * (count + 2)].constData(), plain[2 * (count + 3)].constData());
    EXPECT_EQ(plain[2 * (count + 4)].constData(), plain[2 * (count + 5)].constData());
}

// Longer texts and list keys are hashed from their ends only: ones alike there but for a
// byte in the middle must still be told apart.
TEST(JsonTextSharing, LongTextsAlikeButInTheMiddleStayApart) {
    const std::string base(40, 'm');
    std::string json = "[\"" + base + "\", [\"" + base + "\"]";
    for (std::size_t at = 8; at < 32; ++at) {
        std::string text = base;
        text[at] = 'X';
        json += ", \"" + text + "\", [\"" + text + "\"]";
    }
    json += "]";
    const JsonDocument document = parsed(json);
    const JsonArray array = *asArray(document.root());
    const JsonTextSharing sharing;
    for (int round = 0; round < 2; ++round) {
        for (const JsonValue value : array) {
            if (value.is_array()) {
                ASSERT_EQ(readSharedList(value, &jsonTestTextsOf), jsonTestTextsOf(value));
            } else {
                ASSERT_EQ(readSharedText(value), jsonTextForm(value));
            }
        }
    }
}

// Each transform gives its own texts, however many a decode uses, and a transform may give
// an empty text, a literal, its own argument or a longer text: each read gives what the
// transform gives, shared, and the counts are exact once the scope ends.
template <int N>
QString jsonTestTagged(const QString& text) {
    return text + QString::number(N);
}

template <int... N>
constexpr std::array<QString (*)(const QString&), sizeof...(N)> jsonTestTaggers(std::integer_sequence<int, N...>) {
    return {&jsonTestTagged<N>...};
}

TEST(JsonTextSharing, EveryTransformKeepsItsOwnTexts) {
    constexpr auto kTaggers = jsonTestTaggers(std::make_integer_sequence<int, 300>());
    const JsonDocument document = parsed(R"(["Sauce", "A text of more than sixteen bytes", 42])");
    const JsonArray array = *asArray(document.root());
    const std::vector<JsonValue> values(array.begin(), array.end());
    using Transform = QString (*)(const QString&);
    const Transform odd[] = {
        [](const QString&) { return QString(); },
        [](const QString&) { return QStringLiteral("literal"); },
        [](const QString& text) { return text; },
        [](const QString& text) { return text.repeated(40); },
    };
    QString same;
    {
        const JsonTextSharing sharing;
        for (int round = 0; round < 2; ++round) {
            for (const JsonValue value : values) {
                const QString text = jsonTextForm(value);
                for (const Transform tagger : kTaggers) {
                    const QString tagged = *readSharedText(value, tagger);
                    ASSERT_EQ(tagged, tagger(text));
                    EXPECT_EQ(tagged.constData(), readSharedText(value, tagger)->constData());
                }
                for (const Transform transform : odd) {
                    const QString made = *readSharedText(value, transform);
                    ASSERT_EQ(made, transform(text));
                    EXPECT_EQ(made.constData(), readSharedText(value, transform)->constData());
                }
                EXPECT_EQ(readSharedText(value), text);
            }
        }
        // The text its own transform gave back is the plain text, shared.
        same = *readSharedText(values[0], odd[2]);
        EXPECT_EQ(same.constData(), readSharedText(values[0])->constData());
    }
    EXPECT_TRUE(same.isDetached());
}

// One-element id lists have their keys put together in words; lists of one string of every
// length, alike but for one byte, followed in the document by different bytes, and of one
// integer, must be each their own and equal ones one list.
TEST(JsonTextSharing, OneElementListsAreToldApartByEveryByte) {
    std::string json = "[";
    std::vector<std::string> elements;
    for (std::size_t size = 0; size <= 17; ++size) {
        const std::string base = std::string("0123456789abcdefgh").substr(0, size);
        elements.push_back("\"" + base + "\"");
        for (std::size_t at = 0; at < size; ++at) {
            std::string changed = base;
            changed[at] = 'X';
            elements.push_back("\"" + changed + "\"");
        }
    }
    for (const char* number : {"0", "1", "-1", "12", "256", "72057594037927936", "72057594037927937",
                               "-9223372036854775808", "9223372036854775807"}) {
        elements.push_back(number);
    }
    elements.push_back("null");
    // Each list twice, with other bytes after it each time.
    for (int copy = 0; copy < 2; ++copy) {
        for (const std::string& element : elements) {
            json += "[" + element + "],\"" + std::string(std::size_t(copy * 7 + 1), char('p' + copy)) + "\",";
        }
    }
    json += "[]]";
    const JsonDocument document = parsed(json);
    const JsonArray outer = *asArray(document.root());
    std::vector<JsonValue> lists;
    for (const JsonValue value : outer) {
        if (value.is_array()) {
            lists.push_back(value);
        }
    }
    jsonTestListsMade = 0;
    const JsonTextSharing sharing;
    std::vector<QList<QString>> read;
    for (const JsonValue list : lists) {
        read.push_back(readSharedList(list, &jsonTestTextsOf));
    }
    const int made = jsonTestListsMade;
    const std::size_t distinct = elements.size();
    for (std::size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i], jsonTestTextsOf(lists[i])) << i;
    }
    for (std::size_t i = 0; i < distinct; ++i) {
        EXPECT_EQ(read[i].constData(), read[i + distinct].constData()) << elements[i];
    }
    EXPECT_EQ(made, int(distinct) + 1);  // and the empty list
}

// The batched counts are the fast path; the plain one counts each copy as any QString copy
// does. Read through either, every text and id list of a payload is the same, equal texts and
// lists are shared alike, and once the scope is gone the last copy of each is its only owner.
struct JsonTestSharedReads {
    std::vector<QString> texts;
    std::vector<QList<QString>> lists;
};

JsonTestSharedReads jsonTestReadShared(const JsonValue& root, JsonTextSharing::Counting counting) {
    const auto upper = [](const QString& text) { return text.toUpper(); };
    const auto textForms = [](const JsonValue& array) {
        QList<QString> list;
        const JsonArray elements = *asArray(array);
        for (const JsonValue element : elements) {
            list.append(jsonTextForm(element));
        }
        return list;
    };
    JsonTestSharedReads reads;
    const JsonTextSharing sharing(counting);
    std::vector<JsonValue> pending{root};
    while (!pending.empty()) {
        const JsonValue value = pending.back();
        pending.pop_back();
        if (const auto object = asObject(value)) {
            for (const JsonMember member : *object) {
                pending.push_back(member.value);
            }
        } else if (const auto array = asArray(value)) {
            reads.lists.push_back(readSharedList(value, textForms));
            pending.insert(pending.end(), array->begin(), array->end());
        } else if (value.is_string() || value.is_int64()) {
            // The kinds the table shares (the others read as they would without it).
            reads.texts.push_back(*readSharedText(value));
            reads.texts.push_back(*readSharedText(value, upper));
        }
    }
    return reads;
}

// For each item, the first item that shares its data.
template <typename T>
std::vector<std::size_t> jsonTestSharingOf(const std::vector<T>& items) {
    QHash<const void*, std::size_t> first;
    std::vector<std::size_t> classes;
    for (std::size_t i = 0; i < items.size(); ++i) {
        classes.push_back(*first.insert(items[i].constData(), first.value(items[i].constData(), i)));
    }
    return classes;
}

TEST(JsonTextSharing, TheBatchedCountsShareAsThePlainPathDoes) {
    const test::TicketJsonBuilder builder({.ids = test::IdForm::text, .htmlEntities = true, .nullForAbsent = true});
    const JsonDocument document = parsed(builder.ticketMap(test::generateTickets(60, 39)).toStdString());
    JsonTestSharedReads batched = jsonTestReadShared(document.root(), JsonTextSharing::Counting::batched);
    JsonTestSharedReads plain = jsonTestReadShared(document.root(), JsonTextSharing::Counting::plain);
    ASSERT_GT(batched.texts.size(), 10000u);
    EXPECT_EQ(batched.texts, plain.texts);
    EXPECT_EQ(batched.lists, plain.lists);
    const std::vector<std::size_t> sharing = jsonTestSharingOf(batched.texts);
    EXPECT_EQ(sharing, jsonTestSharingOf(plain.texts));
    EXPECT_EQ(jsonTestSharingOf(batched.lists), jsonTestSharingOf(plain.lists));
    // Every text shared was shared more than once; with all but its first copy let go, that one
    // is the text's only owner.
    ASSERT_LT(std::set<std::size_t>(sharing.begin(), sharing.end()).size(), sharing.size() / 4);
    for (JsonTestSharedReads* reads : {&batched, &plain}) {
        for (std::size_t i = 0; i < sharing.size(); ++i) {
            if (sharing[i] != i) {
                reads->texts[i] = QString();
            }
        }
        for (std::size_t i = 0; i < sharing.size(); ++i) {
            if (sharing[i] == i && !reads->texts[i].isEmpty()) {
                EXPECT_TRUE(reads->texts[i].isDetached()) << reads->texts[i].toStdString();
            }
        }
    }
}

TEST(JsonRead, TextFormsCompareWithoutBuildingText) {
    const JsonDocument document = parsed(R"([1, "1", 1.0, true, "01", 10, null, [1]])");
    const JsonArray array = *asArray(document.root());
    QList<bool> isOne;
    for (const JsonValue value : array) {
        isOne.append(hasTextForm(value, "1"));
    }
    EXPECT_EQ(isOne, (QList<bool>{true, true, false, false, false, false, false, false}));
    EXPECT_FALSE(hasTextForm(JsonValue(), "null"));
}

TEST(JsonRead, NumbersInTextReadTheSameFromBytesAndFromText) {
    const char* const texts[] = {"5",
                                 " 5 ",
                                 "+5",
                                 "-5",
                                 "5.0",
                                 "1e3",
                                 "0x10",
                                 "",
                                 " ",
                                 "+",
                                 "9223372036854775807",
                                 "9223372036854775808",
                                 ".5",
                                 "1.",
                                 "2e-3",
                                 "NaN",
                                 "inf",
                                 "1e999",
                                 "\xc2\xa0"
                                 "7\xc2\xa0",
                                 "\xe2\x80\x83"
                                 "8",
                                 "5x",
                                 "\t9\n"};
    for (const char* text : texts) {
        const std::string_view utf8(text);
        const QString wide = QString::fromUtf8(text);
        EXPECT_EQ(parseIntText(utf8), parseIntText(QStringView(wide))) << text;
        EXPECT_EQ(parseRealText(utf8), parseRealText(QStringView(wide))) << text;
    }
}

// Short ids in a document's strings are read eight bytes at a time; every text must give
// what parseIntText gives it.
TEST(JsonRead, IdsInStringsReadAsParseIntTextReadsThem) {
    const char* const texts[] = {"0",        "7",        "42",       "100123",    "1234567",
                                 "12345678", "99999999", "00000001", "123456789", "9223372036854775807",
                                 "1a",       "a1",       "1234567a", "",          " 1",
                                 "1 ",       "+1",       "-1",       ":",         "/",
                                 "12:4",     "1/2",      "\u00001",  "1\u0000",   "\uff11",
                                 "5.0"};
    std::string json = "[";
    for (const char* text : texts) {
        json += std::string(json.size() > 1 ? "," : "") + "\"" + text + "\"";
    }
    json += "]";
    const JsonDocument document = parsed(json);
    const JsonArray array = *asArray(document.root());
    std::size_t i = 0;
    for (const JsonValue value : array) {
        const std::string_view bytes = *value.get_string();
        EXPECT_EQ(readInt(value), parseIntText(bytes)) << texts[i];
        EXPECT_EQ(readInt(value), parseIntText(QStringView(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())))))
            << texts[i];
        ++i;
    }
    EXPECT_EQ(i, std::size(texts));
}

// The ticket readers read ids and numbers inline, straight from the document; every value must
// give what the readers' calls give it, and a text what parseIntText and parseRealText give.
TEST(JsonRead, InlineNumberReadersReadWhatTheCallsRead) {
    const JsonDocument document = parsed(R"([
        0, 7, -7, 9223372036854775807, -9223372036854775808, 9223372036854775808, 18446744073709551615,
        2.0, -0.5, 1e300, 5e-324, true, false, null, [], [1], {}, {"a": 1},
        "0", "7", "00000001", "12345678", "99999999", "123456789", "9223372036854775807", "9223372036854775808",
        "", " ", " 1", "1 ", "+1", "-1", "1a", "a1", "1234567a", ":", "/", "5.0", "2e-3", ".5", "NaN",
        "\u0031\u0032", "1\n", "\u00001", "\uff11", "\u00a07\u00a0", "é", "12:4",
        "0123456789012345678901234567890123456789"
    ])");
    std::size_t count = 0;
    const JsonArray values = *asArray(document.root());
    for (const JsonValue value : values) {
        const json_detail::IntRead whole = json_detail::readIntInline(value);
        const json_detail::IntRead wholeByCall = json_detail::readIntParts(value);
        EXPECT_EQ(whole.found, wholeByCall.found) << jsonTextForm(value).toStdString();
        EXPECT_EQ(whole.value, wholeByCall.value) << jsonTextForm(value).toStdString();
        const json_detail::RealRead real = json_detail::readDoubleInline(value);
        const json_detail::RealRead realByCall = json_detail::readDoubleParts(value);
        EXPECT_EQ(real.found, realByCall.found) << jsonTextForm(value).toStdString();
        EXPECT_EQ(real.value, realByCall.value) << jsonTextForm(value).toStdString();
        if (const auto text = value.get_string()) {
            EXPECT_EQ(whole.found ? std::optional<qint64>(whole.value) : std::nullopt, parseIntText(*text)) << *text;
            EXPECT_EQ(real.found ? std::optional<double>(real.value) : std::nullopt, parseRealText(*text)) << *text;
        } else if (value.is_int64()) {
            EXPECT_EQ(whole.value, *value.get_int64());
            EXPECT_EQ(real.value, double(*value.get_int64()));
        } else if (value.is_number()) {
            EXPECT_FALSE(whole.found);
            EXPECT_EQ(real.value, *value.get_double());
        } else {
            EXPECT_FALSE(whole.found || real.found) << jsonTextForm(value).toStdString();
        }
        ++count;
    }
    EXPECT_EQ(count, 49U);
    EXPECT_FALSE(json_detail::readIntInline(JsonValue()).found);
    EXPECT_FALSE(json_detail::readDoubleInline(JsonValue()).found);
}

// The flags' inline test answers as hasTextForm does, for every kind of value.
TEST(JsonRead, DigitTextFormIsTheTextFormOfOneDigit) {
    const JsonDocument document = parsed(R"([0, 1, 2, -1, 10, 9223372036854775807, 18446744073709551615, 1.0, 0.0,
        true, false, null, [], [1], {}, "0", "1", "01", "1 ", " 1", "", "10", "\u0031", "\u00e9", "true"])");
    QList<QString> ones;
    const JsonArray values = *asArray(document.root());
    for (const JsonValue value : values) {
        for (const char digit : {'0', '1', '9'}) {
            EXPECT_EQ(hasDigitTextForm(value, digit), hasTextForm(value, std::string_view(&digit, 1)))
                << jsonTextForm(value).toStdString() << " " << digit;
        }
        if (hasDigitTextForm(value, '1')) {
            ones.append(QString::fromUtf8(toJsonText(value)));
        }
    }
    EXPECT_EQ(ones, (QList<QString>{QStringLiteral("1"), QStringLiteral("\"1\""), QStringLiteral("\"1\"")}));
    EXPECT_FALSE(hasDigitTextForm(JsonValue(), '0'));
}

TEST(JsonWriter, WritesKeysInCallOrderAndRealsWithTheirPoint) {
    JsonWriter w;
    w.startObject();
    w.field("z", 1);
    w.field(QStringLiteral("ä"), QStringLiteral("say \"hi\"\n"));
    w.field("whole", 2.0);
    w.field("real", 0.1);
    w.field("big", std::numeric_limits<quint64>::max());
    w.field("none", std::optional<QString>());
    w.field("some", std::optional<int>(-3));
    w.field("nan", std::nan(""));
    w.field("flag", true);
    w.key("list");
    w.startArray();
    w.value("text");
    w.rawValue(R"({"raw":[1]})");
    w.endArray();
    w.endObject();

    EXPECT_TRUE(w.isComplete());
    EXPECT_EQ(w.toByteArray(),
              QByteArray(R"({"z":1,"ä":"say \"hi\"\n","whole":2.0,"real":0.1,"big":18446744073709551615,)"
                         R"("none":null,"some":-3,"nan":null,"flag":true,"list":["text",{"raw":[1]}]})"));
}

TEST(JsonWriter, CopiesReadValuesUnchanged) {
    const std::string_view text =
        R"({"z":1,"a":[2.0,-3,18446744073709551615,"é\"\n",1.5e-7],"n":null,"t":true,"o":{}})";
    const JsonDocument document = parsed(text);
    JsonWriter w;
    w.value(document.root());
    const QByteArray copy = w.toByteArray();
    // Same members in the same order with the same kinds of numbers.
    const JsonDocument again = parsed(std::string_view(copy.constData(), static_cast<size_t>(copy.size())));
    EXPECT_EQ(jsonTextForm(again.root()), jsonTextForm(document.root()));
    EXPECT_TRUE(copy.startsWith(R"({"z":1,"a":[2.0,-3,18446744073709551615,"é\"\n",)"));
}

}  // namespace
}  // namespace kds
