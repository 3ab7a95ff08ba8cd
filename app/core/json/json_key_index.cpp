// The key index: readJsonFields' one pass over an object's members. A key list's lookup table
// (collision-free, its multiplier searched for when it is built) and, per thread, the member
// order the last record of that list held, which the next record's keys are compared with first:
// records of one kind come with their keys in one order, so a member's key is nearly always the
// one remembered at its place, and is known by one or two 16-byte compares. Reads an object's
// members off the tape through the tape reader (json_tape.h), its keys as the string buffer holds
// them: a length word, then the bytes.

#include "core/json/json_internal.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KDS_SSE2_KEYS 1
#endif

namespace kds {

using json_detail::headOf;
using json_detail::paddedHeadOf;
using json_detail::tailOf;

namespace {

// The member loop waits on memory more than it computes: a large document's tape and string
// buffer are read far from the cache, and the processor's own read-ahead stops at each page's
// end. Asking for the bytes ahead keeps them coming. Four pages ahead rather than one: on a
// shared VM the memory answers late, and a page ahead still left the loop waiting (the map of
// 1,000 tickets took 4-6% longer). A hint only: an address past a buffer's end is never read.
// MSVC has no GCC builtin; there the hint is left out.
constexpr std::uintptr_t kReadAheadBytes = 16384;

[[gnu::always_inline]] inline void readAhead(const void* at) {
#if defined(_MSC_VER) && !defined(__clang__)
    (void)at;
#else
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(at) + kReadAheadBytes));
#endif
}

// The longest key a member order remembers: its length word and bytes fill two blocks of 16.
constexpr std::uint32_t kRememberedKeyBytes = 28;
static_assert(json_tape::kLengthBytes == sizeof(std::uint32_t)
              && json_tape::kStringsPadding >= json_tape::kLengthBytes + kRememberedKeyBytes);

// Whether two keys of one size above sixteen bytes agree between their head and tail.
bool middleEquals(const char* a, const char* b, std::size_t size) {
    if (size > 32) {
        return std::memcmp(a + 8, b + 8, size - 16) == 0;
    }
    // The words at 8 and at size - 16 cover the middle of keys of up to 32 bytes.
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + 8, 8);
    std::memcpy(&y, b + 8, 8);
    if (x != y) {
        return false;
    }
    std::memcpy(&x, a + size - 16, 8);
    std::memcpy(&y, b + size - 16, 8);
    return x == y;
}

}  // namespace

JsonKeyIndex::JsonKeyIndex(std::span<const std::string_view> keys) : m_keyCount(keys.size()) {
    Q_ASSERT(keys.size() <= 64);
    // From a table four times the keys up, the first multiplier that maps no two keys to
    // one slot; a few dozen keys find one at once.
    for (int bits = 3;; ++bits) {
        if ((std::size_t(1) << bits) < keys.size() * 4) {
            continue;
        }
        std::uint64_t multiplier = 0xD6E8FEB86659FD93ULL;
        for (int attempt = 0; attempt < 256; ++attempt, multiplier += 0x9E3779B97F4A7C16ULL) {
            m_multiplier = multiplier | 1;
            m_shift = 64 - bits;
            m_slots.assign(std::size_t(1) << bits, Slot{});
            bool clash = false;
            for (std::size_t i = 0; i < keys.size() && !clash; ++i) {
                const std::string_view key = keys[i];
                const std::uint64_t head = headOf(key.data(), key.size());
                const std::uint64_t tail = tailOf(key.data(), key.size());
                Slot& slot = m_slots[slotOf(key.size(), head, tail)];
                clash = slot.index >= 0;
                slot = {head, tail, std::uint32_t(key.size()), int(i), key.data()};
            }
            if (!clash) {
                return;
            }
        }
    }
}

int JsonKeyIndex::lookUp(const char* key, std::uint32_t size) const {
    const std::uint64_t head = paddedHeadOf(key, size);
    const std::uint64_t tail = tailOf(key, size);
    const Slot& slot = m_slots[slotOf(size, head, tail)];
    // Head and tail cover keys of up to sixteen bytes; longer ones compare their middle.
    return slot.head == head && slot.tail == tail && slot.size == size
                   && (size <= 16 || middleEquals(slot.key, key, size))
               ? slot.index
               : int(m_keyCount);
}

void JsonKeyIndex::remember(MemberOrder& order, std::size_t place, const char* key, std::uint32_t size,
                            int found) const {
    Remembered& remembered = order[place];
    const Remembered before = remembered;
    remembered = Remembered{};
    remembered.index = std::int16_t(found);
    if (size <= kRememberedKeyBytes) {
        // The length word and the key, as they lie before and at key.
        std::memcpy(remembered.bytes.data(), key - sizeof size, sizeof size + size);
        const std::uint32_t counted = std::uint32_t(sizeof size) + size;
        remembered.ignored = counted > 16 ? 0x10000 : counted == 16 ? 0 : (0xFFFFU << counted) & 0xFFFF;
        remembered.ignoredLate = counted <= 16 ? 0xFFFF : std::uint16_t(0xFFFF << (counted - 16));
    }
    // A key too long to be remembered keeps its place in the list, which the places after it
    // need. Only a key of another place in the list changes where they write and what they
    // find filled.
    if (before.index == remembered.index) {
        remembered.offset = before.offset;
        remembered.filledUpTo = before.filledUpTo;
        return;
    }
    // The places before this one are as they were.
    std::uint64_t seen = place > 0 ? order[place - 1].filledUpTo : 0;  // the keys' places in the list, as bits
    bool spareSeen = false;  // the same for the spare place of 64 keys, which has no bit
    for (std::size_t earlier = 0; earlier < place && m_keyCount >= 64; ++earlier) {
        spareSeen = spareSeen || order[earlier].index >= 64;
    }
    const auto sink = std::uint16_t((m_keyCount + 1) * sizeof(JsonValue));
    for (std::size_t later = place; later < order.size(); ++later) {
        Remembered& at = order[later];
        if (at.index >= 0) {
            const auto listed = std::size_t(at.index);
            const std::uint64_t bit = listed < 64 ? std::uint64_t(1) << listed : 0;
            const bool again = listed < 64 ? (seen & bit) != 0 : spareSeen;
            at.offset = again ? sink : std::uint16_t(listed * sizeof(JsonValue));
            seen |= bit;
            spareSeen = spareSeen || listed >= 64;
        }
        at.filledUpTo = seen;
    }
}

void JsonKeyIndex::read(const JsonValue& object, std::span<JsonValue> values, MemberOrder& order) const {
    Q_ASSERT(values.size() == m_keyCount + 2);
    JsonValue* const out = values.data();
    // The places filled (a null member included) are kept as bits, which spares the loop a
    // load per member; the places left are made null after it. Only a list of 64 keys has no
    // bit for its spare place, which is then made null first and tested itself.
    std::uint64_t filled = 0;
    const bool spareHasBit = m_keyCount < 64;
    if (!spareHasBit) {
        out[m_keyCount] = JsonValue();
    }
    if (object.type() == JsonType::object) {
        filled = readMembers(object, out, order);
    }
    const std::uint64_t places = spareHasBit ? (std::uint64_t(2) << m_keyCount) - 1 : ~std::uint64_t(0);
    for (std::uint64_t open = places & ~filled; open != 0; open &= open - 1) {
        out[std::countr_zero(open)] = JsonValue();
    }
}

namespace {

// One member as the loop reads it from the tape: its key in the string buffer and its value's
// word.
struct TapeMember {
    const char* key;
    std::uint32_t size;
    std::uint64_t valueWord;
    std::uint8_t tag;
};

// The key's length word in the string buffer, and a hint for the words and bytes ahead.
[[gnu::always_inline]] inline const std::uint8_t* keyBytesAt(const std::uint64_t* words, const std::uint8_t* strings,
                                                             std::size_t index) {
    const std::uint8_t* at = json_tape::Tape{words, strings}.stringRecord(index);
    readAhead(words + index);
    readAhead(at);
    return at;
}

[[gnu::always_inline]] inline TapeMember memberAt(const std::uint64_t* words, const std::uint8_t* strings,
                                                  std::size_t index) {
    const std::uint8_t* at = keyBytesAt(words, strings, index);
    TapeMember member{};
    std::memcpy(&member.size, at, sizeof member.size);
    member.key = reinterpret_cast<const char*>(at + sizeof member.size);
    member.valueWord = words[index + 1];
    member.tag = std::uint8_t(member.valueWord >> 56);
    return member;
}

// Whether the key whose length word is at `at` is the remembered one: the length and the
// bytes compared as blocks of 16, the bytes past the key left out. Reading past a short key
// stays inside the string buffer (see paddedHeadOf and kRememberedKeyBytes).
[[gnu::always_inline]] inline bool isRemembered(const JsonKeyIndex::Remembered& remembered, const std::uint8_t* at) {
#ifdef KDS_SSE2_KEYS
    const auto same = [&](std::size_t block) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * block));
        const __m128i wanted = _mm_load_si128(reinterpret_cast<const __m128i*>(remembered.bytes.data() + 16 * block));
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    };
    // Most keys are short, and are told by the first block alone; a long one's bit 16 sends it
    // on to the second.
    const unsigned first = same(0) | remembered.ignored;
    if (first == 0xFFFF) [[likely]] {
        return true;
    }
    return first == 0x1FFFF && (same(1) | remembered.ignoredLate) == 0xFFFF;
#else
    std::uint32_t size = 0;
    std::memcpy(&size, remembered.bytes.data(), sizeof size);
    return size <= kRememberedKeyBytes && std::memcmp(at, remembered.bytes.data(), sizeof size + size) == 0;
#endif
}

// For each tape tag, the bits of a JsonValue of that kind less its index, plus one: added to
// a member's key's index, they make the member's value.
constexpr std::array<std::uint64_t, 256> kValueBitsOfTag = [] {
    std::array<std::uint64_t, 256> bits{};
    for (std::size_t tag = 0; tag < bits.size(); ++tag) {
        bits[tag] = JsonTape::typeBitsOf(kTypeOfTag[tag]) + 1;
    }
    return bits;
}();

// The tags of the values that take as many words as one of this tag: none for an object or
// a list, whose next member's index is in its word.
constexpr std::uint64_t sameStepTagsOf(std::uint8_t tag) {
    if (((json_tape::kOneWordTags >> (tag & 63)) & 1) != 0) {
        return json_tape::kOneWordTags;
    }
    if (((json_tape::kNumberTags >> (tag & 63)) & 1) != 0) {
        return json_tape::kNumberTags;
    }
    return 0;
}

// Where a walk over an object's members stands.
struct MemberWalk {
    const void* document;
    const std::uint64_t* words;
    const std::uint8_t* strings;
    std::size_t end;  // the index of the object's closing word
    JsonValue* out;
    std::size_t index;                     // of the next member's key
    JsonKeyIndex::Remembered* remembered;  // what the next member's place held last time
    std::uint64_t filled = 0;              // the places filled, as bits (those below 64)
};

// Fills the place found with the member whose value is at valueIndex, unless a member filled
// it before: the first of duplicate keys counts, as in jsonField. Members of other keys fill
// the spare place, which has a bit of its own in lists of fewer than 64 keys.
[[gnu::always_inline]] inline void fillPlace(const void* document, JsonValue* out, std::uint64_t& filled, int found,
                                             std::size_t valueIndex, std::uint8_t tag) {
    const JsonValue value = JsonTape::value(document, valueIndex, kTypeOfTag[tag]);
    if (found < 64) {
        const std::uint64_t bit = std::uint64_t(1) << found;
        if ((filled & bit) == 0) {
            filled |= bit;
            out[found] = value;
        }
    } else if (JsonTape::isNull(out[found])) {
        out[found] = value;
    }
}

// Walks on while each member's key is the one remembered at its place, which is nearly
// always; stops at the first that is not, or at the object's end. It calls nothing, so that
// all it keeps stays in registers (a call would leave the loop few of them). Where the member
// writes, the places filled and, when the value takes as many words as the one met there last
// time, the next member's index come from what is remembered; only a value of another length,
// or an object or a list, is told by its tag.
[[gnu::noinline]] void walkRememberedMembers(MemberWalk& walk) {
    const void* const document = walk.document;
    const std::uint64_t* const words = walk.words;
    const std::uint8_t* const strings = walk.strings;
    const std::size_t end = walk.end;
    auto* const out = reinterpret_cast<std::byte*>(walk.out);
    std::size_t index = walk.index;
    JsonKeyIndex::Remembered* const first = walk.remembered;
    JsonKeyIndex::Remembered* remembered = first;
    while (index < end) {
        if (!isRemembered(*remembered, keyBytesAt(words, strings, index))) {
            break;
        }
        const std::uint64_t valueWord = words[index + 1];
        const auto tag = std::uint8_t(valueWord >> 56);
        std::size_t next = index + remembered->step;
        if (((remembered->sameStepTags >> (tag & 63)) & 1) == 0) [[unlikely]] {
            next = json_tape::nextAfter(index + 1, valueWord, tag);
            remembered->sameStepTags = sameStepTagsOf(tag);
            remembered->step = std::uint16_t(next - index);
        }
        *reinterpret_cast<JsonValue*>(out + remembered->offset) =
            JsonTape::valueOfBits(document, index + kValueBitsOfTag[tag]);
        ++remembered;
        index = next;
    }
    if (remembered != first) {
        walk.filled |= remembered[-1].filledUpTo;
    }
    walk.index = index;
    walk.remembered = remembered;
}

}  // namespace

std::uint64_t JsonKeyIndex::readMembers(const JsonValue& object, JsonValue* out, MemberOrder& order) const {
    // The loop every record's every member passes through: the tape read by hand, the key
    // compared with the one its place held last time; the table only when that differs.
    const void* const document = JsonTape::documentOf(object);
    const json_tape::Tape tape = json_tape::Tape::of(document);
    MemberWalk walk{document,     tape.words,
                    tape.strings, json_tape::Tape::pastEndOf(tape.words[JsonTape::indexOf(object)]) - 1,
                    out,          JsonTape::indexOf(object) + 1,
                    order.data()};
    // The place after the last remembered one matches no key; a miss there is looked up
    // without being remembered.
    Remembered* const unremembered = order.data() + kRememberedPlaces;
    for (;;) {
        walkRememberedMembers(walk);
        if (walk.index >= walk.end) {
            return walk.filled;
        }
        const TapeMember member = memberAt(walk.words, walk.strings, walk.index);
        const int found = lookUp(member.key, member.size);
        if (walk.remembered != unremembered) {
            remember(order, std::size_t(walk.remembered - order.data()), member.key, member.size, found);
            ++walk.remembered;
        }
        fillPlace(walk.document, walk.out, walk.filled, found, walk.index + 1, member.tag);
        walk.index = json_tape::nextAfter(walk.index + 1, member.valueWord, member.tag);
    }
}

}  // namespace kds
