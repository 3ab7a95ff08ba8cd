#include "core/theme/app_theme_qml.h"

#include "core/theme/app_color.h"
#include "core/theme/theme_registration.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcTheme, "kds.theme")

// The QML scaling functions. They read the theme's properties themselves, which is what
// makes a binding calling them depend on the metrics; the rule itself stays in C++.
constexpr auto scalingFunctions = R"js(
(function (theme) {
    function textScaleOr(textScale) {
        return textScale === undefined ? theme.textScaleFactor : textScale;
    }
    return {
        scaleSize: function (size, textScale) {
            return theme.scaleSizeAt(theme.viewWidth, textScaleOr(textScale), size);
        },
        scaleSizeClamped: function (size, max, min, textScale) {
            return theme.scaleSizeClampedAt(theme.viewWidth, textScaleOr(textScale), size, max, min);
        }
    };
})
)js";

qreal initialWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size().width() : AppTheme::designWidth;
}

} // namespace

AppThemeQml::AppThemeQml(QJSEngine* js, QObject* parent)
    : QObject(parent)
    , m_metrics{.width = initialWidth(), .textScaleFactor = std::nullopt}
    , m_theme(AppTheme::appTheme(m_metrics))
{
    if (js == nullptr) {
        return;
    }
    const QJSValue factory = js->evaluate(QString::fromUtf8(scalingFunctions));
    const QJSValue functions = factory.call({js->newQObject(this)});
    if (functions.isError()) {
        qCCritical(lcTheme) << "The theme's scaling functions did not build:" << functions.toString();
        return;
    }
    m_scaleSize = functions.property(QStringLiteral("scaleSize"));
    m_scaleSizeClamped = functions.property(QStringLiteral("scaleSizeClamped"));
}

AppThemeQml* AppThemeQml::forEngine(QQmlEngine* engine)
{
    const int typeId = appThemeTypeId();
    if (engine == nullptr || typeId < 0) {
        return nullptr;
    }
    return engine->singletonInstance<AppThemeQml*>(typeId);
}

void AppThemeQml::followWindow(QWindow* window)
{
    QObject::disconnect(m_windowWidth);
    if (window == nullptr) {
        return;
    }
    m_windowWidth = connect(window, &QWindow::widthChanged, this, [this](int width) { setViewWidth(width); });
    setViewWidth(window->width());
}

void AppThemeQml::setViewWidth(qreal width)
{
    if (!std::isfinite(width) || width < 0) {
        return;
    }
    ViewMetrics next = m_metrics;
    next.width = width;
    setMetrics(next);
}

void AppThemeQml::setTextScaleFactor(qreal factor)
{
    ViewMetrics next = m_metrics;
    next.textScaleFactor = factor;
    setMetrics(next);
}

void AppThemeQml::setMetrics(const ViewMetrics& metrics)
{
    if (metrics == m_metrics) {
        return;
    }
    m_metrics = metrics;
    m_theme = AppTheme::appTheme(m_metrics);
    Q_EMIT metricsChanged();
}

qreal AppThemeQml::scaleSizeAt(qreal width, qreal textScale, qreal size) const
{
    return AppTheme::scaleSize({.width = width, .textScaleFactor = textScale}, size);
}

qreal AppThemeQml::scaleSizeClampedAt(qreal width, qreal textScale, qreal size, qreal max, qreal min) const
{
    return AppTheme::scaleSizeClamped({.width = width, .textScaleFactor = textScale}, size, {.max = max, .min = min});
}

QFont AppThemeQml::menuHighlighted(const QFont& font, bool highlighted) const
{
    if (!highlighted) {
        return font;
    }
    TextStyle style;
    if (font.pixelSize() > 0) {
        style.fontSize = font.pixelSize();
    }
    style = MenuHighlightTextStyle::menuHighlighted(style, true);
    QFont result = font;
    result.setFamilies({*style.fontFamily});
    result.setWeight(QFont::Weight(*style.fontWeight));
    result.setPixelSize(qRound(*style.fontSize));
    return result;
}

qreal AppThemeQml::appBarIconSize() const
{
    return AppTheme::appBarIconSize(m_metrics);
}

QColor AppThemeQml::textColor() const
{
    return m_theme.textTheme.bodyMedium.color.value_or(AppColor::blackTextColor());
}

QColor AppThemeQml::appBarTitleColor() const
{
    return m_theme.appBar.titleTextStyle.color.value_or(AppColor::whiteTextColor());
}

} // namespace kds
