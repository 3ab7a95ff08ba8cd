// Draws the program's icon and writes it as a Windows .ico with nine sizes from
// 16 to 256 pixels, each a 32-bit image with alpha: a rounded teal tile with a
// white order ticket on it, an amber band at the ticket's top and three lines of
// items. Shapes are sampled 4 by 4 per pixel so the small sizes stay smooth.
//
// Usage: kds_icon_generator OUTPUT.ico

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr std::array<int, 9> kSizes{16, 20, 24, 32, 40, 48, 64, 128, 256};

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
};

constexpr Colour kTile{0.09, 0.42, 0.40, 1.0};
constexpr Colour kTicket{0.98, 0.98, 0.96, 1.0};
constexpr Colour kBand{0.96, 0.62, 0.13, 1.0};
constexpr Colour kLine{0.20, 0.24, 0.26, 1.0};

// Whether (x, y), in units of the icon's side (0..1), lies in a rectangle with
// rounded corners of radius r.
bool inRoundedRect(double x, double y, double left, double top, double right, double bottom, double r) {
    if (x < left || x > right || y < top || y > bottom) {
        return false;
    }
    const double cx = std::clamp(x, left + r, right - r);
    const double cy = std::clamp(y, top + r, bottom - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The colour of the picture at one point, over a transparent background.
Colour sample(double x, double y) {
    Colour out;
    if (inRoundedRect(x, y, 0.02, 0.02, 0.98, 0.98, 0.2)) {
        out = kTile;
    }
    if (inRoundedRect(x, y, 0.24, 0.14, 0.76, 0.86, 0.06)) {
        out = kTicket;
        if (y < 0.30) {
            out = kBand;
        }
        const std::array<double, 3> lineTops{0.42, 0.55, 0.68};
        const std::array<double, 3> lineEnds{0.66, 0.60, 0.54};
        for (std::size_t i = 0; i < lineTops.size(); ++i) {
            if (inRoundedRect(x, y, 0.33, lineTops[i], lineEnds[i], lineTops[i] + 0.06, 0.03)) {
                out = kLine;
            }
        }
    }
    return out;
}

// BGRA rows, top row first.
std::vector<std::uint8_t> render(int size) {
    constexpr int kSamples = 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Colour sum;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSamples) / size;
                    const double y = (py + (sy + 0.5) / kSamples) / size;
                    const Colour c = sample(x, y);
                    // Premultiplied while averaging, so edges do not darken.
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            constexpr double kCount = kSamples * kSamples;
            const double alpha = sum.a / kCount;
            const auto channel = [&](double premultiplied) {
                const double straight = alpha > 0 ? premultiplied / kCount / alpha : 0.0;
                return static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0, 1.0) * 255));
            };
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            p[0] = channel(sum.b);
            p[1] = channel(sum.g);
            p[2] = channel(sum.r);
            p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    return pixels;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One icon image: a bitmap header whose height counts the colour rows and the
// mask rows, the colour rows bottom-up, then the 1-bit mask (1 = transparent).
std::vector<std::uint8_t> iconImage(int size) {
    const std::vector<std::uint8_t> pixels = render(size);
    const std::uint32_t maskStride = static_cast<std::uint32_t>((size + 31) / 32 * 4);
    const std::uint32_t colourBytes = static_cast<std::uint32_t>(size) * size * 4;
    const std::uint32_t maskBytes = maskStride * static_cast<std::uint32_t>(size);

    std::vector<std::uint8_t> out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size * 2));
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, 0);   // uncompressed
    put32(out, colourBytes + maskBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int row = size - 1; row >= 0; --row) {
        const auto* begin = &pixels[static_cast<std::size_t>(row) * size * 4];
        out.insert(out.end(), begin, begin + static_cast<std::ptrdiff_t>(size) * 4);
    }
    for (int row = size - 1; row >= 0; --row) {
        std::vector<std::uint8_t> mask(maskStride, 0);
        for (int x = 0; x < size; ++x) {
            if (pixels[(static_cast<std::size_t>(row) * size + x) * 4 + 3] == 0) {
                mask[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kds_icon_generator OUTPUT.ico\n");
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> images;
    for (const int size : kSizes) {
        images.push_back(iconImage(size));
    }

    std::vector<std::uint8_t> file;
    put16(file, 0);  // reserved
    put16(file, 1);  // an icon, not a cursor
    put16(file, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        // 256 is written as 0: the field is one byte.
        file.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
        file.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
        file.push_back(0);  // no palette
        file.push_back(0);
        put16(file, 1);
        put16(file, 32);
        put32(file, static_cast<std::uint32_t>(images[i].size()));
        put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        file.insert(file.end(), image.begin(), image.end());
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kds_icon_generator: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
