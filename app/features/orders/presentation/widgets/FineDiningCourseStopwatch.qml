import QtQuick
import Kds.Theme
import Kds.Widgets

// FineDiningCourseStopwatch: how long a course has waited since the course before it was
// finished ("4m 12s"), after a stopwatch icon, in the primary colour. It holds no timer: the
// card's presenter gives it a new text on the board's one-second tick.
//   text        the stopwatch's text
//   textScale   the ticket text scale
Row {
    id: root

    property string text
    property real textScale: 1.0

    readonly property real s: AppTheme.scaleSize(1) * textScale

    spacing: 3

    KdsIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: "timer_icon.svg"
        color: AppColor.primaryColor
        size: 11 * root.s
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        font.family: AppTheme.labelMedium.family
        font.pixelSize: Math.floor(10 * root.s)
        font.weight: Font.Bold
        color: AppColor.primaryColor
    }
}
