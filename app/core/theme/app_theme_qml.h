#pragma once

#include "core/theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <QObject>

class QQmlEngine;
class QWindow;

namespace kds {

// The theme of one QML engine: the AppThemeState singleton of the Kds.Theme module, one per
// engine (see registerThemeTypes), which QML reads through the AppTheme singleton
// (AppTheme.qml). It holds the metrics of the view it serves, the width of the window it
// follows and the ambient text scale, and derives the scaled text styles and sizes from
// them with AppTheme.
//
// The scaling rule is AppTheme.scaleSize(x) and AppTheme.scaleSizeClamped(x, max, min) in
// QML, with an optional last argument, the ambient text scale of the caller's subtree (the
// ticket views pass theirs); without it the theme's textScaleFactor applies. They are QML
// functions that read viewWidth and textScaleFactor before they call scaleSizeAt() and
// scaleSizeClampedAt() here, so a binding that calls them is re-evaluated when the window is
// resized: a binding does not depend on what a C++ method reads.
class AppThemeQml final : public QObject {
    Q_OBJECT
    // The width of the view in logical pixels.
    Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY metricsChanged)
    // The ambient text scale; 1.0 because the platform gives none.
    Q_PROPERTY(qreal textScaleFactor READ textScaleFactor WRITE setTextScaleFactor NOTIFY metricsChanged)
    Q_PROPERTY(qreal appBarIconSize READ appBarIconSize NOTIFY metricsChanged)
    // AppTheme::touchTarget.
    Q_PROPERTY(qreal touchTarget READ touchTarget CONSTANT)
    // The text styles, scaled, in Inter; their colour is textColor.
    Q_PROPERTY(QFont labelSmall READ labelSmall NOTIFY metricsChanged)
    Q_PROPERTY(QFont labelMedium READ labelMedium NOTIFY metricsChanged)
    Q_PROPERTY(QFont labelLarge READ labelLarge NOTIFY metricsChanged)
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY metricsChanged)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium NOTIFY metricsChanged)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY metricsChanged)
    Q_PROPERTY(QFont titleSmall READ titleSmall NOTIFY metricsChanged)
    Q_PROPERTY(QFont titleMedium READ titleMedium NOTIFY metricsChanged)
    Q_PROPERTY(QColor textColor READ textColor CONSTANT)
    Q_PROPERTY(QColor screenBackgroundColor READ screenBackgroundColor CONSTANT)
    Q_PROPERTY(QColor appBarColor READ appBarColor CONSTANT)
    Q_PROPERTY(QFont appBarTitleFont READ appBarTitleFont CONSTANT)
    Q_PROPERTY(QColor appBarTitleColor READ appBarTitleColor CONSTANT)
    Q_PROPERTY(QColor inputLabelColor READ inputLabelColor CONSTANT)
    // Whatever the theme does not set follows the style's dark palette.
    Q_PROPERTY(bool dark READ dark CONSTANT)

public:
    explicit AppThemeQml(QObject* parent = nullptr);

    // The engine's singleton, created on first use; null before registerThemeTypes().
    [[nodiscard]] static AppThemeQml* forEngine(QQmlEngine* engine);

    // Keeps viewWidth equal to the window's width from now on (null stops following).
    void followWindow(QWindow* window);

    [[nodiscard]] qreal viewWidth() const { return m_metrics.width; }
    // A width that is negative or not a number is ignored.
    void setViewWidth(qreal width);
    [[nodiscard]] qreal textScaleFactor() const { return m_metrics.textScaleFactor.value_or(1.0); }
    void setTextScaleFactor(qreal factor);
    [[nodiscard]] const ViewMetrics& metrics() const { return m_metrics; }

    // The scaling rule with the view's metrics given; what the QML functions call.
    Q_INVOKABLE [[nodiscard]] qreal scaleSizeAt(qreal width, qreal textScale, qreal size) const;
    Q_INVOKABLE [[nodiscard]] qreal scaleSizeClampedAt(qreal width, qreal textScale, qreal size, qreal max,
                                                       qreal min) const;
    // MenuHighlightTextStyle::menuHighlighted for a QML font: a font without a pixel size
    // counts as 14 pixels.
    Q_INVOKABLE [[nodiscard]] QFont menuHighlighted(const QFont& font, bool highlighted) const;

    [[nodiscard]] qreal appBarIconSize() const;
    [[nodiscard]] static qreal touchTarget() { return AppTheme::touchTarget; }
    [[nodiscard]] QFont labelSmall() const { return m_theme.textTheme.labelSmall.toFont(); }
    [[nodiscard]] QFont labelMedium() const { return m_theme.textTheme.labelMedium.toFont(); }
    [[nodiscard]] QFont labelLarge() const { return m_theme.textTheme.labelLarge.toFont(); }
    [[nodiscard]] QFont bodySmall() const { return m_theme.textTheme.bodySmall.toFont(); }
    [[nodiscard]] QFont bodyMedium() const { return m_theme.textTheme.bodyMedium.toFont(); }
    [[nodiscard]] QFont bodyLarge() const { return m_theme.textTheme.bodyLarge.toFont(); }
    [[nodiscard]] QFont titleSmall() const { return m_theme.textTheme.titleSmall.toFont(); }
    [[nodiscard]] QFont titleMedium() const { return m_theme.textTheme.titleMedium.toFont(); }
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor screenBackgroundColor() const { return m_theme.screenBackgroundColor; }
    [[nodiscard]] QColor appBarColor() const { return m_theme.appBar.backgroundColor; }
    [[nodiscard]] QFont appBarTitleFont() const { return m_theme.appBar.titleTextStyle.toFont(); }
    [[nodiscard]] QColor appBarTitleColor() const;
    [[nodiscard]] QColor inputLabelColor() const { return m_theme.inputField.labelColor; }
    [[nodiscard]] bool dark() const { return m_theme.brightness == ThemeBrightness::dark; }

Q_SIGNALS:
    void metricsChanged();

private:
    void setMetrics(const ViewMetrics& metrics);

    ViewMetrics m_metrics;
    ThemeData m_theme;
    QMetaObject::Connection m_windowWidth;
};

}  // namespace kds
