import QtQuick
import QtQuick.Controls
import Kds.Theme
import Kds.Widgets

// OrderActionButton: one button of an action row, as tall as the bar gives it.
//   label       the text, bold, centred (plain text)
//   stage       the stage look (primary colour, white text); else the management look
//               (dark grey, black text)
//   busy        its action is awaited: a spinner before the label, dimmed, taps ignored
//   dropDown    the face of a drop-down: an arrow after the label and the label as tooltip
//   signal tapped()
// Inner parts: "actionButtonLabel", "actionButtonSpinner".
Rectangle {
    id: root

    property string label
    property bool stage: true
    property bool busy: false
    property bool dropDown: false

    signal tapped()

    readonly property color textColor: stage ? AppColor.whiteTextColor : AppColor.blackTextColor

    radius: 10
    color: stage ? AppColor.primaryColor : AppColor.darkGreyColor
    opacity: busy ? 0.7 : 1.0
    implicitWidth: content.implicitWidth + 24
    implicitHeight: 32

    Accessible.role: Accessible.Button
    Accessible.name: label

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6

        ProgressRing {
            objectName: "actionButtonSpinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.busy
            width: visible ? 14 : 0
            height: 14
            strokeWidth: 2
            color: root.textColor
        }
        Text {
            objectName: "actionButtonLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            font.family: AppTheme.labelSmall.family
            font.pixelSize: AppTheme.labelSmall.pixelSize
            font.weight: Font.Bold
            color: root.textColor
        }
        KdsIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.dropDown
            name: "chevron_down_icon.svg"
            size: visible ? 14 : 0
            color: root.textColor
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: root.dropDown
        onClicked: {
            if (!root.busy)
                root.tapped()
        }
    }

    ToolTip.visible: root.dropDown && area.containsMouse
    ToolTip.text: root.label
}
