import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme

// KitSwitch: the switch of the settings dialog and the edit bar. Its track outline is in the
// primary colour when on and bright grey when off.
Switch {
    id: root

    padding: 0
    implicitWidth: 46
    implicitHeight: 28

    indicator: Rectangle {
        implicitWidth: 46
        implicitHeight: 28
        x: root.leftPadding
        y: (root.height - height) / 2
        radius: height / 2
        color: root.checked ? AppColor.primaryColor : AppColor.whiteTextColor
        border.width: 2
        border.color: root.checked ? AppColor.primaryColor : AppColor.brightGreyColor

        Rectangle {
            x: root.checked ? parent.width - width - 4 : 4
            anchors.verticalCenter: parent.verticalCenter
            width: root.checked ? 20 : 16
            height: width
            radius: width / 2
            color: root.checked ? AppColor.whiteTextColor : AppColor.greyTextColor
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {}
}
