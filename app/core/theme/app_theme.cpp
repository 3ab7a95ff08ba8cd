/*
 * Turns sizes given for the design width into sizes for a real view, and assembles the whole theme
 * from them. Everything rests on scaleSize(), which combines the width ratio with the limited text
 * factor; the clamped variant and themeStyle() both go through it. Nothing is stored here, so the
 * same metrics give the same sizes.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_color.h"
#include "core/theme/font_loader.h"

#include <algorithm>
#include <cmath>

namespace kds {
namespace {

TextStyle themeStyle(const ViewMetrics& metrics, qreal baseSize, int weight) {
    return TextStyle{
        .fontFamily = FontLoader::interFamily.toString(),
        .fontSize = AppTheme::scaleSize(metrics, baseSize),
        .fontWeight = weight,
        .color = AppColor::blackTextColor(),
    };
}

}  // namespace

qreal AppTheme::textFactor(const ViewMetrics& metrics) {
    // A missing text scale counts as 1.0. NaN has to be caught before the clamp, since its
    // comparisons are all false and it would pass straight through into every size.
    const qreal factor = metrics.textScaleFactor.value_or(1.0);
    if (!std::isfinite(factor)) {
        return minTextFactor;
    }
    return std::clamp(factor, minTextFactor, maxTextFactor);
}

// At width 1350 with a text scale of 1.3, a size of 20 becomes 20 × 1.5 × 1.1 = 33. The width
// ratio itself has no limits.
qreal AppTheme::scaleSize(const ViewMetrics& metrics, qreal size) {
    return size * (metrics.width / designWidth) * textFactor(metrics);
}

qreal AppTheme::scaleSizeClamped(const ViewMetrics& metrics, qreal size, SizeBounds bounds) {
    // Taking the minimum first and the maximum last lets crossed bounds give the lower one;
    // std::clamp is undefined for them. With bounds 16 and 26, a scaled 30 gives 26 and a scaled
    // 10 gives 16.
    return std::max(bounds.min, std::min(bounds.max, scaleSize(metrics, size)));
}

qreal AppTheme::appBarIconSize(const ViewMetrics& metrics) {
    return scaleSizeClamped(metrics, 20, {.max = 26, .min = 16});
}

ThemeData AppTheme::appTheme(const ViewMetrics& metrics) {
    constexpr int regular = 400;
    constexpr int bold = 700;
    ThemeData theme;
    theme.brightness = ThemeBrightness::dark;
    theme.appBar = AppBarTheme{
        .backgroundColor = AppColor::whiteTextColor(),
        // The title keeps its size on every screen.
        .titleTextStyle =
            TextStyle{
                .fontFamily = FontLoader::interFamily.toString(), .fontSize = 24, .color = AppColor::whiteTextColor()},
    };
    theme.screenBackgroundColor = AppColor::darkGreyColor();
    theme.textTheme = TextTheme{
        .labelSmall = themeStyle(metrics, 8, regular),
        .labelMedium = themeStyle(metrics, 10, regular),
        .labelLarge = themeStyle(metrics, 12, regular),
        .bodySmall = themeStyle(metrics, 14, regular),
        .bodyMedium = themeStyle(metrics, 17, regular),
        .bodyLarge = themeStyle(metrics, 32, regular),
        .titleSmall = themeStyle(metrics, 36, bold),
        .titleMedium = themeStyle(metrics, 50, bold),
    };
    // Only the label colour is set; the other fields keep the defaults of InputFieldTheme.
    theme.inputField = InputFieldTheme{.labelColor = AppColor::blackTextColor()};
    return theme;
}

}  // namespace kds
