#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace kds {

// How a run of text looks. Every property is optional: an absent one is inherited from
// what surrounds the text (the application font, the view's colour). Sizes are in logical
// pixels, already scaled by whoever built the style.
struct TextStyle {
    std::optional<QString> fontFamily{};
    std::optional<qreal> fontSize{};
    // 100 (thin) to 900 (black), as in CSS.
    std::optional<int> fontWeight{};
    std::optional<QColor> color{};
    std::optional<bool> italic{};
    std::optional<qreal> letterSpacing{};
    // Line height as a multiple of the font size.
    std::optional<qreal> height{};

    // The style as a font for QML, on top of the application font. Qt Quick draws fonts at
    // whole pixel sizes, so the size is rounded (and kept at least 1). Colour and line
    // height are not part of a font: views take them from the style themselves.
    [[nodiscard]] QFont toFont() const;

    bool operator==(const TextStyle&) const = default;
};

// The look of a menu item that the kitchen must not miss.
struct MenuHighlightTextStyle {
    MenuHighlightTextStyle() = delete;

    // Not highlighted: the style unchanged. Highlighted: the style in Inter at weight 900,
    // its size 3 larger (a style without a size counts as 14, so it becomes 17); every
    // other property kept.
    [[nodiscard]] static TextStyle menuHighlighted(const TextStyle& style, bool highlighted);
};

}  // namespace kds
