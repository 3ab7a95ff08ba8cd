import QtQuick
import Kds.Theme

// NotificationBanner: a bar as wide as its parent, filled with a colour, holding one
// centred line of white bold text.
//   text    the line (plain text)
//   color   the bar's colour
// Inner part: "notificationBannerText".
Rectangle {
    id: root

    required property string text

    implicitHeight: line.implicitHeight + 2 * AppTheme.scaleSizeClamped(6, 10, 4)

    Text {
        id: line
        objectName: "notificationBannerText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        horizontalAlignment: Text.AlignHCenter
        text: root.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.family: AppTheme.labelLarge.family
        font.pixelSize: AppTheme.labelLarge.pixelSize
        font.weight: Font.Bold
        color: AppColor.whiteTextColor
    }
}
