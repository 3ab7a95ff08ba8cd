#include "core/theme/app_theme.h"

#include "core/theme/app_color.h"

#include <gtest/gtest.h>

#include <limits>

namespace kds {
namespace {

TEST(AppThemeScaleSize, ScalesByWidthAndClampedTextScale) {
    struct Case {
        qreal width;
        std::optional<qreal> textScale;
        qreal size;
        qreal expected;
    };
    const Case cases[] = {
        {1800, std::nullopt, 10, 20},
        {900, std::nullopt, 10, 10},
        {450, std::nullopt, 10, 5},
        {1920, std::nullopt, 17, 17 * 1920.0 / 900},
        {900, 1.0, 10, 10},
        {900, 1.05, 10, 10.5},
        {900, 1.1, 10, 11},
        // Beyond the bounds the factor is held at 1.1 and at 1.0.
        {900, 1.5, 10, 11},
        {900, 0.8, 10, 10},
        {1800, 1.5, 10, 22},
        {900, std::numeric_limits<qreal>::quiet_NaN(), 10, 10},
        {900, std::numeric_limits<qreal>::infinity(), 10, 10},
        {1800, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        const ViewMetrics metrics{.width = c.width, .textScaleFactor = c.textScale};
        EXPECT_DOUBLE_EQ(AppTheme::scaleSize(metrics, c.size), c.expected)
            << "width " << c.width << ", text scale " << c.textScale.value_or(-1) << ", size " << c.size;
    }
}

TEST(AppThemeScaleSize, ClampedKeepsTheScaledSizeWithinTheBounds) {
    struct Case {
        qreal width;
        qreal size;
        SizeBounds bounds;
        qreal expected;
    };
    const Case cases[] = {
        {900, 16, {.max = 20, .min = 14}, 16},
        {450, 16, {.max = 20, .min = 14}, 14},
        {1800, 16, {.max = 20, .min = 14}, 20},
        {900, 20, {.max = 20, .min = 14}, 20},
        // Crossed bounds: the lower one wins rather than anything undefined.
        {900, 10, {.max = 5, .min = 8}, 8},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(AppTheme::scaleSizeClamped({.width = c.width}, c.size, c.bounds), c.expected)
            << "width " << c.width << ", size " << c.size;
    }
}

TEST(AppThemeScaleSize, AppBarIconsStayBetween16And26) {
    EXPECT_DOUBLE_EQ(AppTheme::appBarIconSize({.width = 450}), 16);
    EXPECT_DOUBLE_EQ(AppTheme::appBarIconSize({.width = 900}), 20);
    EXPECT_DOUBLE_EQ(AppTheme::appBarIconSize({.width = 1080}), 24);
    EXPECT_DOUBLE_EQ(AppTheme::appBarIconSize({.width = 1800}), 26);
    EXPECT_DOUBLE_EQ(AppTheme::appBarIconSize({.width = 1080, .textScaleFactor = 1.1}), 26);
}

TEST(AppThemeAppTheme, TextStylesAreScaledInterInBlack) {
    struct Case {
        const char* name;
        TextStyle TextTheme::*style;
        qreal baseSize;
        int weight;
    };
    const Case cases[] = {
        {"labelSmall", &TextTheme::labelSmall, 8, 400},  {"labelMedium", &TextTheme::labelMedium, 10, 400},
        {"labelLarge", &TextTheme::labelLarge, 12, 400}, {"bodySmall", &TextTheme::bodySmall, 14, 400},
        {"bodyMedium", &TextTheme::bodyMedium, 17, 400}, {"bodyLarge", &TextTheme::bodyLarge, 32, 400},
        {"titleSmall", &TextTheme::titleSmall, 36, 700}, {"titleMedium", &TextTheme::titleMedium, 50, 700},
    };
    const ViewMetrics metrics{.width = 1800, .textScaleFactor = 1.05};
    const ThemeData theme = AppTheme::appTheme(metrics);
    for (const Case& c : cases) {
        const TextStyle& style = theme.textTheme.*c.style;
        EXPECT_EQ(style.fontFamily, QStringLiteral("Inter")) << c.name;
        ASSERT_TRUE(style.fontSize.has_value()) << c.name;
        EXPECT_DOUBLE_EQ(*style.fontSize, c.baseSize * 2 * 1.05) << c.name;
        EXPECT_EQ(style.fontWeight, c.weight) << c.name;
        EXPECT_EQ(style.color, AppColor::blackTextColor()) << c.name;
    }
}

TEST(AppThemeAppTheme, ReplacesAppBarBackgroundAndInputLabels) {
    const ThemeData theme = AppTheme::appTheme({.width = 1800});
    EXPECT_EQ(theme.brightness, ThemeBrightness::dark);
    EXPECT_EQ(theme.screenBackgroundColor, AppColor::darkGreyColor());
    EXPECT_EQ(theme.appBar.backgroundColor, AppColor::whiteTextColor());
    // The title keeps its size whatever the screen.
    EXPECT_EQ(theme.appBar.titleTextStyle,
              (TextStyle{.fontFamily = QStringLiteral("Inter"), .fontSize = 24, .color = AppColor::whiteTextColor()}));
    EXPECT_EQ(theme.inputField, (InputFieldTheme{.labelColor = AppColor::blackTextColor(),
                                                 .labelFloatsWhenActive = true,
                                                 .floatingLabelAlignment = Qt::AlignLeading,
                                                 .dense = false,
                                                 .collapsed = false,
                                                 .filled = false,
                                                 .alignLabelWithHint = false}));
}

TEST(AppThemeAppTheme, FollowsTheMetricsItIsBuiltFor) {
    EXPECT_EQ(AppTheme::appTheme({.width = 900}), AppTheme::appTheme({.width = 900, .textScaleFactor = 0.5}));
    EXPECT_NE(AppTheme::appTheme({.width = 900}), AppTheme::appTheme({.width = 1200}));
}

}  // namespace
}  // namespace kds
