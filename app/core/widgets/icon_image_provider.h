#pragma once

// Draws the application's SVG icons (assets/icons) for QML, tinted on request, so one file
// serves every colour a view needs. KdsIcon.qml is the way views use it:
//
//     KdsIcon { name: "close_icon.svg"; color: AppColor.darkGreyColor; size: 16 }
//
// which asks for "image://kds-icons/close_icon.svg?color=EAEAEA". Without a colour the
// icon keeps its own. Only plain file names in the icons folder are served.

#include <QQuickImageProvider>
#include <QString>

#include <optional>

namespace kds {

class IconImageProvider final : public QQuickImageProvider {
public:
    static constexpr auto providerId = "kds-icons";

    // assetsRoot: the folder holding "assets/".
    explicit IconImageProvider(QString assetsRoot);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The icon's file for a request id, or none for an id that is not a plain icon name.
    [[nodiscard]] std::optional<QString> fileFor(const QString& id) const;
    // The tint a request id asks for, if any ("close_icon.svg?color=EAEAEA" or "…=80EAEAEA").
    [[nodiscard]] static std::optional<QColor> tintOf(const QString& id);

private:
    QString m_iconsFolder;
};

}  // namespace kds
