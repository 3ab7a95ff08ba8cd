import QtQuick
import Kds.Theme
import Kds.Orders

// FineDiningCourseHeader: the header of one course in a fine-dining card: the course's name
// and, at the far end, its clocks: how long it took once finished, and a stopwatch counting
// from when the course before it was finished. Tinted while every line of the course is in
// the multi-selection. A tap goes out as tapped().
//   courseName         the name ("Straight Fire", the branch's alias, "Course 2"; plain text)
//   nameLines          the lines the name may take before it is cut with an ellipsis
//   tinted             the selected colour at half strength instead of white
//   doneClockText      the finished course's duration; "" for none
//   stopwatchVisible, stopwatchText   the stopwatch
//   textScale          the ticket text scale
//   signal tapped()
// Inner parts: "courseName", "courseDoneClock", "courseStopwatch".
Rectangle {
    id: root

    property string courseName
    property int nameLines: 2
    property bool tinted: false
    property string doneClockText
    property bool stopwatchVisible: false
    property string stopwatchText
    property real textScale: 1.0

    signal tapped()

    readonly property real t: textScale
    readonly property real s: AppTheme.scaleSize(1) * textScale

    color: tinted ? Qt.rgba(AppColor.selectedColor.r, AppColor.selectedColor.g, AppColor.selectedColor.b, 0.5)
                  : "white"
    implicitHeight: Math.max(name.implicitHeight, clocks.implicitHeight) + 8 * t

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }

    Text {
        id: name
        objectName: "courseName"
        x: 4 * root.t
        y: 4 * root.t
        width: Math.max(0, root.width - 8 * root.t - (clocks.visible ? clocks.implicitWidth + 4 * root.t : 0))
        text: root.courseName
        textFormat: Text.PlainText
        wrapMode: root.nameLines > 1 ? Text.WrapAtWordBoundaryOrAnywhere : Text.NoWrap
        maximumLineCount: Math.max(1, root.nameLines)
        elide: Text.ElideRight
        font.family: AppTheme.labelSmall.family
        font.pixelSize: Math.floor(8 * root.s)
        font.weight: Font.Bold
        color: AppColor.greyTextColor
    }

    Column {
        id: clocks
        visible: root.doneClockText !== "" || root.stopwatchVisible
        anchors.right: parent.right
        anchors.rightMargin: 4 * root.t
        y: 4 * root.t

        FineDiningDoneTimerText {
            objectName: "courseDoneClock"
            anchors.right: parent.right
            visible: root.doneClockText !== ""
            text: root.doneClockText
            textScale: root.textScale
        }
        FineDiningCourseStopwatch {
            objectName: "courseStopwatch"
            anchors.right: parent.right
            visible: root.stopwatchVisible
            text: root.stopwatchText
            textScale: root.textScale
        }
    }
}
