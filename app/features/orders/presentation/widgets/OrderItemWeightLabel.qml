import QtQuick
import Kds.Theme

// OrderItemWeightLabel: the weight pill after a weighed line's name ("0.85 kg"): small bold
// text on light grey at 60 %, rounded ends.
//   text        the pill's text
//   textScale   the ticket text scale
Rectangle {
    id: root

    property string text
    property real textScale: 1.0

    readonly property real s: AppTheme.scaleSize(1) * textScale

    implicitWidth: label.implicitWidth + 12 * textScale
    implicitHeight: label.implicitHeight + 2 * textScale
    radius: height / 2
    color: Qt.rgba(AppColor.lightGreyColor.r, AppColor.lightGreyColor.g, AppColor.lightGreyColor.b, 0.6)

    Text {
        id: label
        objectName: "weightPillText"
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font.family: AppTheme.labelSmall.family
        font.pixelSize: Math.floor(8 * root.s)
        font.weight: Font.DemiBold
        color: AppColor.blackTextColor
    }
}
