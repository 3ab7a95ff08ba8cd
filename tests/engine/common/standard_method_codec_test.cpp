/*
 * Pins down the binary format for values, method calls and reply envelopes, and how strictly it is
 * read back. Fixed byte tables check both directions, then round trips cover the range of values,
 * including those that == cannot compare. The second half feeds the decoders malformed,
 * duplicated, cut and random bytes and expects a refusal with a telling message, or at least no
 * exception. Small helpers at the top assemble byte strings by hand, so that inputs can be built
 * which the encoder would not produce.
 */
#include "kds/engine/standard_method_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kds::engine {
namespace {

// Takes the left side by value, so a chain such as tag + length + text grows a copy and leaves
// named operands unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes repeat(std::uint8_t byte, std::size_t n) {
    return Bytes(n, byte);
}

// Wraps the previous value once per pass: depth 0 is null, depth 2 is a list holding a list
// holding null. The null in the middle does not count as a level, which is why depth 32 is
// accepted and 33 refused further down.
Value nestedLists(int depth) {
    Value v;
    for (int i = 0; i < depth; ++i) {
        v = ValueList{v};
    }
    return v;
}

// ---- ValueMap -------------------------------------------------------------

TEST(ValueMap, SetReplacesInPlaceAndKeepsInsertionOrder) {
    // The repeated "b" already replaces inside the initialiser, so the map starts as b=3, a=2.
    // Then "c" is appended and "a" changes to 5 without moving.
    ValueMap map{{"b", 1}, {"a", 2}, {"b", 3}};
    map.set("c", 4);
    map.set("a", 5);

    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.entries()[0], ValueMap::Entry("b", 3));
    EXPECT_EQ(map.entries()[1], ValueMap::Entry("a", 5));
    EXPECT_EQ(map.entries()[2], ValueMap::Entry("c", 4));
    ASSERT_NE(map.find("a"), nullptr);
    EXPECT_EQ(*map.find("a"), Value(5));
    EXPECT_EQ(map.find("zz"), nullptr);
    // Keys of different types never match each other.
    EXPECT_EQ(map.find(Value(1)), nullptr);
}

// Because == looks at order, the checks that a decoded map equals its original also prove that the
// codec keeps the order of entries.
TEST(ValueMap, EqualityIncludesOrder) {
    EXPECT_EQ((ValueMap{{"a", 1}, {"b", 2}}), (ValueMap{{"a", 1}, {"b", 2}}));
    EXPECT_NE((ValueMap{{"a", 1}, {"b", 2}}), (ValueMap{{"b", 2}, {"a", 1}}));
}

// ---- wire format ----------------------------------------------------------

struct GoldenCase {
    const char* name;
    Value value;
    Bytes bytes;
};

// Exact bytes, so that the other end of a channel (another build, another
// language) can rely on them.
TEST(StandardMethodCodec, EncodesTheDocumentedBytes) {
    // Each encoding is one tag byte followed by its payload. The length 200 is 0xc8 0x01: the low
    // seven bits, 0x48, with the continuation bit 0x80 set, then the remaining 1. The double 1.0
    // is 0x3ff0000000000000, so stored low byte first it ends in 0xf0 0x3f. The map has its count,
    // 2, and then key and value alternating, each with a tag of its own.
    const std::vector<GoldenCase> cases = {
        {"null", Value(), {0}},
        {"false", false, {1}},
        {"true", true, {2}},
        {"int64 little endian", std::int64_t{0x0102030405060708}, {3, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"negative int64", -1, Bytes{3} + repeat(0xff, 8)},
        {"float64 IEEE little endian", 1.0, {4, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"string as UTF-8", "h\xc3\xa9", {5, 3, 'h', 0xc3, 0xa9}},
        {"string length of two LEB128 bytes", std::string(200, 'x'), Bytes{5, 0xc8, 0x01} + repeat('x', 200)},
        {"bytes", ValueBytes{0, 0xff}, {6, 2, 0, 0xff}},
        {"list", ValueList{Value(), true}, {7, 2, 0, 2}},
        {"map in insertion order", ValueMap{{"z", 1}, {"a", Value()}},
         Bytes{8, 2, 5, 1, 'z', 3, 1, 0, 0, 0, 0, 0, 0, 0} + Bytes{5, 1, 'a', 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StandardMethodCodec::encodeValue(c.value), c.bytes) << c.name;
        auto decoded = StandardMethodCodec::decodeValue(c.bytes);
        // Has to be an ASSERT, as the next line dereferences the result.
        ASSERT_TRUE(decoded.has_value()) << c.name << ": " << decoded.error().message;
        EXPECT_EQ(*decoded, c.value) << c.name;
    }
}

TEST(StandardMethodCodec, RoundTripsEveryKindOfValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<const char*, Value>> cases = {
        {"null", Value()},
        {"false", false},
        {"true", true},
        {"zero", 0},
        {"int64 min", std::numeric_limits<std::int64_t>::min()},
        {"int64 max", std::numeric_limits<std::int64_t>::max()},
        {"double", 3.25},
        {"negative zero", -0.0},
        {"NaN", nan},
        {"infinity", -std::numeric_limits<double>::infinity()},
        {"smallest subnormal", std::numeric_limits<double>::denorm_min()},
        {"empty string", ""},
        {"multibyte UTF-8",
         "K\xc3\xbc"
         "che \xe2\x82\xac \xf0\x9f\x8d\x95 \xe4\xb8\xad"},
        {"embedded NUL", std::string("a\0b", 3)},
        {"empty bytes", ValueBytes{}},
        {"bytes", ValueBytes{0, 1, 0x7f, 0x80, 0xff}},
        {"empty list", ValueList{}},
        {"empty map", ValueMap{}},
        {"nested", ValueList{1, ValueMap{{"z", ValueList{}}, {"a", ValueMap{{2, "two"}, {Value(), false}}}},
                             ValueList{ValueList{"deep"}}, ValueBytes{9}}},
        {"non-string keys", ValueMap{{1, "int"}, {2.5, "double"}, {ValueList{1}, "list"}, {true, "bool"}}},
        {"NaN inside a map", ValueMap{{"n", nan}}},
        {"32 levels of nesting", nestedLists(32)},
    };
    for (const auto& [name, value] : cases) {
        const Bytes bytes = StandardMethodCodec::encodeValue(value);
        auto decoded = StandardMethodCodec::decodeValue(bytes);
        ASSERT_TRUE(decoded.has_value()) << name << ": " << decoded.error().message;
        // Comparing the bytes again also covers what == cannot: NaN, the sign of zero.
        EXPECT_EQ(StandardMethodCodec::encodeValue(*decoded), bytes) << name;
        // False for NaN and for the map that contains one, since NaN is not equal to itself; those
        // cases rest on the byte comparison alone.
        if (value == value) {
            EXPECT_EQ(*decoded, value) << name;
        }
    }
    // Looks at the decoded double itself: if the encoder dropped the sign, encoding the decoded
    // value again would give the same bytes, and == treats 0.0 and -0.0 as equal.
    auto negativeZero = StandardMethodCodec::decodeValue(StandardMethodCodec::encodeValue(-0.0));
    EXPECT_TRUE(std::signbit(*negativeZero->get<double>()));
    auto decodedNan = StandardMethodCodec::decodeValue(StandardMethodCodec::encodeValue(nan));
    EXPECT_TRUE(std::isnan(*decodedNan->get<double>()));
}

TEST(StandardMethodCodec, MethodCallsAndEnvelopesRoundTrip) {
    const MethodCall call{"setFullscreen", true};
    const Bytes callBytes = StandardMethodCodec::encodeMethodCall(call);
    // A call is its name as an encoded string, here tag 5 and length 13, directly followed by the
    // encoded argument. It has no tag or count of its own.
    EXPECT_EQ(callBytes, (Bytes{5, 13} + Bytes(call.method.begin(), call.method.end()) + Bytes{2}));
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(callBytes), call);
    EXPECT_EQ(StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall({"ping", Value()})),
              (MethodCall{"ping", Value()}));

    // An envelope starts with 'S' and the value, or with 'E' and then code, message and details.
    // Details left out are still written, as a null, which is the final 0 of the error.
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(true), (Bytes{'S', 2}));
    EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("c", "m"), (Bytes{'E', 5, 1, 'c', 5, 1, 'm', 0}));

    // Serves as the success value and as the error details, because MethodReply keeps both in the
    // same field.
    const ValueMap details{{"k", 1}};
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(details)),
              (MethodReply{MethodReply::Kind::Success, details, {}, {}}));
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("bad", "why", details)),
              (MethodReply{MethodReply::Kind::Error, details, "bad", "why"}));
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(Bytes{}),
              (MethodReply{MethodReply::Kind::NotImplemented, {}, {}, {}}));
}

// ---- strict decoding ------------------------------------------------------

enum class Decoder { Value, Call, Envelope };

// The reason is only a fragment of the message, so a case can fix the part that matters, such as
// an offset or a count, and leave the rest of the wording free.
struct RefusalCase {
    const char* name;
    Decoder decoder;
    Bytes bytes;
    const char* reason;  // must appear in the refusal message
};

// Turns acceptance into the text "<accepted>", which contains none of the expected reasons. Input
// that is wrongly accepted therefore fails the same search as a wrong message, and shows up in the
// output.
std::string refusalOf(Decoder decoder, const Bytes& bytes) {
    switch (decoder) {
    case Decoder::Value: {
        auto r = StandardMethodCodec::decodeValue(bytes);
        return r ? std::string("<accepted>") : r.error().message;
    }
    case Decoder::Call: {
        auto r = StandardMethodCodec::decodeMethodCall(bytes);
        return r ? std::string("<accepted>") : r.error().message;
    }
    case Decoder::Envelope: {
        auto r = StandardMethodCodec::decodeEnvelope(bytes);
        return r ? std::string("<accepted>") : r.error().message;
    }
    }
    // Each enumerator returns above; this keeps the function from running off its end for a value
    // outside the enum.
    return "<unreachable>";
}

// Within this test the using enum makes Value mean the enumerator and hides the class of that
// name, so the table builds its inputs without naming the class.
TEST(StandardMethodCodec, RefusesWhatItCannotReadExactly) {
    using enum Decoder;
    // The encoded name "m", a complete call apart from its argument.
    const Bytes name = {5, 1, 'm'};
    // Counts are measured against the bytes left: a list element takes at least one byte, so 3
    // elements in 2 bytes are refused, and a map entry at least two, so 1 entry in 1 byte is
    // refused. Nine 0xff bytes of LEB128 fill 63 bits; a tenth byte of 1 sets the last bit and
    // gives 2^64-1, while 2 would need a 65th. A map around 32 nested lists makes 33 levels.
    const std::vector<RefusalCase> cases = {
        {"empty input", Value, {}, "truncated"},
        {"unknown tag", Value, {9}, "unknown tag 9"},
        {"unknown tag inside a list", Value, {7, 1, 0xff}, "unknown tag 255"},
        {"truncated int64", Value, {3, 1, 2, 3}, "truncated int64"},
        {"truncated float64", Value, {4}, "truncated float64"},
        {"trailing byte", Value, {0, 0}, "trailing"},
        {"string longer than the input", Value, {5, 5, 'a', 'b'}, "string length 5 exceeds"},
        {"bytes of length 2^64-1", Value, Bytes{6} + repeat(0xff, 9) + Bytes{1}, "exceeds"},
        {"list count far beyond the input", Value, {7, 0xff, 0xff, 0xff, 0xff, 0x0f}, "list count"},
        {"list count one beyond the input", Value, {7, 3, 0, 0}, "exceeds"},
        {"map count needing two bytes per entry", Value, {8, 1, 0}, "map count 1 exceeds"},
        {"map value missing", Value, {8, 1, 0, 0xff}, "unknown tag"},
        {"duplicate map key", Value, {8, 2, 5, 1, 'a', 0, 5, 1, 'a', 1}, "duplicate map key"},
        {"33 levels of nesting", Value, StandardMethodCodec::encodeValue(nestedLists(33)), "nesting deeper than 32"},
        {"maps count as nesting", Value, StandardMethodCodec::encodeValue(ValueMap{{"k", nestedLists(32)}}),
         "nesting deeper than 32"},
        {"LEB128 of 11 bytes", Value, Bytes{5} + repeat(0x80, 10) + Bytes{0}, "longer than 10 bytes"},
        {"LEB128 overflowing 64 bits", Value, Bytes{5} + repeat(0xff, 9) + Bytes{0x02}, "overflows 64 bits"},
        {"LEB128 cut short", Value, {5, 0x80}, "truncated string length"},
        {"UTF-8 overlong two-byte", Value, {5, 2, 0xc0, 0xaf}, "UTF-8"},
        {"UTF-8 overlong three-byte", Value, {5, 3, 0xe0, 0x80, 0xaf}, "UTF-8"},
        {"UTF-8 overlong four-byte", Value, {5, 4, 0xf0, 0x80, 0x80, 0xaf}, "UTF-8"},
        {"UTF-8 surrogate", Value, {5, 3, 0xed, 0xa0, 0x80}, "UTF-8"},
        {"UTF-8 above U+10FFFF", Value, {5, 4, 0xf4, 0x90, 0x80, 0x80}, "UTF-8"},
        {"UTF-8 lead byte 0xf5", Value, {5, 4, 0xf5, 0x80, 0x80, 0x80}, "UTF-8"},
        {"UTF-8 stray continuation", Value, {5, 1, 0x80}, "UTF-8"},
        {"UTF-8 sequence cut by the length", Value, {5, 2, 0xe2, 0x82}, "UTF-8"},
        {"UTF-8 bad continuation", Value, {5, 3, 0xe2, 0x28, 0xa1}, "UTF-8"},
        {"call: empty", Call, {}, "truncated"},
        {"call: name not a string", Call, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "method name at offset 0 is not a string"},
        {"call: name as bytes", Call, {6, 1, 'm', 0}, "not a string"},
        {"call: name not UTF-8", Call, {5, 1, 0xff, 0}, "UTF-8"},
        {"call: argument missing", Call, name, "argument of \"m\" missing"},
        {"call: a second argument", Call, name + Bytes{0, 0}, "trailing"},
        {"call: bad argument", Call, name + Bytes{5, 9}, "exceeds"},
        {"envelope: unknown tag", Envelope, {'X', 0}, "unknown envelope tag 88"},
        {"envelope: success without value", Envelope, {'S'}, "truncated"},
        {"envelope: success with trailing byte", Envelope, {'S', 0, 0}, "trailing"},
        {"envelope: error code not a string", Envelope, {'E', 0, 5, 0, 0}, "error code at offset 1 is not a string"},
        {"envelope: error message missing", Envelope, {'E', 5, 1, 'c'}, "error message expected"},
        {"envelope: error message not a string", Envelope, {'E', 5, 1, 'c', 2, 0}, "error message at offset 4"},
        {"envelope: error details missing", Envelope, {'E', 5, 1, 'c', 5, 0}, "truncated"},
        {"envelope: error with trailing byte", Envelope, {'E', 5, 1, 'c', 5, 0, 0, 0}, "trailing"},
    };
    for (const auto& c : cases) {
        const std::string message = refusalOf(c.decoder, c.bytes);
        EXPECT_NE(message.find(c.reason), std::string::npos)
            << c.name << ": expected \"" << c.reason << "\", got \"" << message << "\"";
    }
}

// Keys are duplicates exactly when they are equal Values: the same kind and content.
TEST(StandardMethodCodec, MapKeysAreDuplicatesExactlyWhenEqual) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Value first;
        Value second;
        // Whether a map with these two keys must be refused.
        bool duplicate;
    };
    const std::vector<Case> cases = {
        {"equal strings", "k", "k", true},
        {"0.0 and -0.0 are equal", 0.0, -0.0, true},
        {"NaN equals nothing, not even NaN", nan, nan, false},
        {"1 and 1.0 are different kinds", 1, 1.0, false},
        {"a string and bytes of the same text", "k", ValueBytes{'k'}, false},
        {"null and false", Value(), false, false},
        {"equal lists", ValueList{1, "a"}, ValueList{1, "a"}, true},
        {"lists in another order", ValueList{1, "a"}, ValueList{"a", 1}, false},
        {"equal maps", ValueMap{{"a", 1}, {"b", 2}}, ValueMap{{"a", 1}, {"b", 2}}, true},
        {"maps in another order", ValueMap{{"a", 1}, {"b", 2}}, ValueMap{{"b", 2}, {"a", 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written by hand as first key, null, second key, false, because a ValueMap would replace
        // the first entry instead of keeping a repeated key.
        const Bytes entries = StandardMethodCodec::encodeValue(c.first) + Bytes{0}
                              + StandardMethodCodec::encodeValue(c.second) + Bytes{1};
        const auto decoded = StandardMethodCodec::decodeValue(Bytes{8, 2} + entries);
        if (c.duplicate) {
            ASSERT_FALSE(decoded);
            // The offset is where the second key starts: two header bytes, the first key and its
            // one-byte value. For "k", which encodes to 3 bytes, that is 2 + 3 + 1 = 6.
            EXPECT_EQ(decoded.error().message,
                      "duplicate map key at offset "
                          + std::to_string(2 + StandardMethodCodec::encodeValue(c.first).size() + 1));
        } else {
            ASSERT_TRUE(decoded) << decoded.error().message;
            // Two entries show that the second key was not merged into the first.
            ASSERT_EQ(decoded->get<ValueMap>()->size(), 2u);
        }
    }
}

// A large map keeps its order, and a duplicate at its very end is still found.
TEST(StandardMethodCodec, LargeMapsKeepTheirOrderAndTheirDuplicatesRefused) {
    constexpr int kKeys = 5000;
    Bytes entries;
    // Counts down so that the order on the wire differs from sorted order; a decoder that sorted
    // its keys would not have "key 5000" in front.
    for (int i = kKeys; i > 0; --i) {
        for (const Value& part : {Value("key " + std::to_string(i)), Value(i)}) {
            const Bytes bytes = StandardMethodCodec::encodeValue(part);
            entries.insert(entries.end(), bytes.begin(), bytes.end());
        }
    }
    // Writes the map tag and the count as LEB128, low seven bits first. 5000 becomes 0x88 0x27:
    // 5000 & 0x7f is 8, plus the continuation bit, and 5000 >> 7 is 39. The loop tests at its end,
    // so a count of 0 would still produce its one byte.
    const auto header = [](std::uint64_t count) {
        Bytes out{8};
        do {
            out.push_back(static_cast<std::uint8_t>((count & 0x7f) | (count > 0x7f ? 0x80 : 0)));
            count >>= 7;
        } while (count != 0);
        return out;
    };
    const auto decoded = StandardMethodCodec::decodeValue(header(kKeys) + entries);
    ASSERT_TRUE(decoded) << decoded.error().message;
    const ValueMap& map = *decoded->get<ValueMap>();
    ASSERT_EQ(map.size(), std::size_t{kKeys});
    EXPECT_EQ(map.entries().front(), ValueMap::Entry("key 5000", 5000));
    EXPECT_EQ(map.entries().back(), ValueMap::Entry("key 1", 1));

    // Repeats a key from the middle of the map with another value, 0 instead of 2500, so that only
    // the key can make it a duplicate.
    const Bytes repeated = StandardMethodCodec::encodeValue("key 2500") + StandardMethodCodec::encodeValue(0);
    // The count has to include the extra entry; with the old count its bytes would lie behind the
    // map as trailing data and the duplicate would not be what is tested.
    const Bytes withHeader = header(kKeys + 1);
    const auto refused = StandardMethodCodec::decodeValue(withHeader + entries + repeated);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "duplicate map key at offset " + std::to_string(withHeader.size() + entries.size()));
}

// ---- hostile input --------------------------------------------------------

TEST(StandardMethodCodec, RefusesEveryPrefixOfAValidEncoding) {
    // The 130 bytes and the 300-character string have lengths that need two LEB128 bytes, so some
    // prefixes end in the middle of a length as well as inside payloads and nested containers.
    const Value value = ValueList{Value(),
                                  true,
                                  -7,
                                  2.5,
                                  "\xf0\x9f\x8d\x95 multi",
                                  ValueBytes(130, 1),
                                  ValueMap{{"a", ValueList{1, 2}}, {3, ValueMap{{"x", std::string(300, 'y')}}}}};
    const Bytes valueBytes = StandardMethodCodec::encodeValue(value);
    const Bytes callBytes = StandardMethodCodec::encodeMethodCall({"name", value});
    const Bytes successBytes = StandardMethodCodec::encodeSuccessEnvelope(value);
    const Bytes errorBytes = StandardMethodCodec::encodeErrorEnvelope("code", "message", value);

    // Starts at 0, since empty input is neither a value nor a call, and stops one byte short of
    // the complete encoding, which is valid.
    for (std::size_t n = 0; n < valueBytes.size(); ++n) {
        EXPECT_FALSE(StandardMethodCodec::decodeValue(std::span(valueBytes).first(n))) << "prefix " << n;
    }
    for (std::size_t n = 0; n < callBytes.size(); ++n) {
        EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(std::span(callBytes).first(n))) << "prefix " << n;
    }
    // The empty prefix of an envelope is the valid "not implemented".
    for (std::size_t n = 1; n < successBytes.size(); ++n) {
        EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(std::span(successBytes).first(n))) << "prefix " << n;
    }
    for (std::size_t n = 1; n < errorBytes.size(); ++n) {
        EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(std::span(errorBytes).first(n))) << "prefix " << n;
    }
}

// Corrupted and random input must come back as a value or a refusal, never as a
// crash, a throw or a giant allocation (run under the sanitizers in CI).
TEST(StandardMethodCodec, SurvivesCorruptedAndRandomInput) {
    const Bytes valid = StandardMethodCodec::encodeMethodCall(
        {"m", ValueMap{{"list", ValueList{1, "two", 3.0}}, {"bytes", ValueBytes{1, 2, 3}}}});
    // The fixed seed makes a failing input come up again on the next run with the same standard
    // library.
    std::mt19937 rng(20240611);
    for (std::size_t pos = 0; pos < valid.size(); ++pos) {
        // Values that mean something to the decoder: the tags for null, false, list and map, the
        // largest one-byte length 0x7f, and 0x80 and 0xff, which as part of a length announce a
        // further byte.
        for (std::uint8_t b : {0x00, 0x01, 0x07, 0x08, 0x7f, 0x80, 0xff}) {
            Bytes corrupted = valid;
            // May write the byte that was already there or give another valid encoding, so the
            // results are discarded and only the absence of an exception is checked.
            corrupted[pos] = b;
            EXPECT_NO_THROW({
                (void)StandardMethodCodec::decodeMethodCall(corrupted);
                (void)StandardMethodCodec::decodeValue(corrupted);
                (void)StandardMethodCodec::decodeEnvelope(corrupted);
            });
        }
    }
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 64);
    for (int i = 0; i < 5000; ++i) {
        Bytes random(static_cast<std::size_t>(length(rng)));
        for (auto& b : random) {
            // About one byte in twelve is 0xff; the others are a second draw reduced to 0 to 9,
            // which covers the tags 0 to 8 and the unknown tag 9. Evenly spread bytes would mostly
            // be refused at the first tag and seldom reach nested values.
            b = static_cast<std::uint8_t>(byte(rng) % 12 == 0 ? 0xff : byte(rng) % 10);
        }
        EXPECT_NO_THROW({
            (void)StandardMethodCodec::decodeValue(random);
            (void)StandardMethodCodec::decodeMethodCall(random);
            (void)StandardMethodCodec::decodeEnvelope(random);
        });
    }
}

}  // namespace
}  // namespace kds::engine
