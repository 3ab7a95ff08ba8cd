/*
 * Turns a request id into an icon image: the part before the question mark names the file, and the
 * query after it may carry a tint. requestImage() resolves the file, picks a size that keeps the
 * icon's proportions, renders it and then recolours it. An unusable name or file gives a null
 * image and a warning, while a malformed colour just leaves the icon untinted.
 */
#include "core/widgets/icon_image_provider.h"

#include <QDir>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QUrlQuery>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcIcons, "kds.widgets.icons")

constexpr int defaultIconSide = 24;

QString iconNameOf(const QString& id) {
    return id.section(QLatin1Char('?'), 0, 0);
}

}  // namespace

IconImageProvider::IconImageProvider(QString assetsRoot)
    : QQuickImageProvider(QQuickImageProvider::Image),
      m_iconsFolder(QDir(assetsRoot).filePath(QStringLiteral("assets/icons"))) {}

std::optional<QString> IconImageProvider::fileFor(const QString& id) const {
    // No slash fits this pattern, so a name cannot point into another folder; uppercase letters
    // are refused too.
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9_-]+\\.svg$"));
    const QString name = iconNameOf(id);
    if (!plainName.match(name).hasMatch()) {
        return std::nullopt;
    }
    return QDir(m_iconsFolder).filePath(name);
}

std::optional<QColor> IconImageProvider::tintOf(const QString& id) {
    const qsizetype query = id.indexOf(QLatin1Char('?'));
    if (query < 0) {
        return std::nullopt;
    }
    const QString hex = QUrlQuery(id.mid(query + 1)).queryItemValue(QStringLiteral("color"));
    static const QRegularExpression hexColour(QStringLiteral("^([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (!hexColour.match(hex).hasMatch()) {
        return std::nullopt;
    }
    // QML writes a colour with an alpha as AARRGGBB, which is how QColor reads "#AARRGGBB".
    return QColor(QLatin1Char('#') + hex);
}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const std::optional<QString> file = fileFor(id);
    if (!file) {
        qCWarning(lcIcons) << "Not an icon name:" << id;
        return {};
    }
    QImageReader reader(*file);
    const QSize natural = reader.size().isValid() ? reader.size() : QSize(defaultIconSide, defaultIconSide);
    QSize wanted = natural;
    if (requestedSize.width() > 0 && requestedSize.height() > 0) {
        wanted = natural.scaled(requestedSize, Qt::KeepAspectRatio);
    } else if (requestedSize.width() > 0) {
        // The height bound is made too large to matter, so the width decides: a 24 by 24 icon
        // asked for at width 16 gets the bound 16 by 24000 and becomes 16 by 16.
        wanted = natural.scaled(requestedSize.width(), natural.height() * 1000, Qt::KeepAspectRatio);
    } else if (requestedSize.height() > 0) {
        wanted = natural.scaled(natural.width() * 1000, requestedSize.height(), Qt::KeepAspectRatio);
    }
    // Must be set before read(), which then delivers the icon at this size.
    reader.setScaledSize(wanted);
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcIcons) << "The icon" << *file << "could not be drawn:" << reader.errorString();
        return {};
    }
    if (const std::optional<QColor> tint = tintOf(id)) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // SourceIn paints the tint multiplied by the icon's own alpha: a half opaque edge stays
        // half opaque under an opaque tint, and empty areas stay empty.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
    }
    if (size != nullptr) {
        *size = image.size();
    }
    return image;
}

}  // namespace kds
