/*
 * Writes values, calls and reply envelopes as tagged bytes and reads them back. Encoding walks a
 * Value recursively and appends to one buffer. Decoding moves a Reader over the caller's bytes; it
 * checks each length and count against what is left before taking or reserving anything, and stops
 * at the first failure. The public decoders then require the input to be used up. Map keys go
 * through a hash table on the way in, so that a repeated key is found without a quadratic search.
 */
#include "kds/engine/standard_method_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kds::engine {

namespace {

// These numbers go on the wire, so both ends must use the same ones. A new tag needs a branch in
// writeValue and a case in readValue.
enum Tag : std::uint8_t {
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kInt64 = 3,
    kFloat64 = 4,
    kString = 5,
    kBytes = 6,
    kList = 7,
    kMap = 8,
};

// Stands as the first byte of a reply. An empty reply has no such mark and means not implemented.
constexpr std::uint8_t kSuccessEnvelope = 'S';
constexpr std::uint8_t kErrorEnvelope = 'E';
// 64 bits in groups of seven.
constexpr int kMaxLeb128Bytes = 10;
// Limits the room reserved up front, not the size of a list or map: one with 5000 elements starts
// with room for 1024 and grows from there.
constexpr std::size_t kMaxReservedElements = 1024;

// The keys of a map being read, to refuse one that comes again: one lookup per key keeps a
// large map linear where ValueMap's own search would make it quadratic. An open-addressing
// table of the keys' places in the entries, each with its hash: it grows by doubling without
// hashing a key twice, and takes no allocation per key, so that a map of a hundred thousand
// keys costs about ten times one of ten thousand rather than waiting on scattered nodes.
class KeyIndex {
public:
    explicit KeyIndex(std::size_t expected) { m_slots.resize(slotsFor(expected)); }

    // Adds the key of entries[place]; false when an equal key is there already.
    bool insert(const std::vector<ValueMap::Entry>& entries, std::size_t place) {
        // Keeps at least half the slots empty, so the probe below meets an empty one and ends.
        // With 16 slots, the ninth key gives (8 + 1) * 2 = 18 and the table grows first.
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
        }
        const std::size_t hash = ValueHash{}(entries[place].first);
        const std::size_t mask = m_slots.size() - 1;
        // Linear probing: start at the hash's low bits and step by one, wrapping to slot 0 through
        // the mask.
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.place == kEmpty) {
                slot = {hash, place};
                ++m_count;
                return true;
            }
            // The stored hashes are compared first, because comparing the keys may walk long
            // strings or nested lists.
            if (slot.hash == hash && entries[slot.place].first == entries[place].first) {
                return false;
            }
        }
    }

private:
    // The largest size_t, which no entry's index can reach.
    static constexpr std::size_t kEmpty = ~std::size_t{0};
    struct Slot {
        std::size_t hash = 0;
        // An index and not a pointer, so it stays right when the entries vector reallocates.
        std::size_t place = kEmpty;
    };

    // At least 16 slots and a power of two, so that hash & (size - 1) can pick a slot. Ten keys
    // give bit_ceil(20) = 32 slots.
    static std::size_t slotsFor(std::size_t count) { return std::bit_ceil(std::max<std::size_t>(16, 2 * count)); }

    void grow() {
        // slotsFor doubles its argument, so passing the present slot count of 16 gives 32. After
        // the swap, old holds the filled table and m_slots the new empty one.
        std::vector<Slot> old(slotsFor(m_slots.size()));
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        // The stored hashes are placed again under the wider mask. Keys need no comparing here,
        // since those in the old table already differ.
        for (const Slot& slot : old) {
            if (slot.place == kEmpty) {
                continue;
            }
            std::size_t at = slot.hash & mask;
            while (m_slots[at].place != kEmpty) {
                at = (at + 1) & mask;
            }
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// ---- messages -----------------------------------------------------------

void appendPart(std::string& out, std::string_view s) {
    out += s;
}
void appendPart(std::string& out, const char* s) {
    out += s;
}
void appendPart(std::string& out, const std::string& s) {
    out += s;
}
template <typename T>
requires std::is_integral_v<T>
void appendPart(std::string& out, T v) {
    // The unary plus promotes a std::uint8_t, such as a tag, to int, so it prints as a number.
    out += std::to_string(+v);
}

template <typename... Parts>
std::string text(const Parts&... parts) {
    std::string out;
    (appendPart(out, parts), ...);
    return out;
}

// ---- writing ------------------------------------------------------------

void writeLeb128(Bytes& out, std::uint64_t v) {
    // Seven bits at a time, lowest first; a set high bit says another byte follows. 300 becomes
    // 0xac 0x02. The loop runs once even for zero, which takes the single byte 0x00.
    do {
        std::uint8_t byte = v & 0x7f;
        v >>= 7;
        if (v != 0) {
            byte |= 0x80;
        }
        out.push_back(byte);
    } while (v != 0);
}

void writeLittleEndian(Bytes& out, std::uint64_t v) {
    // Shifting instead of copying memory gives the same byte order on any host. 258 is written as
    // 0x02 0x01 and six zero bytes.
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Writes the length in bytes, then the bytes as they are. A string must already hold valid UTF-8:
// that is not checked here, and readValue refuses anything else.
void writeRaw(Bytes& out, const void* data, std::size_t size) {
    writeLeb128(out, size);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// Appends a value's tag and payload, calling itself for the elements of lists and maps. Keep
// nesting within kMaxNesting: that is not checked here, and readValue refuses anything deeper.
void writeValue(Bytes& out, const Value& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.push_back(kNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(v ? kTrue : kFalse);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out.push_back(kInt64);
                writeLittleEndian(out, static_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                out.push_back(kFloat64);
                // The bit pattern is written and not a rounded number, so -0.0 keeps its sign.
                writeLittleEndian(out, std::bit_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back(kString);
                writeRaw(out, v.data(), v.size());
            } else if constexpr (std::is_same_v<T, ValueBytes>) {
                out.push_back(kBytes);
                writeRaw(out, v.data(), v.size());
            } else if constexpr (std::is_same_v<T, ValueList>) {
                out.push_back(kList);
                writeLeb128(out, v.size());
                for (const auto& item : v) {
                    writeValue(out, item);
                }
            } else if constexpr (std::is_same_v<T, ValueMap>) {
                out.push_back(kMap);
                writeLeb128(out, v.size());
                // Key then value, in insertion order; readMap depends on that pairing and keeps
                // the order.
                for (const auto& [key, item] : v) {
                    writeValue(out, key);
                    writeValue(out, item);
                }
            } else {
                // Stops the build if Storage gains a type without a branch above. The condition
                // depends on T so that it is evaluated only when this branch is instantiated.
                static_assert(!sizeof(T), "every alternative must be encoded");
            }
        },
        value.storage());
}

// ---- reading ------------------------------------------------------------

// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::span<const std::uint8_t> s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::uint8_t b0 = s[i];
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        // The lead byte decides how many bytes follow and, through lo and hi, the range of the
        // first of them. For 0xe0 0x80 0x80, lo is 0xa0, so the second byte is refused.
        std::size_t extra = 0;
        std::uint8_t lo = 0x80;
        std::uint8_t hi = 0xbf;
        if (b0 >= 0xc2 && b0 <= 0xdf) {
            extra = 1;
        } else if (b0 == 0xe0) {
            extra = 2;
            lo = 0xa0;  // below is an overlong three-byte form
        } else if (b0 >= 0xe1 && b0 <= 0xec) {
            extra = 2;
        } else if (b0 == 0xed) {
            extra = 2;
            hi = 0x9f;  // above are the surrogates U+D800..U+DFFF
        } else if (b0 >= 0xee && b0 <= 0xef) {
            extra = 2;
        } else if (b0 == 0xf0) {
            extra = 3;
            lo = 0x90;  // below is an overlong four-byte form
        } else if (b0 >= 0xf1 && b0 <= 0xf3) {
            extra = 3;
        } else if (b0 == 0xf4) {
            extra = 3;
            hi = 0x8f;  // above is beyond U+10FFFF
        } else {
            return false;  // stray continuation, 0xc0/0xc1 overlongs, 0xf5..0xff
        }
        // A two-byte lead standing last gives 1 <= 1 and is refused. This keeps the reads below
        // inside the span.
        if (s.size() - i <= extra) {
            return false;
        }
        if (s[i + 1] < lo || s[i + 1] > hi) {
            return false;
        }
        // Only the second byte can have a narrowed range; the later ones take the full 0x80 to
        // 0xbf.
        for (std::size_t k = 2; k <= extra; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xbf) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// A forward-only cursor over bytes it does not own, so the input must outlive it. m_pos never
// passes the end. After a failure it may stand in the middle of a value, so callers stop at the
// first error.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] bool atEnd() const { return m_pos == m_bytes.size(); }
    [[nodiscard]] std::size_t remaining() const { return m_bytes.size() - m_pos; }
    [[nodiscard]] std::size_t position() const { return m_pos; }
    // Call only when atEnd() is false; the index is not checked here.
    [[nodiscard]] std::uint8_t peek() const { return m_bytes[m_pos]; }

    std::expected<void, CodecError> expectEnd() const {
        if (!atEnd()) {
            return fail(text(remaining(), " trailing byte(s) at offset ", m_pos));
        }
        return {};
    }

    std::expected<std::uint8_t, CodecError> readByte(std::string_view what) {
        if (atEnd()) {
            return fail(text("truncated: ", what, " expected at offset ", m_pos));
        }
        return m_bytes[m_pos++];
    }

    // depth counts the lists and maps around this value. An error from an inner value is passed up
    // unchanged, so the message describes the place where reading stopped.
    std::expected<Value, CodecError> readValue(int depth = 0) {
        const std::size_t start = m_pos;
        auto tag = readByte("a value tag");
        if (!tag) {
            return std::unexpected(tag.error());
        }
        switch (*tag) {
        case kNull:
            return Value();
        case kFalse:
            return Value(false);
        case kTrue:
            return Value(true);
        case kInt64: {
            auto v = readFixed64("int64");
            if (!v) {
                return std::unexpected(v.error());
            }
            // The bits are taken as two's complement, so eight 0xff bytes read as -1.
            return Value(static_cast<std::int64_t>(*v));
        }
        case kFloat64: {
            auto v = readFixed64("float64");
            if (!v) {
                return std::unexpected(v.error());
            }
            return Value(std::bit_cast<double>(*v));
        }
        case kString: {
            auto raw = readSized("string");
            if (!raw) {
                return std::unexpected(raw.error());
            }
            if (!isValidUtf8(*raw)) {
                return fail(text("string at offset ", start, " is not valid UTF-8"));
            }
            return Value(std::string(raw->begin(), raw->end()));
        }
        case kBytes: {
            auto raw = readSized("bytes");
            if (!raw) {
                return std::unexpected(raw.error());
            }
            return Value(ValueBytes(raw->begin(), raw->end()));
        }
        case kList:
        case kMap:
            // Bounds the recursion and with it the stack. The outermost list is met at depth 0, so
            // 32 levels are read and a list met at depth 32 is refused.
            if (depth >= StandardMethodCodec::kMaxNesting) {
                return fail(text("nesting deeper than ", StandardMethodCodec::kMaxNesting, " at offset ", start));
            }
            return *tag == kList ? readList(depth + 1) : readMap(depth + 1);
        default:
            return fail(text("unknown tag ", *tag, " at offset ", start));
        }
    }

    std::expected<std::string, CodecError> readString(std::string_view what) {
        if (atEnd()) {
            return fail(text("truncated: ", what, " expected at offset ", m_pos));
        }
        // Looks at the tag without consuming it, so that a wrong type is reported under the name
        // of the expected part.
        if (peek() != kString) {
            return fail(text(what, " at offset ", m_pos, " is not a string (tag ", peek(), ")"));
        }
        auto v = readValue();
        if (!v) {
            return std::unexpected(v.error());
        }
        // The tag was kString, so a successful readValue holds a string and get cannot return
        // null.
        return *v->get<std::string>();
    }

private:
    static std::unexpected<CodecError> fail(std::string message) {
        return std::unexpected(CodecError{std::move(message)});
    }

    std::expected<std::uint64_t, CodecError> readFixed64(std::string_view what) {
        if (remaining() < 8) {
            return fail(text("truncated ", what, " at offset ", m_pos, ": 8 bytes needed, ", remaining(), " left"));
        }
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            // The cast comes before the shift because a byte promoted to int could not be shifted
            // by up to 56 bits.
            v |= static_cast<std::uint64_t>(m_bytes[m_pos + i]) << (8 * i);
        }
        m_pos += 8;
        return v;
    }

    std::expected<std::uint64_t, CodecError> readLeb128(std::string_view what) {
        const std::size_t start = m_pos;
        std::uint64_t result = 0;
        for (int i = 0; i < kMaxLeb128Bytes; ++i) {
            if (atEnd()) {
                return fail(text("truncated ", what, " at offset ", start));
            }
            const std::uint8_t byte = m_bytes[m_pos++];
            // Nine bytes carry 63 bits, so the tenth may add only bit 63: it must be 0 or 1, with
            // no further byte after it.
            if (i == kMaxLeb128Bytes - 1) {
                if (byte & 0x80) {
                    return fail(text(what, " at offset ", start, " is longer than ", kMaxLeb128Bytes, " bytes"));
                }
                if (byte > 1) {
                    return fail(text(what, " at offset ", start, " overflows 64 bits"));
                }
            }
            // The bytes 0xac 0x02 give 0x2c + (2 << 7) = 300.
            result |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
            if ((byte & 0x80) == 0) {
                return result;
            }
        }
        return fail(text(what, " at offset ", start, " is longer than ", kMaxLeb128Bytes, " bytes"));
    }

    // A length, checked against what is left before anything is taken or allocated.
    std::expected<std::span<const std::uint8_t>, CodecError> readSized(std::string_view what) {
        auto len = readLeb128(text(what, " length"));
        if (!len) {
            return std::unexpected(len.error());
        }
        // Compared before the cast to size_t, so a huge length cannot shrink to a small one where
        // size_t is narrower than 64 bits.
        if (*len > remaining()) {
            return fail(text(what, " length ", *len, " exceeds the ", remaining(), " byte(s) left at offset ", m_pos));
        }
        // A view into the input; readValue copies it into the Value.
        auto out = m_bytes.subspan(m_pos, static_cast<std::size_t>(*len));
        m_pos += out.size();
        return out;
    }

    // Every element takes at least one byte (two for a map entry), so a count
    // larger than that is refused before any allocation.
    std::expected<std::size_t, CodecError> readCount(std::string_view what, std::size_t bytesPerItem) {
        auto count = readLeb128(text(what, " count"));
        if (!count) {
            return std::unexpected(count.error());
        }
        // Dividing what is left avoids the overflow that multiplying the count could cause. With 7
        // bytes left, a map may claim at most 7 / 2 = 3 entries.
        if (*count > remaining() / bytesPerItem) {
            return fail(text(what, " count ", *count, " exceeds the ", remaining(), " byte(s) left at offset ", m_pos));
        }
        return static_cast<std::size_t>(*count);
    }

    std::expected<Value, CodecError> readList(int depth) {
        auto count = readCount("list", 1);
        if (!count) {
            return std::unexpected(count.error());
        }
        ValueList list;
        list.reserve(reservation(*count));
        for (std::size_t i = 0; i < *count; ++i) {
            // readValue already raised depth for this list, so it is passed on as it is.
            auto item = readValue(depth);
            if (!item) {
                return std::unexpected(item.error());
            }
            list.push_back(std::move(*item));
        }
        return Value(std::move(list));
    }

    std::expected<Value, CodecError> readMap(int depth) {
        auto count = readCount("map", 2);
        if (!count) {
            return std::unexpected(count.error());
        }
        // Collected in a plain vector because ValueMap::set would search linearly and replace the
        // earlier value, where a repeated key has to be refused.
        std::vector<ValueMap::Entry> entries;
        entries.reserve(reservation(*count));
        // Starts from the same capped count as the entries and grows when more keys come.
        KeyIndex keys(reservation(*count));
        for (std::size_t i = 0; i < *count; ++i) {
            // Kept for the duplicate error, since m_pos is past the whole pair by then.
            const std::size_t keyOffset = m_pos;
            auto key = readValue(depth);
            if (!key) {
                return std::unexpected(key.error());
            }
            auto item = readValue(depth);
            if (!item) {
                return std::unexpected(item.error());
            }
            // Stored before the duplicate check because KeyIndex finds keys by their place in
            // entries. On a duplicate, the vector is discarded with the error.
            entries.emplace_back(std::move(*key), std::move(*item));
            // Keeping either one would be a guess at what the sender meant.
            if (!keys.insert(entries, entries.size() - 1)) {
                return fail(text("duplicate map key at offset ", keyOffset));
            }
        }
        // Each key was found to be new above, which fromDistinctEntries relies on.
        return Value(ValueMap::fromDistinctEntries(std::move(entries)));
    }

    // Room reserved for a list or map before its elements are read. The count is only a
    // claim (each element is at least a byte), so 32 nested lists each claiming the rest
    // of the message would reserve gigabytes; beyond the cap, room grows with what is read.
    static std::size_t reservation(std::size_t count) { return std::min(count, kMaxReservedElements); }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

}  // namespace

Bytes StandardMethodCodec::encodeValue(const Value& value) {
    Bytes out;
    writeValue(out, value);
    return out;
}

std::expected<Value, CodecError> StandardMethodCodec::decodeValue(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    auto value = reader.readValue();
    if (!value) {
        return value;
    }
    // A message must be exactly one value. The bytes 0x00 0x00 read as null, then fail with one
    // trailing byte at offset 1.
    if (auto end = reader.expectEnd(); !end) {
        return std::unexpected(end.error());
    }
    return value;
}

Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    Bytes out;
    // Written as a tagged string value, which is the form readString expects.
    writeValue(out, Value(call.method));
    writeValue(out, call.arguments);
    return out;
}

std::expected<MethodCall, CodecError> StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    auto name = reader.readString("method name");
    if (!name) {
        return std::unexpected(name.error());
    }
    // Checked ahead of readValue so that the error can name the method. A call without arguments
    // still carries a null value, one byte long.
    if (reader.atEnd()) {
        return std::unexpected(CodecError{text("truncated: argument of \"", *name, "\" missing")});
    }
    auto arguments = reader.readValue();
    if (!arguments) {
        return std::unexpected(arguments.error());
    }
    if (auto end = reader.expectEnd(); !end) {
        return std::unexpected(end.error());
    }
    return MethodCall{std::move(*name), std::move(*arguments)};
}

Bytes StandardMethodCodec::encodeSuccessEnvelope(const Value& value) {
    // The braces make a vector of one byte holding the mark; parentheses would take it as a size
    // and give 83 zero bytes.
    Bytes out{kSuccessEnvelope};
    writeValue(out, value);
    return out;
}

Bytes StandardMethodCodec::encodeErrorEnvelope(const std::string& code, const std::string& message,
                                               const Value& details) {
    Bytes out{kErrorEnvelope};
    // decodeEnvelope reads code, message and details in this same order.
    writeValue(out, Value(code));
    writeValue(out, Value(message));
    writeValue(out, details);
    return out;
}

std::expected<MethodReply, CodecError> StandardMethodCodec::decodeEnvelope(std::span<const std::uint8_t> bytes) {
    MethodReply reply;
    // Handled before the Reader is made, so the readByte below has a byte to read and its result
    // can be dereferenced unchecked.
    if (bytes.empty()) {
        reply.kind = MethodReply::Kind::NotImplemented;
        return reply;
    }
    Reader reader(bytes);
    const std::uint8_t tag = *reader.readByte("an envelope tag");
    if (tag == kSuccessEnvelope) {
        reply.kind = MethodReply::Kind::Success;
        auto value = reader.readValue();
        if (!value) {
            return std::unexpected(value.error());
        }
        reply.value = std::move(*value);
    } else if (tag == kErrorEnvelope) {
        reply.kind = MethodReply::Kind::Error;
        auto code = reader.readString("error code");
        if (!code) {
            return std::unexpected(code.error());
        }
        auto message = reader.readString("error message");
        if (!message) {
            return std::unexpected(message.error());
        }
        // The details must be present even when there are none to tell: encodeErrorEnvelope then
        // writes a null value.
        auto details = reader.readValue();
        if (!details) {
            return std::unexpected(details.error());
        }
        reply.code = std::move(*code);
        reply.message = std::move(*message);
        reply.value = std::move(*details);
    } else {
        return std::unexpected(CodecError{text("unknown envelope tag ", tag)});
    }
    // Covers both kinds, so bytes after a success value or after the error details refuse the
    // whole reply.
    if (auto end = reader.expectEnd(); !end) {
        return std::unexpected(end.error());
    }
    return reply;
}

}  // namespace kds::engine
