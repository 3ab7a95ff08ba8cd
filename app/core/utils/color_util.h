#pragma once

#include <QColor>
#include <QStringView>

namespace kds {

// Turns the "#RRGGBB" texts of the palette into colours.
class ColorUtil final {
public:
    ColorUtil() = delete;

    // The opaque colour of "#RRGGBB": the six characters after the first (whatever that one
    // is) read as hexadecimal red, green and blue. Anything after them is ignored.
    // Throws std::invalid_argument for a shorter text or a character that is not a
    // hexadecimal digit; the palette only passes fixed, valid texts.
    [[nodiscard]] static QColor hexToColor(QStringView hex);
};

}  // namespace kds
