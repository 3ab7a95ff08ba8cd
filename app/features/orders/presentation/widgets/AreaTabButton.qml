import QtQuick
import Kds.Theme

// AreaTabButton: the tab of one floor area in the table dialogs: the area's name on a
// rounded pill, primary with white text when selected, light grey with black text else.
//   label, selected, signal tapped()
Rectangle {
    id: root

    property string label
    property bool selected: false
    signal tapped()

    implicitWidth: text.implicitWidth + 32
    implicitHeight: 36
    radius: height / 2
    color: selected ? AppColor.primaryColor : AppColor.lightGreyColor

    Text {
        id: text
        anchors.centerIn: parent
        text: root.label
        textFormat: Text.PlainText
        font.family: AppTheme.bodySmall.family
        font.pixelSize: AppTheme.bodySmall.pixelSize
        font.weight: Font.DemiBold
        color: root.selected ? AppColor.whiteTextColor : AppColor.blackTextColor
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
