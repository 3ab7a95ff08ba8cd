import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets

// AppBarButton: the look the top bar's buttons share: a box with rounded corners and a thin
// light-grey border, as high as the bar, with one icon. Idle it is white with a primary
// icon; active (an on state such as edit mode) it is filled with the primary colour and its
// icon is white.
//   icon      the icon file of assets/icons
//   active    the filled look
//   tooltip   shown on hover; "" for none
//   menuOpen  the menu the button opens is open: no tooltip stands over it
//   iconSize  the icon's side (the theme's app-bar icon size by default)
//   signal tapped()
Rectangle {
    id: root

    property string icon
    property bool active: false
    property string tooltip
    property bool menuOpen: false
    property real iconSize: AppTheme.appBarIconSize

    signal tapped()

    implicitWidth: 44
    radius: 10
    border.width: 1
    border.color: AppColor.lightGreyColor
    color: active ? AppColor.primaryColor : AppColor.whiteTextColor

    KdsIcon {
        anchors.centerIn: parent
        name: root.icon
        size: root.iconSize
        color: root.active ? AppColor.whiteTextColor : AppColor.primaryColor
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: root.tooltip !== ""
        onClicked: root.tapped()
    }

    ToolTip.visible: root.tooltip !== "" && area.containsMouse && !root.menuOpen
    ToolTip.text: root.tooltip
    ToolTip.delay: 500
}
