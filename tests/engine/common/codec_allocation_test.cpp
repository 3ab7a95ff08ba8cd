// How much the codec asks of the allocator for hostile input. A program of its own: it
// replaces the global operator new to see the largest single request.

#include "kds/engine/standard_method_codec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largestRequest{0};

void* allocate(std::size_t size) {
    if (g_watching.load(std::memory_order_relaxed)) {
        std::size_t seen = g_largestRequest.load(std::memory_order_relaxed);
        while (size > seen && !g_largestRequest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace kds::engine {
namespace {

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes leb128(std::size_t v) {
    Bytes out;
    do {
        out.push_back(static_cast<std::uint8_t>((v & 0x7f) | (v > 0x7f ? 0x80 : 0)));
        v >>= 7;
    } while (v != 0);
    return out;
}

// 32 nested lists around one megabyte of bytes, each list claiming as many elements as
// there are bytes after its count. Every list ends short of its claim, so the message is
// refused; and no list reserves room for the elements it only claims.
TEST(CodecAllocation, ListsReserveLittleForCountsTheyOnlyClaim) {
    constexpr std::size_t kPayload = std::size_t{1} << 20;
    Bytes message = Bytes{6} + leb128(kPayload);
    message.resize(message.size() + kPayload, 0x2a);
    for (int level = 0; level < StandardMethodCodec::kMaxNesting; ++level) {
        message = Bytes{7} + leb128(message.size()) + message;
    }

    g_largestRequest = 0;
    g_watching = true;
    const auto decoded = StandardMethodCodec::decodeValue(message);
    g_watching = false;

    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().message.find("truncated"), std::string::npos) << decoded.error().message;
    // The bytes value itself is the one large allocation.
    EXPECT_LT(g_largestRequest.load(), 2 * kPayload);
}

}  // namespace
}  // namespace kds::engine
