#pragma once

#include "core/theme/text_style.h"

#include <QColor>

#include <optional>

namespace kds {

// What the scaling rule needs to know about the view a size is for.
struct ViewMetrics {
    // The view's width in logical pixels (the screen's, since the display runs full screen).
    qreal width = 900;
    // The ambient text scale of the view; none when the platform gives none. Beneath the
    // ticket text scale this is the product of both.
    std::optional<qreal> textScaleFactor{};

    bool operator==(const ViewMetrics&) const = default;
};

// The bounds of AppTheme::scaleSizeClamped, named so call sites read
// scaleSizeClamped(m, 20, {.max = 26, .min = 16}).
struct SizeBounds {
    qreal max = 0;
    qreal min = 0;
};

enum class ThemeBrightness { light, dark };

// The theme's text styles, each in Inter, black, with its size already scaled.
struct TextTheme {
    TextStyle labelSmall{};
    TextStyle labelMedium{};
    TextStyle labelLarge{};
    TextStyle bodySmall{};
    TextStyle bodyMedium{};
    TextStyle bodyLarge{};
    TextStyle titleSmall{};
    TextStyle titleMedium{};

    bool operator==(const TextTheme&) const = default;
};

struct AppBarTheme {
    QColor backgroundColor{};
    TextStyle titleTextStyle{};

    bool operator==(const AppBarTheme&) const = default;
};

// How text fields present their label.
struct InputFieldTheme {
    QColor labelColor{};
    // The label floats above the field while it has focus or content, and rests inside
    // it otherwise.
    bool labelFloatsWhenActive = true;
    // The floating label sits at the start of the field.
    Qt::Alignment floatingLabelAlignment = Qt::AlignLeading;
    bool dense = false;
    bool collapsed = false;
    bool filled = false;
    bool alignLabelWithHint = false;

    bool operator==(const InputFieldTheme&) const = default;
};

// The application theme. Whatever it does not set follows the style's dark palette.
struct ThemeData {
    ThemeBrightness brightness = ThemeBrightness::dark;
    AppBarTheme appBar{};
    QColor screenBackgroundColor{};
    TextTheme textTheme{};
    InputFieldTheme inputField{};

    bool operator==(const ThemeData&) const = default;
};

// The scaling rule and the application theme. Every size in the views is given for a
// screen 900 logical pixels wide; these functions turn it into the size for the real view.
// The QML face of the same rule is AppThemeQml.
class AppTheme final {
public:
    AppTheme() = delete;

    static constexpr qreal designWidth = 900;
    static constexpr qreal minTextFactor = 1.0;
    static constexpr qreal maxTextFactor = 1.1;

    // The ambient text scale kept within 1.0 and 1.1; 1.0 when there is none (or it is
    // not a number).
    [[nodiscard]] static qreal textFactor(const ViewMetrics& metrics);
    // size × width / 900 × the text factor.
    [[nodiscard]] static qreal scaleSize(const ViewMetrics& metrics, qreal size);
    // scaleSize, then raised to the lower bound and lowered to the upper bound. Should the
    // bounds cross, the lower one wins.
    [[nodiscard]] static qreal scaleSizeClamped(const ViewMetrics& metrics, qreal size, SizeBounds bounds);
    // The top bar's icons: 20 scaled, within 16 and 26.
    [[nodiscard]] static qreal appBarIconSize(const ViewMetrics& metrics);
    // The least side of what a finger taps on the kitchen's touch screen, wet or gloved.
    static constexpr qreal touchTarget = 44;
    // The theme for a view of these metrics; the root view builds it anew on each build.
    [[nodiscard]] static ThemeData appTheme(const ViewMetrics& metrics);
};

}  // namespace kds
