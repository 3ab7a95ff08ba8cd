#pragma once

// Stand-ins for a simdjson that keeps its parsed documents otherwise than the tape reader
// (app/core/json/json_tape.h) reads them, for the reader's check (checkJsonTapeLayout and the
// start-up step that runs it). Each is handed the document the library made and gives the one
// the reader is to read: the same pointers in another order or behind another member, or the
// document's own tape rewritten as another format would write it.

#include "core/json/json.h"
#include "core/json/json_tape.h"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace kds::test {

// "simdjson 3.0.1", as the check names the library it was built with.
inline std::string simdjsonNameAndVersion() {
    return "simdjson " + std::to_string(simdjson::SIMDJSON_VERSION_MAJOR) + "."
           + std::to_string(simdjson::SIMDJSON_VERSION_MINOR) + "."
           + std::to_string(simdjson::SIMDJSON_VERSION_REVISION);
}

// A document that keeps its string buffer first and its tape second.
inline const void* tapeAndStringsSwapped(void* parsed) {
    static thread_local std::array<const void*, 2> document{};
    const json_tape::Tape tape = json_tape::Tape::of(parsed);
    document = {tape.strings, tape.words};
    return document.data();
}

// A document with a member of its own before the tape (its capacity, say).
inline const void* memberBeforeTheTape(void* parsed) {
    static thread_local std::array<const void*, 3> document{};
    const json_tape::Tape tape = json_tape::Tape::of(parsed);
    document = {reinterpret_cast<const void*>(std::uintptr_t(4096)), tape.words, tape.strings};
    return document.data();
}

namespace detail {

// Calls rewrite(word) for each opening word of an object or list and rewriteLength(length word)
// for each string of the document's tape, in place.
template <typename Container, typename String>
void rewriteTape(void* parsed, Container rewrite, String rewriteLength) {
    const json_tape::Tape tape = json_tape::Tape::of(parsed);
    auto* const words = const_cast<std::uint64_t*>(tape.words);
    for (std::size_t index = json_tape::kRootIndex; json_tape::Tape::tagOf(words[index]) != json_tape::kRoot;) {
        const std::uint8_t tag = json_tape::Tape::tagOf(words[index]);
        if (tag == json_tape::kObject || tag == json_tape::kArray) {
            rewrite(words[index]);
        } else if (tag == json_tape::kString) {
            rewriteLength(const_cast<std::uint8_t*>(tape.stringRecord(index)));
        }
        const bool number = tag == json_tape::kInt64 || tag == json_tape::kUint64 || tag == json_tape::kDouble;
        index += number ? 2 : 1;
    }
}

}  // namespace detail

// A tape whose opening words hold the count of members or elements where the reader looks for
// the closing word's place, and that place where it looks for the count.
inline const void* endsAndCountsSwapped(void* parsed) {
    detail::rewriteTape(
        parsed,
        [](std::uint64_t& word) {
            const std::uint64_t pastEnd = word & 0xFFFFFFFF;
            const std::uint64_t count = (word >> 32) & json_tape::kCountMask;
            word = (word & ~json_tape::kPayloadMask) | (pastEnd << 32) | count;
        },
        [](std::uint8_t*) {});
    return parsed;
}

// A string buffer whose lengths take 16 bits, with two bytes of flags after them.
inline const void* lengthsOfSixteenBits(void* parsed) {
    detail::rewriteTape(
        parsed, [](std::uint64_t&) {},
        [](std::uint8_t* record) {
            std::uint32_t length = 0;
            std::memcpy(&length, record, sizeof length);
            length |= 0x1234U << 16;
            std::memcpy(record, &length, sizeof length);
        });
    return parsed;
}

}  // namespace kds::test
