// The icon the build draws: one group of nine 32-bit images from 16 to 256 pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Little-endian: the bytes 0x28 0x00 give 40. Using at() makes a truncated file throw instead of
// reading past the end.
std::uint32_t read16(const std::vector<std::uint8_t>& data, std::size_t at) {
    return data.at(at) | data.at(at + 1) << 8;
}

std::uint32_t read32(const std::vector<std::uint8_t>& data, std::size_t at) {
    return read16(data, at) | read16(data, at + 2) << 16;
}

TEST(AppIconTest, HasNineThirtyTwoBitSizesFrom16To256) {
    std::ifstream file(KDS_APP_ICON_FILE, std::ios::binary);
    ASSERT_TRUE(file) << KDS_APP_ICON_FILE;
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GE(data.size(), 6u);
    EXPECT_EQ(read16(data, 0), 0u);
    EXPECT_EQ(read16(data, 2), 1u) << "an icon";
    ASSERT_EQ(read16(data, 4), 9u);

    std::vector<std::uint32_t> sizes;
    // The first image must start right after the 6-byte header and nine 16-byte entries, at 150;
    // each pass then moves this on by one image.
    std::size_t end = 6 + 16 * 9;
    for (std::size_t i = 0; i < 9; ++i) {
        const std::size_t entry = 6 + 16 * i;
        // The size field is a single byte, so 256 does not fit and is stored as 0.
        const std::uint32_t size = data[entry] == 0 ? 256 : data[entry];
        sizes.push_back(size);
        EXPECT_EQ(data[entry + 1], data[entry]) << "square";
        EXPECT_EQ(read16(data, entry + 6), 32u) << size;
        const std::uint32_t bytes = read32(data, entry + 8);
        const std::uint32_t offset = read32(data, entry + 12);
        EXPECT_EQ(offset, end) << "images follow each other";
        ASSERT_LE(std::size_t{offset} + bytes, data.size());
        // The image: a 40-byte header, colour rows, then a 1-bit mask.
        EXPECT_EQ(read32(data, offset), 40u);
        EXPECT_EQ(read32(data, offset + 4), size);
        // The header's height counts the colour rows and the mask rows together.
        EXPECT_EQ(read32(data, offset + 8), size * 2);
        EXPECT_EQ(read16(data, offset + 14), 32u);
        // Mask rows are padded to 4 bytes. For size 48 that is (48 + 31) / 32 = 2 words, so 8
        // bytes a row, and 40 + 9216 + 384 = 9640 in all.
        EXPECT_EQ(bytes, 40 + size * size * 4 + (size + 31) / 32 * 4 * size);
        end = offset + bytes;
    }
    EXPECT_EQ(end, data.size());
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
}

}  // namespace
