#include "core/json/json.h"

#include "support/printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
        "0", "-5", "9223372036854775807", "18446744073709551615",
        "2.0", "-0.0", "100.0", "0.1", "123.456", "100000000000000000000.0", "1e+21", "0.000001", "1.5e-7",
        "x", "", "5", "true", "false", "null",
        "[1, a, null]", "{b: 1, a: [2.5]}",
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

    struct IntCase { const char* key; std::optional<qint64> expected; };
    for (const IntCase& c : {IntCase{"int", 5}, {"intText", 5}, {"padded", 5}, {"plus", 5}, {"negative", -5},
                             {"real", {}}, {"realText", {}}, {"exponentText", {}}, {"hex", {}}, {"word", {}},
                             {"huge", {}}, {"overflowText", {}}, {"yes", {}}, {"list", {}}, {"nothing", {}},
                             {"missing", {}}}) {
        EXPECT_EQ(readInt(root, c.key), c.expected) << c.key;
    }

    struct RealCase { const char* key; std::optional<double> expected; };
    for (const RealCase& c : {RealCase{"int", 5.0}, {"real", 5.0}, {"realText", 5.0}, {"exponentText", 1000.0},
                              {"half", 2.5}, {"dot", 0.5}, {"huge", 18446744073709551615.0}, {"word", {}},
                              {"nanText", {}}, {"infText", {}}, {"yes", {}}, {"nothing", {}}}) {
        EXPECT_EQ(readDouble(root, c.key), c.expected) << c.key;
    }

    struct BoolCase { const char* key; std::optional<bool> expected; };
    for (const BoolCase& c : {BoolCase{"yes", true}, {"no", false}, {"one", true}, {"zero", false},
                              {"trueText", true}, {"falseText", false}, {"oneText", true}, {"zeroText", false},
                              {"two", {}}, {"yesText", {}}, {"real", {}}, {"nothing", {}}}) {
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
