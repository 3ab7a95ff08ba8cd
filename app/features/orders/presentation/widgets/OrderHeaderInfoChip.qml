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
//   wordWidth     read-only: the narrowest chip that breaks none of the title's words
// Inner parts: "chipIcon", "chipTitle".
Rectangle {
    id: root

    property string title
    property string serviceIcon
    property real textScale: 1.0

    readonly property real s: AppTheme.scaleSize(1) * textScale
    readonly property real iconPart: serviceIcon !== "" ? icon.width + 6 : 0
    readonly property real wordWidth: 16 + iconPart + widestWord.contentWidth

    radius: 8
    color: AppColor.primaryColor
    implicitWidth: 16 + iconPart + oneLine.implicitWidth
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
        width: room + 0.5 >= oneLine.implicitWidth ? oneLine.implicitWidth : Math.max(0, room)
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        font.family: AppTheme.labelSmall.family
        font.pixelSize: Math.floor(8 * root.s)
        font.weight: Font.DemiBold
        color: AppColor.whiteTextColor
    }
    // The title's width on one line, measured apart: a wrapped text's own implicit width
    // follows the width it is given.
    Text {
        id: oneLine
        visible: false
        text: root.title
        textFormat: Text.PlainText
        font: label.font
    }
    // Laid out a word a line, it is as wide as the title's widest word.
    Text {
        id: widestWord
        visible: false
        width: 1
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: label.font
    }
}
