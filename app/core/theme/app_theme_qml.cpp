/*
 * Keeps one set of view metrics and the theme derived from it, and tells QML when they change.
 * Width changes arrive from the followed window through setViewWidth(), text scale changes through
 * setTextScaleFactor(), and both end in setMetrics(), the one place that rebuilds the theme and
 * emits the signal. The scaling functions that take a width and text scale ignore the stored
 * metrics.
 */
#include "core/theme/app_theme_qml.h"

#include "core/theme/app_color.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace kds {
namespace {

// A starting value until a window is followed; without a screen the design width gives a ratio of
// 1.
qreal initialWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size().width() : AppTheme::designWidth;
}

}  // namespace

// The theme is built from m_metrics, so m_metrics must stay declared before m_theme in the class.
AppThemeQml::AppThemeQml(QObject* parent)
    : QObject(parent),
      m_metrics{.width = initialWidth(), .textScaleFactor = std::nullopt},
      m_theme(AppTheme::appTheme(m_metrics)) {}

AppThemeQml* AppThemeQml::forEngine(QQmlEngine* engine) {
    // Found by name, so that the class need not know where the module registers it.
    const int typeId = qmlTypeId("Kds.Theme", 1, 0, "AppThemeState");
    if (engine == nullptr || typeId < 0) {
        return nullptr;
    }
    return engine->singletonInstance<AppThemeQml*>(typeId);
}

void AppThemeQml::followWindow(QWindow* window) {
    // Drops the earlier window first, so two windows never drive the width at once. With a null
    // window the last width stays in force.
    QObject::disconnect(m_windowWidth);
    if (window == nullptr) {
        return;
    }
    m_windowWidth = connect(window, &QWindow::widthChanged, this, [this](int width) { setViewWidth(width); });
    // The signal reports later changes only, so the current width is taken over here.
    setViewWidth(window->width());
}

void AppThemeQml::setViewWidth(qreal width) {
    if (!std::isfinite(width) || width < 0) {
        return;
    }
    ViewMetrics next = m_metrics;
    next.width = width;
    setMetrics(next);
}

void AppThemeQml::setTextScaleFactor(qreal factor) {
    ViewMetrics next = m_metrics;
    next.textScaleFactor = factor;
    setMetrics(next);
}

void AppThemeQml::setMetrics(const ViewMetrics& metrics) {
    if (metrics == m_metrics) {
        return;
    }
    m_metrics = metrics;
    // The theme is rebuilt before the signal, because bindings read the new fonts as soon as it is
    // emitted.
    m_theme = AppTheme::appTheme(m_metrics);
    Q_EMIT metricsChanged();
}

qreal AppThemeQml::scaleSizeAt(qreal width, qreal textScale, qreal size) const {
    return AppTheme::scaleSize({.width = width, .textScaleFactor = textScale}, size);
}

qreal AppThemeQml::scaleSizeClampedAt(qreal width, qreal textScale, qreal size, qreal max, qreal min) const {
    return AppTheme::scaleSizeClamped({.width = width, .textScaleFactor = textScale}, size, {.max = max, .min = min});
}

QFont AppThemeQml::menuHighlighted(const QFont& font, bool highlighted) const {
    if (!highlighted) {
        return font;
    }
    TextStyle style;
    // pixelSize() is -1 for a font sized in points; the size then stays unset and the helper
    // starts from 14, giving 17.
    if (font.pixelSize() > 0) {
        style.fontSize = font.pixelSize();
    }
    style = MenuHighlightTextStyle::menuHighlighted(style, true);
    QFont result = font;
    // The dereferences rely on the highlighted branch of the helper, which sets family, weight and
    // size.
    result.setFamilies({*style.fontFamily});
    result.setWeight(QFont::Weight(*style.fontWeight));
    result.setPixelSize(qRound(*style.fontSize));
    return result;
}

qreal AppThemeQml::appBarIconSize() const {
    return AppTheme::appBarIconSize(m_metrics);
}

QColor AppThemeQml::textColor() const {
    // bodyMedium can stand for all the text styles because themeStyle() gives them the same
    // colour.
    return m_theme.textTheme.bodyMedium.color.value_or(AppColor::blackTextColor());
}

QColor AppThemeQml::appBarTitleColor() const {
    return m_theme.appBar.titleTextStyle.color.value_or(AppColor::whiteTextColor());
}

}  // namespace kds
