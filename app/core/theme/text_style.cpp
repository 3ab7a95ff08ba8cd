/*
 * Converts optional text attributes into a QFont and derives the highlighted menu style.
 * Attributes left unset are not touched on the font, so Qt's defaults apply to them.
 */
#include "core/theme/text_style.h"

#include "core/theme/font_loader.h"

#include <algorithm>

namespace kds {

QFont TextStyle::toFont() const {
    QFont font;
    if (fontFamily) {
        font.setFamily(*fontFamily);
    }
    if (fontSize) {
        // Qt rejects pixel sizes of zero or less; a size of 0.4 rounds to 0 and is raised to 1.
        font.setPixelSize(std::max(1, qRound(*fontSize)));
    }
    if (fontWeight) {
        // Qt accepts weights from 1 to 1000.
        font.setWeight(QFont::Weight(std::clamp(*fontWeight, 1, 1000)));
    }
    if (italic) {
        font.setItalic(*italic);
    }
    if (letterSpacing) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    }
    return font;
}

TextStyle MenuHighlightTextStyle::menuHighlighted(const TextStyle& style, bool highlighted) {
    if (!highlighted) {
        return style;
    }
    constexpr qreal sizeWhenUnset = 14;
    constexpr qreal growth = 3;
    TextStyle result = style;
    result.fontFamily.emplace(FontLoader::interFamily.toString());
    result.fontWeight = 900;
    // 17 becomes 20, and an unset size becomes 17. Highlighting an already highlighted style grows
    // it again, so pass the plain style.
    result.fontSize = style.fontSize.value_or(sizeWhenUnset) + growth;
    return result;
}

}  // namespace kds
