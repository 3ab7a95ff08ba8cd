import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets

// DialogCloseButton: the square close button of dialogs, the toast and the customer view.
//   action   a function run on a tap; without one (null, the default) a tap pops the
//            top route when the navigator can pop one, and does nothing otherwise
//   filled   true: a dark-grey square with the icon in its own colours; false: no fill,
//            the icon tinted dark grey
//   tooltip  shown on hover or a long press; "Close" by default
// Its side is the theme's 32 kept within 28 and 40; the icon takes 0.4 of it.
// Inner part: "dialogCloseButtonIcon".
Rectangle {
    id: root

    property var action: null
    property bool filled: true
    property string tooltip: "Close"

    readonly property real side: AppTheme.scaleSizeClamped(32, 40, 28)

    implicitWidth: side
    implicitHeight: side
    radius: side / 4
    color: filled ? AppColor.darkGreyColor : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    KdsIcon {
        objectName: "dialogCloseButtonIcon"
        anchors.centerIn: parent
        name: "close_icon.svg"
        size: root.side * 0.4
        color: root.filled ? "transparent" : AppColor.darkGreyColor
    }

    // The touch ripple, as a brief darkening.
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: "black"
        opacity: area.pressed ? 0.12 : 0
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        property bool longPressed: false
        onPressed: longPressed = false
        onPressAndHold: longPressed = true
        onClicked: {
            if (longPressed)
                return;
            // Called through call(): qmllint cannot tell a var holding a function from
            // one holding a value, and calls only what it knows to be a method.
            if (root.action)
                root.action.call(null);
            else
                Navigator.maybePop();
        }
    }

    ToolTip.visible: root.tooltip !== "" && (area.containsMouse || area.longPressed)
    ToolTip.delay: area.longPressed ? 0 : 600
    ToolTip.text: root.tooltip
}
