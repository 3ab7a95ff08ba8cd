import QtQuick
import Kds.Theme
import Kds.Widgets

// OrderHeaderInfoChip: the service chip of a ticket header: the service's icon and a title
// ("Dine In | 19:45", "Held") in white on a rounded box in the primary colour. Given its
// implicit width the title stands on one line; a chip made narrower wraps it (over a word
// that does not fit, anywhere) and grows in height, so the eta is never cut.
//   title         the chip's text (plain text)
//   serviceIcon   an icon file of assets/icons; "" for none
//   textScale     the ticket text scale
// Inner parts: "chipIcon", "chipTitle".
Rectangle {
    id: root

    property string title
    property string serviceIcon
    property real textScale: 1.0

    readonly property real s: AppTheme.scaleSize(1) * textScale
    readonly property real iconPart: serviceIcon !== "" ? icon.width + 6 : 0

    radius: 8
    color: AppColor.primaryColor
    implicitWidth: 16 + iconPart + label.implicitWidth
    implicitHeight: 12 + Math.max(icon.visible ? icon.height : 0, label.height)

    KdsIcon {
        id: icon
        objectName: "chipIcon"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: root.serviceIcon !== ""
        name: root.serviceIcon
        color: AppColor.whiteTextColor
        size: 10 * root.s
    }
    Text {
        id: label
        objectName: "chipTitle"
        x: 8 + root.iconPart
        anchors.verticalCenter: parent.verticalCenter
        // The chip's width less its padding comes back a hair short of the title's own
        // width when the chip is given exactly its implicit width, which would wrap it.
        readonly property real room: root.width - 16 - root.iconPart
        width: room + 0.5 >= implicitWidth ? implicitWidth : Math.max(0, room)
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        font.family: AppTheme.labelSmall.family
        font.pixelSize: Math.floor(8 * root.s)
        font.weight: Font.DemiBold
        color: AppColor.whiteTextColor
    }
}
