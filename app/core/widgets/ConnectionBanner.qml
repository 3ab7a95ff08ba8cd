import QtQuick
import Kds.Widgets

// ConnectionBanner: the board's bar about the link to the server (offline, server not
// reachable, queued changes syncing, live orders not arriving), drawn from the
// ConnectionBannerPresenter singleton. With nothing to say it takes no height at all.
// Parts: "connectionBanner" (this item), "notificationBannerText".
Item {
    id: root
    objectName: "connectionBanner"

    implicitHeight: ConnectionBannerPresenter.visible ? banner.implicitHeight : 0
    visible: ConnectionBannerPresenter.visible

    NotificationBanner {
        id: banner
        anchors.fill: parent
        text: ConnectionBannerPresenter.text
        color: ConnectionBannerPresenter.color
    }
}
