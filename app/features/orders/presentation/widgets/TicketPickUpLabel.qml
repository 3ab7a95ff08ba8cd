import QtQuick
import Kds.Theme
import Kds.Widgets

// TicketPickUpLabel: the time an online take-away is to be picked up, after a calendar icon,
// on one line, clipped when there is no room.
//   text        "14:05", or "5 Mar 14:05" on another day of the branch
//   textScale   the ticket text scale
Item {
    id: root

    property string text
    property real textScale: 1.0

    readonly property real s: AppTheme.scaleSize(1) * textScale

    clip: true
    implicitWidth: icon.width + 4 * textScale + label.implicitWidth
    implicitHeight: Math.max(icon.height, label.implicitHeight)

    KdsIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        name: "event_icon.svg"
        color: AppColor.greyTextColor
        size: 12 * root.s
    }
    Text {
        id: label
        objectName: "pickUpTime"
        x: icon.width + 4 * root.textScale
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font.family: AppTheme.labelSmall.family
        font.pixelSize: Math.floor(8 * root.s)
        font.weight: Font.Bold
        color: AppColor.blackTextColor
    }
}
