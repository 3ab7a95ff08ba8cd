#pragma once

// The tape reader: where a document parsed by simdjson keeps its values, and how they are read
// there. The one place that spells out simdjson's internal layout; json_tape.cpp ties every
// assumption below to simdjson's own headers at compile time, and checkJsonTapeLayout compares
// this reading with simdjson's public DOM at start-up.
//
// simdjson's DOM parses a document into a tape of 64-bit words and a buffer of strings, and its
// element reads them one call at a time. The hot loops of the JSON layer (an object's members, a
// list's elements, the number readers inlined into the ticket readers) read the words themselves,
// as simdjson's own tape reference reads them:
//   - a document starts with two pointers, to its tape and then to its string buffer;
//   - a word holds its kind in its top byte (a letter, below) and its payload in the 56 bits under it;
//   - a string's payload is its place in the string buffer, where its length (32 bits) comes just
//     before its bytes; the buffer is padded well past its last string;
//   - an object's or a list's opening word holds the index just past its closing word in its low
//     32 bits and the count of its members or elements (saturated) in the 24 bits above;
//   - a number (int64, uint64, double) takes a second word for its value.
//
// For app/core/json alone: json.h includes it for the inline readers it offers, and nothing else
// should read a tape.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Inline even where the compiler would rather call: for the readers of the few hot loops.
#if defined(_MSC_VER) && !defined(__clang__)
#define KDS_JSON_INLINE __forceinline
#else
#define KDS_JSON_INLINE [[gnu::always_inline]] inline
#endif

namespace kds::json_tape {

static_assert(sizeof(const void*) == sizeof(std::uint64_t), "a document's tape holds 64-bit words");

// The kinds of word, by their top byte.
inline constexpr std::uint8_t kRoot = 'r';
inline constexpr std::uint8_t kObject = '{';
inline constexpr std::uint8_t kObjectEnd = '}';
inline constexpr std::uint8_t kArray = '[';
inline constexpr std::uint8_t kArrayEnd = ']';
inline constexpr std::uint8_t kString = '"';
inline constexpr std::uint8_t kInt64 = 'l';
inline constexpr std::uint8_t kUint64 = 'u';
inline constexpr std::uint8_t kDouble = 'd';
inline constexpr std::uint8_t kTrue = 't';
inline constexpr std::uint8_t kFalse = 'f';
inline constexpr std::uint8_t kNull = 'n';

inline constexpr int kTagShift = 56;
inline constexpr std::uint64_t kPayloadMask = (std::uint64_t(1) << kTagShift) - 1;
inline constexpr std::uint64_t kCountMask = 0xFFFFFF;
// A string's length, before its bytes.
inline constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);
// The string buffer holds at least this many readable bytes past the start of any string's
// length, so that a short string may be read in whole blocks.
inline constexpr std::size_t kStringsPadding = 32;
// The index of a document's root value.
inline constexpr std::size_t kRootIndex = 1;

// The kinds told apart by a tag's low six bits: one bit of a word for each, so that a kind is
// tested against several at once.
constexpr std::uint64_t tagBit(std::uint8_t tag) {
    return std::uint64_t(1) << (tag & 63);
}
inline constexpr std::uint64_t kOneWordTags = tagBit(kString) | tagBit(kNull) | tagBit(kTrue) | tagBit(kFalse);
inline constexpr std::uint64_t kNumberTags = tagBit(kInt64) | tagBit(kUint64) | tagBit(kDouble);
// The nine kinds of value differ in their low six bits.
static_assert(std::popcount(kOneWordTags | kNumberTags | tagBit(kObject) | tagBit(kArray)) == 9);

// One document's tape and string buffer.
struct Tape {
    const std::uint64_t* words;
    const std::uint8_t* strings;

    // The tape of the document a value handle points to.
    [[nodiscard]] KDS_JSON_INLINE static Tape of(const void* document) {
        Tape tape{};
        std::memcpy(&tape.words, document, sizeof tape.words);
        std::memcpy(&tape.strings, static_cast<const char*>(document) + sizeof tape.words, sizeof tape.strings);
        return tape;
    }

    [[nodiscard]] KDS_JSON_INLINE static std::uint8_t tagOf(std::uint64_t word) {
        return std::uint8_t(word >> kTagShift);
    }

    [[nodiscard]] KDS_JSON_INLINE std::uint8_t tag(std::size_t index) const { return tagOf(words[index]); }

    // The second word of the number at index: its value's bits.
    [[nodiscard]] KDS_JSON_INLINE std::uint64_t numberWord(std::size_t index) const { return words[index + 1]; }

    // The length word of the string whose word is given; its bytes follow it.
    [[nodiscard]] KDS_JSON_INLINE const std::uint8_t* stringRecordOf(std::uint64_t word) const {
        return strings + (word & kPayloadMask);
    }
    [[nodiscard]] KDS_JSON_INLINE const std::uint8_t* stringRecord(std::size_t index) const {
        return stringRecordOf(words[index]);
    }

    // A string's first byte and its length, from its length word.
    [[nodiscard]] KDS_JSON_INLINE static const char* stringAt(const std::uint8_t* record, std::uint32_t& size) {
        std::memcpy(&size, record, sizeof size);
        return reinterpret_cast<const char*>(record + kLengthBytes);
    }

    // The string whose word is at index.
    [[nodiscard]] KDS_JSON_INLINE std::string_view string(std::size_t index) const {
        std::uint32_t size = 0;
        const char* bytes = stringAt(stringRecord(index), size);
        return {bytes, size};
    }

    // The index just past the closing word of the object or list whose opening word is given.
    [[nodiscard]] KDS_JSON_INLINE static std::size_t pastEndOf(std::uint64_t word) {
        return std::size_t(std::uint32_t(word));
    }
    // Its members or elements (saturated at kCountMask).
    [[nodiscard]] KDS_JSON_INLINE static std::uint32_t countOf(std::uint64_t word) {
        return std::uint32_t((word >> 32) & kCountMask);
    }

    // The index of the entry after the value at index.
    [[nodiscard]] KDS_JSON_INLINE std::size_t after(std::size_t index) const {
        const std::uint64_t word = words[index];
        switch (tagOf(word)) {
        case kArray:
        case kObject:
            return pastEndOf(word);
        case kInt64:
        case kUint64:
        case kDouble:
            return index + 2;
        default:
            return index + 1;
        }
    }
};

// The index of the entry after the value at valueIndex, whose word and tag are given. Tested by
// branches, not looked up: the branches of records of one kind repeat and are foreseen, so the next
// member's place is known before its value's word is loaded, and a walk is not one load waiting on
// another from member to member. Only an object or a list waits on its word.
[[nodiscard]] KDS_JSON_INLINE std::size_t nextAfter(std::size_t valueIndex, std::uint64_t valueWord, std::uint8_t tag) {
    if (((kOneWordTags >> (tag & 63)) & 1) != 0) {
        return valueIndex + 1;
    }
    if (((kNumberTags >> (tag & 63)) & 1) != 0) {
        return valueIndex + 2;
    }
    if (tag == kObject || tag == kArray) {
        return Tape::pastEndOf(valueWord);
    }
    return valueIndex + 1;
}

}  // namespace kds::json_tape
