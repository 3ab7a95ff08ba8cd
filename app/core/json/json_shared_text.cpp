// The shared-text tables: while a JsonTextSharing scope lives, readSharedText and readSharedList
// on its thread take the texts of short strings and integers, and the lists of ids, from tables of
// the scope's own, so that a decode of many records converts and allocates each distinct text
// once, and releasing the records frees it once. The tables are laid out for the lookup a decode
// makes some hundred thousand times: a short text's slot is half a cache line, found with one
// load, and its copies are handed out on reference counts taken in batches (see PrecountedText),
// not an atomic addition per copy (2 to 5 % of a 1,000-ticket decode in bench/decode_bench.cpp,
// against ordinary copies from the same tables). That reaches into Qt's QString (its header's
// count and the constructor that adopts one), as Qt 6.4 has it; the plain path beside it
// (JsonTextSharing::Counting::plain) shares the same texts with ordinary copies, and the tests hold
// the two to each other. Reads strings and integers off the tape through the tape reader
// (json_tape.h).

#include "core/json/json_internal.h"

#include <QString>
#include <QtGlobal>

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The batched counts were written for and checked against Qt 6.4 (6.4.2).
static_assert(QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0),
              "app/core/json/json_shared_text.cpp hands out QString copies on reference counts it takes from "
              "QArrayData::ref_ in batches, and makes the copies with QArrayDataPointer(header, data, size), as Qt "
              "6.4 has them. Before widening this range, re-check in the new Qt's qarraydata.h, "
              "qarraydatapointer.h and qstring.h: that ref_ is still the one atomic int count a copy adds one to "
              "and a release takes one from, freeing at zero; that QArrayDataPointer(header, data, size) adopts a "
              "count without adding one; that a text without a header (a literal, the empty text) is counted by "
              "nobody; then run core_json_test, which holds the batched path to the plain one.");
static_assert(std::is_same_v<decltype(QArrayData::ref_), QBasicAtomicInt>,
              "the batched counts add to and take from QArrayData::ref_ as an atomic int");

namespace kds {

using json_detail::paddedHeadOf;
using json_detail::stringOf;
using json_detail::tailOf;
using json_detail::wordOf;

namespace {

// An open-addressing table keyed by bytes and a tag (a number that tells apart values of one
// kind made in different ways: a text's transform, a list's maker). A slot holds a key's first
// and last eight bytes, its length and tag, and the value, in one cache line: keys of up to
// sixteen bytes (nearly all: ids, names, stamps) are compared and their values reached with one
// load. The document being read streams through the first-level cache and pushes the table out
// of it, so that each load the lookup waits for is a load from further away. A longer key's
// bytes are kept in a buffer of the table's own, for comparing its middle.
//
// A key's bytes must be followed by at least eight readable bytes from its start on (as the
// document's string buffer and the callers' own buffers are): its head is read in one load.
template <typename Value>
class BytesMap {
public:
    BytesMap() : m_slots(kFirstSlots), m_mask(kFirstSlots - 1) {}

    // A key as a slot keeps it: its first eight bytes (zero-padded), its last eight (none below
    // eight bytes) and its length. A key of up to sixteen bytes is all in these; the middle of a
    // longer one is read from its bytes.
    struct KeyParts {
        std::uint64_t head;
        std::uint64_t tail;
        std::uint32_t size;
    };

    [[gnu::always_inline]] static KeyParts partsOf(std::string_view key) {
        const auto size = std::uint32_t(key.size());
        return {paddedHeadOf(key.data(), size), tailOf(key.data(), key.size()), size};
    }

    // The value under key and tag; none when there is none yet. A value stays where it is
    // until the next addition.
    [[gnu::always_inline]] Value* find(std::string_view key, std::uintptr_t tag) {
        return find(partsOf(key), key.data(), tag);
    }

    // The same for a key given in parts, with its bytes (read only beyond sixteen bytes).
    [[gnu::always_inline]] Value* find(const KeyParts& key, const char* bytes, std::uintptr_t tag) {
        for (std::size_t at = std::size_t(hashOf(key, bytes, tag)) & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.head == key.head && slot.tail == key.tail && slot.size == key.size && slot.tag == tag
                && (key.size <= 16 || sameMiddle(m_bytes.data() + slot.offset, bytes, key.size))) {
                return &slot.value;
            }
            if (slot.size == kEmpty) {
                return nullptr;
            }
        }
    }

    // Whether another key may be added: the offsets of long keys' bytes are 32 bits.
    [[nodiscard]] bool hasRoom() const { return m_count < kMaxEntries; }

    // Adds value under key and tag, which holds none yet, while there is room.
    Value& add(std::string_view key, std::uintptr_t tag, Value value) {
        return add(partsOf(key), key.data(), tag, std::move(value));
    }

    Value& add(const KeyParts& key, const char* bytes, std::uintptr_t tag, Value value) {
        ++m_count;
        if (m_count * 2 > m_slots.size()) {
            grow();
        }
        Slot& slot = m_slots[freeSlot(hashOf(key, bytes, tag))];
        slot.head = key.head;
        slot.tail = key.tail;
        slot.tag = tag;
        slot.size = key.size;
        slot.offset = std::uint32_t(m_bytes.size());
        slot.value = std::move(value);
        // Only a long key's bytes are compared beyond its head and tail.
        if (key.size > 16) {
            m_bytes.append(bytes, key.size);
        }
        return slot.value;
    }

private:
    static constexpr std::size_t kFirstSlots = 256;
    // Far more than any decode holds; with keys of at most a few hundred bytes, their offsets fit
    // 32 bits.
    static constexpr std::size_t kMaxEntries = std::size_t(1) << 22;
    static constexpr std::uint32_t kEmpty = ~std::uint32_t(0);  // a size no key has

    struct alignas(64) Slot {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::uintptr_t tag = 0;
        std::uint32_t size = kEmpty;
        std::uint32_t offset = 0;  // of a long key's bytes
        Value value{};
    };

    // A key of up to sixteen bytes hashes from what its slot keeps of it.
    static std::uint64_t shortHashOf(std::size_t size, std::uint64_t head, std::uint64_t tail, std::uintptr_t tag) {
        std::uint64_t hash = (0x9E3779B97F4A7C15ULL ^ size) + std::uint64_t(tag);
        hash = (hash ^ head) * 0xFF51AFD7ED558CCDULL;
        hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
        return hash ^ (hash >> 32);
    }

    // A longer key hashes from its first and last sixteen bytes, all of its bytes up to 32 (the
    // texts it shares are at most 64): keys alike at both ends merely share a probe sequence.
    static std::uint64_t hashOf(const KeyParts& key, const char* bytes, std::uintptr_t tag) {
        if (key.size <= 16) {
            return shortHashOf(key.size, key.head, key.tail, tag);
        }
        std::uint64_t second;
        std::uint64_t lastButOne;
        std::memcpy(&second, bytes + 8, 8);
        std::memcpy(&lastButOne, bytes + key.size - 16, 8);
        const std::uint64_t hash = ((shortHashOf(key.size, key.head, key.tail, tag)) ^ (second * 0x9E3779B97F4A7C15ULL))
                                   + lastButOne * 0xD6E8FEB86659FD93ULL;
        return hash ^ (hash >> 29);
    }

    // Whether two keys of size bytes, more than sixteen, alike in their first and last eight,
    // are alike in between: eight bytes at a time, the last eight overlapping the tail.
    static bool sameMiddle(const char* kept, const char* bytes, std::uint32_t size) {
        for (std::uint32_t i = 8; i + 8 < size; i += 8) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, kept + i, 8);
            std::memcpy(&b, bytes + i, 8);
            if (a != b) {
                return false;
            }
        }
        return true;
    }

    [[nodiscard]] std::size_t freeSlot(std::uint64_t hash) const {
        std::size_t at = std::size_t(hash) & m_mask;
        while (m_slots[at].size != kEmpty) {
            at = (at + 1) & m_mask;
        }
        return at;
    }

    void grow() {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
        m_mask = m_slots.size() - 1;
        for (Slot& moved : old) {
            if (moved.size == kEmpty) {
                continue;
            }
            const std::uint64_t hash =
                hashOf({moved.head, moved.tail, moved.size}, m_bytes.data() + moved.offset, moved.tag);
            m_slots[freeSlot(hash)] = std::move(moved);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask;
    std::size_t m_count = 0;
    std::string m_bytes;
};

// Takes count counts of a kept text's header, for copies to be handed out with later. The text is
// kept, so its count is at least one, and it must have room for the batch in the int it is: a
// count outside that is not one the batches were checked with (Qt counting that text otherwise, or
// a count about to overflow), and the display stops rather than free a text still in use. Once a
// batch, so the check costs nothing a copy would notice.
[[gnu::noinline]] void takeBatchOf(QArrayData* header, int count) {
    const int before = header->ref_.fetchAndAddRelaxed(count);
    if (before < 1 || before > std::numeric_limits<int>::max() - count) [[unlikely]] {
        qFatal(
            "A shared text's reference count (%d) leaves no room for a batch of %d: Qt counts its texts otherwise "
            "than the JSON layer's shared texts were checked with (Qt 6.4, json_shared_text.cpp)",
            before, count);
    }
}

// A text the table hands out thousands of times. Each copy of a QString adds one to the text's
// atomic count, and that addition cost more than the rest of the lookup: the count lies in a
// cache line of its own, and the processor holds back the stores after it until it is done. So
// the count is raised a batch at a time, and each copy handed out takes one of those counts with
// it rather than adding its own; the counts not handed out are given back when the table goes.
// The count thus never falls below the table's own one while the table lives, so that releasing
// copies (on any thread) cannot free the text early, and afterwards it is exact again. Copies
// detach as copies of a shared text do: the text counts as shared throughout, as it is.
class PrecountedText {
public:
    PrecountedText() = default;
    explicit PrecountedText(QString text) : m_text(std::move(text)) {}
    PrecountedText(PrecountedText&& other) noexcept
        : m_text(std::exchange(other.m_text, QString())), m_counts(std::exchange(other.m_counts, 0)) {}
    // What this held goes with other, which gives back its counts when it goes.
    PrecountedText& operator=(PrecountedText&& other) noexcept {
        std::swap(m_text, other.m_text);
        std::swap(m_counts, other.m_counts);
        return *this;
    }
    ~PrecountedText() {
        if (m_counts > 0) {
            m_text.data_ptr().d_ptr()->ref_.fetchAndSubOrdered(m_counts);
        }
    }

    [[gnu::always_inline]] QString copy() {
        QString::DataPointer& data = m_text.data_ptr();
        if (data.d_ptr() == nullptr) {
            return m_text;  // static or empty: not counted
        }
        if (m_counts == 0) [[unlikely]] {
            takeBatchOf(data.d_ptr(), kBatch);
            m_counts = kBatch;
        }
        --m_counts;
        return QString(QString::DataPointer(data.d_ptr(), data.data(), data.size));
    }

private:
    // Far below the count's limit, so that the raised count cannot overflow.
    static constexpr int kBatch = 1 << 16;
    static_assert(kBatch <= std::numeric_limits<int>::max() / 2);

    QString m_text;
    int m_counts = 0;  // taken in advance and not handed out yet
};

// With the key, one cache line (see BytesMap).
static_assert(sizeof(PrecountedText) <= 32);

// The texts of keys of up to sixteen bytes, nearly all that a decode shares (ids, names,
// counts), in slots of half a cache line: the first and last eight bytes of the key, its
// length and tag, and the text's data with the counts taken for it in advance (as
// PrecountedText takes them). Twice as many slots share the first-level cache with the
// document being read as in BytesMap, and a lookup waits on one load. The texts themselves
// are held by a list of their own, which lookups never read.
//
// Only texts whose data lies within reach of a slot's small fields are kept: one with no
// data (the empty text, a literal a transform gave) or of more than 65,535 characters is
// left to BytesMap.
class ShortTexts {
public:
    static constexpr std::size_t kMaxKeyLength = 16;

    // A key as its slot keeps it; tag tells apart the transforms (0 for none).
    struct Key {
        std::uint64_t head;
        std::uint64_t tail;
        std::uint16_t sizeAndTag;
    };

    static constexpr std::uint16_t kEmpty = 0xFFFF;  // a size no short key has

    struct alignas(32) Slot {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        QTypedArrayData<char16_t>* data = nullptr;
        std::uint16_t sizeAndTag = kEmpty;
        std::uint16_t counts = 0;  // taken in advance and not handed out yet
        std::uint16_t offset = 0;  // of the characters from the data's start, in bytes
        std::uint16_t length = 0;
    };

    // The same head and tail as paddedHeadOf and tailOf give, in arithmetic rather than
    // branches: the lengths of the texts read one after another follow no pattern a branch
    // could learn.
    [[gnu::always_inline]] static Key keyOf(std::string_view utf8, std::uint8_t tag) {
        const auto size = std::uint32_t(utf8.size());
        const std::uint64_t whole = std::uint64_t(0) - std::uint64_t(size >= 8);  // all ones or none
        std::uint64_t first;
        std::uint64_t last;
        std::memcpy(&first, utf8.data(), 8);
        std::memcpy(&last, utf8.data() + ((size - 8) & std::uint32_t(whole)), 8);
        const std::uint64_t headMask = ((std::uint64_t(1) << ((8 * size) & 63)) - 1) | whole;
        return {first & headMask, last & whole, std::uint16_t(size | (std::uint32_t(tag) << 8))};
    }

    ShortTexts() : m_slots(kFirstSlots), m_mask(kFirstSlots - 1), m_shift(64 - std::countr_zero(kFirstSlots)) {}
    ShortTexts(const ShortTexts&) = delete;
    ShortTexts& operator=(const ShortTexts&) = delete;
    ~ShortTexts() {
        // The counts not handed out go back; the list of texts then gives back the table's own.
        for (const Slot& slot : m_slots) {
            if (slot.sizeAndTag != kEmpty && slot.counts > 0) {
                slot.data->ref_.fetchAndSubOrdered(slot.counts);
            }
        }
    }

    // The slot of key, or none. A slot stays where it is until the next addition.
    [[gnu::always_inline]] Slot* find(const Key& key) {
        for (std::size_t at = indexOf(key, m_shift);; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (((slot.head ^ key.head) | (slot.tail ^ key.tail) | std::uint64_t(slot.sizeAndTag ^ key.sizeAndTag))
                == 0) {
                return &slot;
            }
            if (slot.sizeAndTag == kEmpty) {
                return nullptr;
            }
        }
    }

    // A copy of a slot's text, counted for the caller.
    [[gnu::always_inline]] static QString copyOf(Slot& slot) {
        if (slot.counts == 0) [[unlikely]] {
            takeCounts(slot);
        }
        return countedCopyOf(slot);
    }

    // The same for a slot with counts left.
    [[gnu::always_inline]] static QString countedCopyOf(Slot& slot) {
        --slot.counts;
        auto* const characters = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(slot.data) + slot.offset);
        return QString(QString::DataPointer(slot.data, characters, slot.length));
    }

    // Whether text can be kept here, and another key added.
    [[nodiscard]] bool canKeep(QString& text) const {
        QString::DataPointer& data = text.data_ptr();
        const auto offset = reinterpret_cast<const char*>(data.data()) - reinterpret_cast<const char*>(data.d_ptr());
        return m_texts.size() < kMaxEntries && data.d_ptr() != nullptr && offset >= 0 && offset <= 0xFFFF
               && data.size <= 0xFFFF;
    }

    // Keeps text, which canKeep allows, under key, which holds none yet; a copy of it for the caller.
    QString add(const Key& key, QString text) {
        if ((m_texts.size() + 1) * 2 > m_slots.size()) {
            grow();
        }
        // Held first, so that a slot never names a text nobody holds.
        m_texts.push_back(std::move(text));
        QString::DataPointer& data = m_texts.back().data_ptr();
        Slot& slot = m_slots[freeSlot(key)];
        slot.head = key.head;
        slot.tail = key.tail;
        slot.data = data.d_ptr();
        slot.sizeAndTag = key.sizeAndTag;
        slot.counts = 0;
        slot.offset =
            std::uint16_t(reinterpret_cast<const char*>(data.data()) - reinterpret_cast<const char*>(data.d_ptr()));
        slot.length = std::uint16_t(data.size);
        return copyOf(slot);
    }

private:
    static constexpr std::size_t kFirstSlots = 512;
    static constexpr std::size_t kMaxEntries = std::size_t(1) << 22;
    // Far below the count's limit, so that the raised count cannot overflow; fits the slot's field.
    static constexpr std::uint16_t kBatch = 0x8000;
    static_assert(kBatch <= std::numeric_limits<decltype(Slot::counts)>::max()
                  && kBatch <= std::numeric_limits<int>::max() / 2);

    static_assert(sizeof(Slot) == 32);

    // Two products side by side, and their top bits: a short chain before the slot's load.
    [[gnu::always_inline]] static std::size_t indexOf(const Key& key, int shift) {
        const std::uint64_t hash =
            ((key.head ^ key.sizeAndTag) * 0x9E3779B97F4A7C15ULL) ^ (key.tail * 0xC4CEB9FE1A85EC53ULL);
        return std::size_t(hash >> shift);
    }

    [[gnu::noinline]] static void takeCounts(Slot& slot) {
        takeBatchOf(slot.data, kBatch);
        slot.counts = kBatch;
    }

    [[nodiscard]] std::size_t freeSlot(const Key& key) const {
        std::size_t at = indexOf(key, m_shift);
        while (m_slots[at].sizeAndTag != kEmpty) {
            at = (at + 1) & m_mask;
        }
        return at;
    }

    void grow() {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
        m_mask = m_slots.size() - 1;
        --m_shift;
        for (const Slot& moved : old) {
            if (moved.sizeAndTag != kEmpty) {
                m_slots[freeSlot({moved.head, moved.tail, moved.sizeAndTag})] = moved;
            }
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask;
    int m_shift;  // 64 less the bits of a slot's index
    std::vector<QString> m_texts;
};

}  // namespace

class JsonTextSharing::Table {
public:
    explicit Table(Counting counting)
        : m_plainTexts(counting == Counting::plain ? std::make_unique<BytesMap<QString>>() : nullptr) {}

    // Longer strings (notes, addresses) rarely repeat; they are converted as they come.
    static constexpr std::size_t kMaxSharedLength = 64;

    using Transform = QString (*)(const QString&);
    using ListMaker = QList<QString> (*)(const JsonValue&);

    // The slot of a short text already kept, untransformed or with the first transform asked
    // for; none for anything else, which text then finds or makes. The usual reading, inline.
    [[gnu::always_inline]] ShortTexts::Slot* foundShortText(std::string_view utf8, Transform transform) {
        if (utf8.size() > ShortTexts::kMaxKeyLength || (transform != nullptr && transform != m_firstTransform)) {
            return nullptr;
        }
        return m_shortTexts.find(ShortTexts::keyOf(utf8, transform == nullptr ? 0 : 1));
    }

    // The text of utf8, transformed when a transform is given: made once per distinct text and
    // transform.
    QString text(std::string_view utf8, Transform transform) {
        if (m_plainTexts) {
            return plainText(utf8, transform);
        }
        if (utf8.size() <= ShortTexts::kMaxKeyLength) {
            const std::uint8_t tag = transform == nullptr ? 0 : tagOf(transform);
            if (tag != kNoTag) {
                const ShortTexts::Key key = ShortTexts::keyOf(utf8, tag);
                if (ShortTexts::Slot* found = m_shortTexts.find(key)) {
                    return ShortTexts::copyOf(*found);
                }
                return addShortText(utf8, transform, key);
            }
        }
        if (PrecountedText* found = m_texts.find(utf8, reinterpret_cast<std::uintptr_t>(transform))) {
            return found->copy();
        }
        return addText(utf8, transform);
    }

    using ListKey = BytesMap<QList<QString>>::KeyParts;

    // key spells out the list's elements (in parts, with its bytes: see BytesMap); make builds
    // the list from the array itself.
    [[gnu::always_inline]] QList<QString> list(const ListKey& key, const char* bytes, const JsonValue& array,
                                               ListMaker make) {
        if (const QList<QString>* found = m_lists.find(key, bytes, reinterpret_cast<std::uintptr_t>(make))) {
            return *found;
        }
        return addList(key, bytes, array, make);
    }

private:
    static constexpr std::uint8_t kNoTag = 0xFF;

    [[gnu::noinline]] QList<QString> addList(const ListKey& key, const char* bytes, const JsonValue& array,
                                             ListMaker make) {
        if (!m_lists.hasRoom()) {
            return make(array);
        }
        return m_lists.add(key, bytes, reinterpret_cast<std::uintptr_t>(make), make(array));
    }

    // The short tag of a transform, given in the order transforms come; kNoTag once they run out.
    std::uint8_t tagOf(Transform transform) {
        if (m_firstTransform == nullptr) {
            m_firstTransform = transform;
        }
        if (transform == m_firstTransform) {
            return 1;
        }
        for (std::size_t i = 0; i < m_otherTransforms.size(); ++i) {
            if (m_otherTransforms[i] == nullptr) {
                m_otherTransforms[i] = transform;
            }
            if (m_otherTransforms[i] == transform) {
                return std::uint8_t(i + 2);
            }
        }
        return kNoTag;
    }

    // A text the short table has not got: a text it cannot keep is in BytesMap.
    [[gnu::noinline]] QString addShortText(std::string_view utf8, Transform transform, const ShortTexts::Key& key) {
        const auto tag = reinterpret_cast<std::uintptr_t>(transform);
        if (PrecountedText* found = m_texts.find(utf8, tag)) {
            return found->copy();
        }
        QString made = transform ? transform(text(utf8, nullptr)) : toQString(utf8);
        if (m_shortTexts.canKeep(made)) {
            return m_shortTexts.add(key, std::move(made));
        }
        if (!m_texts.hasRoom()) {
            return made;
        }
        return m_texts.add(utf8, tag, PrecountedText(std::move(made))).copy();
    }

    // The plain path: the texts shared alike, each copy counted as any copy of a QString is. Its
    // short texts table stays empty, so that its lookups all come here.
    [[gnu::noinline]] QString plainText(std::string_view utf8, Transform transform) {
        const auto tag = reinterpret_cast<std::uintptr_t>(transform);
        if (const QString* found = m_plainTexts->find(utf8, tag)) {
            return *found;
        }
        QString made = transform ? transform(plainText(utf8, nullptr)) : toQString(utf8);
        if (!m_plainTexts->hasRoom()) {
            return made;
        }
        return m_plainTexts->add(utf8, tag, std::move(made));
    }

    // A transformed text is made from the plain one, which it then shares when the transform
    // leaves the text as it is.
    [[gnu::noinline]] QString addText(std::string_view utf8, Transform transform) {
        if (!m_texts.hasRoom()) {
            return transform ? transform(toQString(utf8)) : toQString(utf8);
        }
        QString made = transform ? transform(text(utf8, nullptr)) : toQString(utf8);
        return m_texts.add(utf8, reinterpret_cast<std::uintptr_t>(transform), PrecountedText(std::move(made))).copy();
    }

    ShortTexts m_shortTexts;
    // Transforms by their short tags: the first (1), looked for inline, and the others from 2 up.
    Transform m_firstTransform = nullptr;
    std::array<Transform, 253> m_otherTransforms{};
    BytesMap<PrecountedText> m_texts;
    BytesMap<QList<QString>> m_lists;
    // The plain path's texts, which then holds no others; none on the batched path.
    const std::unique_ptr<BytesMap<QString>> m_plainTexts;
};

namespace {

thread_local JsonTextSharing::Table* t_sharedTexts = nullptr;

}  // namespace

JsonTextSharing::JsonTextSharing(Counting counting) {
    if (t_sharedTexts == nullptr) {
        m_table = std::make_unique<Table>(counting);
        t_sharedTexts = m_table.get();
    }
}

JsonTextSharing::~JsonTextSharing() {
    if (m_table) {
        t_sharedTexts = nullptr;
    }
}

namespace {

// Everything but a short string already shared while a table lives: out of the way of that,
// the usual case.
[[gnu::noinline]] std::optional<QString> readSharedTextOtherwise(const JsonValue& value,
                                                                 QString (*transform)(const QString&),
                                                                 JsonTextSharing::Table* table) {
    const auto plain = [&](QString text) { return transform ? transform(text) : text; };
    if (table == nullptr) {
        if (value.is_null()) {
            return std::nullopt;
        }
        return plain(jsonTextForm(value));
    }
    const auto shared = [&](std::string_view utf8) { return table->text(utf8, transform); };
    switch (value.type()) {
    case JsonType::null:
        return std::nullopt;
    case JsonType::string: {
        const std::string_view utf8 = stringOf(value);
        if (utf8.size() <= JsonTextSharing::Table::kMaxSharedLength) {
            return shared(utf8);
        }
        return plain(toQString(utf8));
    }
    case JsonType::int64: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, std::bit_cast<std::int64_t>(wordOf(value))).ptr;
        return shared(std::string_view(digits, std::size_t(end - digits)));
    }
    default:
        return plain(jsonTextForm(value));
    }
}

// Once a batch: a call of the same kind as the one above, so that the copies in between keep
// nothing across a call.
[[gnu::noinline]] std::optional<QString> sharedTextTakingCounts(ShortTexts::Slot& slot) {
    return ShortTexts::copyOf(slot);
}

// A short string already shared, the usual case, without a call; everything else out of line.
// Inline in both readers, so that the plain one, the more often read, asks nothing about a
// transform.
[[gnu::always_inline]] inline std::optional<QString> sharedTextOf(const JsonValue& value,
                                                                  QString (*transform)(const QString&)) {
    JsonTextSharing::Table* const table = t_sharedTexts;
    if (table != nullptr && value.type() == JsonType::string) {
        if (ShortTexts::Slot* const found = table->foundShortText(stringOf(value), transform)) {
            if (found->counts != 0) [[likely]] {
                return ShortTexts::countedCopyOf(*found);
            }
            return sharedTextTakingCounts(*found);
        }
    }
    return readSharedTextOtherwise(value, transform, table);
}

}  // namespace

std::optional<QString> readSharedText(const JsonValue& value) {
    return sharedTextOf(value, nullptr);
}

std::optional<QString> readSharedText(const JsonValue& value, QString (*transform)(const QString&)) {
    return sharedTextOf(value, transform);
}

// Flattened: every call the lookup of a list makes is inlined, the copy of a list found among them,
// which the compiler would otherwise leave to a call, made some fifteen thousand times a decode.
[[gnu::flatten]] QList<QString> readSharedList(const JsonValue& array, QList<QString> (*make)(const JsonValue&)) {
    JsonTextSharing::Table* const table = t_sharedTexts;
    if (table == nullptr || !array.is_array()) {
        return make(array);
    }
    // The key spells each element: its kind, and a string's length (a byte) and bytes or an
    // integer's value; a list with other kinds of elements, or longer, is made afresh.
    const json_tape::Tape tape = JsonTape::tapeOf(array);
    const std::size_t first = JsonTape::indexOf(array) + 1;
    const std::size_t end = json_tape::Tape::pastEndOf(tape.words[first - 1]) - 1;  // the list's closing word
    using Key = JsonTextSharing::Table::ListKey;
    if constexpr (std::endian::native == std::endian::little) {
        // The usual id list, of one short string or one integer: its key of at most sixteen
        // bytes is put together in two words, with no bytes stored and read back. Its parts
        // are those partsOf takes from the same bytes (a word's first byte is its lowest).
        if (first + 1 == end && tape.tag(first) == json_tape::kString) {
            const std::string_view bytes = tape.string(first);
            if (bytes.size() <= 14) {
                const auto size = std::uint32_t(bytes.size() + 2);
                std::uint64_t low;
                std::uint64_t high;
                std::memcpy(&low, bytes.data(), 8);  // padded (see paddedHeadOf)
                std::memcpy(&high, bytes.data() + 6, 8);
                const std::uint64_t head =
                    std::uint64_t(json_tape::kString) | (std::uint64_t(bytes.size()) << 8) | (low << 16);
                if (size > 8) {
                    // The key's bytes 8 to 15 are the string's 6 to 13; the last eight end the key
                    // (the shift drops what lies past it).
                    const std::uint64_t tail =
                        size == 16 ? high : (head >> (8 * (size - 8))) | (high << (8 * (16 - size)));
                    return table->list(Key{head, tail, size}, nullptr, array, make);
                }
                const std::uint64_t shortHead = head & (~std::uint64_t(0) >> (8 * (8 - size)));
                return table->list(Key{shortHead, size == 8 ? shortHead : 0, size}, nullptr, array, make);
            }
        } else if (first + 2 == end && tape.tag(first) == json_tape::kInt64) {
            const std::uint64_t value = tape.numberWord(first);
            return table->list(Key{std::uint64_t(json_tape::kInt64) | (value << 8), value, 9}, nullptr, array, make);
        }
    }
    // Bytes are copied eight at a time: the document's string buffer is padded (see
    // paddedHeadOf), and the key's buffer has room for the last copy's overshoot.
    constexpr std::size_t kKeyBytes = 192;
    char buffer[kKeyBytes + 8];
    std::size_t used = 0;
    for (std::size_t at = first; at < end; at = tape.after(at)) {
        const std::uint8_t tag = tape.tag(at);
        if (tag == json_tape::kString) {
            const std::string_view bytes = tape.string(at);
            if (bytes.size() > 0xFF || used + 2 + bytes.size() > kKeyBytes) {
                return make(array);
            }
            buffer[used] = char(tag);
            buffer[used + 1] = char(std::uint8_t(bytes.size()));
            used += 2;
            for (std::size_t i = 0; i < bytes.size(); i += 8) {
                std::memcpy(buffer + used + i, bytes.data() + i, 8);
            }
            used += bytes.size();
        } else if (tag == json_tape::kInt64) {
            if (used + 1 + 8 > kKeyBytes) {
                return make(array);
            }
            buffer[used] = char(tag);
            const std::uint64_t number = tape.numberWord(at);
            std::memcpy(buffer + used + 1, &number, 8);
            used += 9;
        } else if (tag == json_tape::kNull) {
            if (used + 1 > kKeyBytes) {
                return make(array);
            }
            buffer[used++] = char(tag);
        } else {
            return make(array);
        }
    }
    const std::string_view key(buffer, used);
    return table->list(BytesMap<QList<QString>>::partsOf(key), key.data(), array, make);
}

}  // namespace kds
