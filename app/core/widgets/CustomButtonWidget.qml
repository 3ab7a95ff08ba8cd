import QtQuick
import Kds.Theme

// CustomButtonWidget: the filled text button.
//   label            the text, bold, centred (plain text)
//   textColor        the label's (and the spinner's) colour; white by default
//   backgroundColor  the fill; the primary colour by default
//   busy             shows a 16 by 16 spinner and a 10-pixel gap before the label, and
//                    ignores taps
//   font             the label's font; the theme's body medium, bold
//   width            set it for a fixed width; otherwise the label decides
//   signal tapped()  a tap while not busy
// Inner parts: "customButtonLabel", "customButtonSpinner".
Rectangle {
    id: root

    property string label
    property color textColor: AppColor.whiteTextColor
    property color backgroundColor: AppColor.primaryColor
    property bool busy: false
    property font font: Qt.font({family: AppTheme.bodyMedium.family, pixelSize: AppTheme.bodyMedium.pixelSize,
                                 weight: Font.Bold})

    signal tapped()

    readonly property real padding: 10
    readonly property real spinnerSpace: busy ? 16 + 10 : 0

    radius: 7
    color: backgroundColor
    implicitWidth: labelText.implicitWidth + spinnerSpace + 2 * padding
    implicitHeight: Math.max(labelText.implicitHeight, 16) + 2 * padding

    Accessible.role: Accessible.Button
    Accessible.name: label

    Row {
        id: content
        anchors.centerIn: parent
        spacing: root.busy ? 10 : 0

        ProgressRing {
            objectName: "customButtonSpinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.busy
            width: visible ? 16 : 0
            height: 16
            strokeWidth: 2
            color: root.textColor
        }
        Text {
            id: labelText
            objectName: "customButtonLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, root.width - 2 * root.padding - root.spinnerSpace))
            text: root.label
            textFormat: Text.PlainText
            font: root.font
            color: root.textColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    // A press darkens the button a little.
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: "black"
        opacity: tap.pressed ? 0.12 : 0
    }

    TapHandler {
        id: tap
        enabled: !root.busy
        onTapped: root.tapped()
    }
}
