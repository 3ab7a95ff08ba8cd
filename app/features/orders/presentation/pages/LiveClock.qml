import QtQuick
import Kds.Theme

// LiveClock: the top bar's clock, "HH:mm" in bold inside the bar's white bordered box. Each
// character stands in a cell of its own fixed width (the widest digit's), so a ticking digit
// never moves its neighbours: the bundled Inter has no tabular figures that Qt 6.4 can ask
// for. The whole scales down to fit the box.
//   presenter   the LiveClockPresenter; started when the clock is first shown
// Parts: "liveClock", "liveClockText".
Rectangle {
    id: root
    objectName: "liveClock"

    required property QtObject presenter

    readonly property font digitFont: Qt.font({family: "Inter", weight: Font.Bold,
                                               pixelSize: AppTheme.scaleSizeClamped(17, 20, 14)})

    implicitWidth: Math.ceil(cells.implicitWidth) + 16
    radius: 10
    border.width: 1
    border.color: AppColor.lightGreyColor
    color: AppColor.whiteTextColor

    Component.onCompleted: presenter.start()

    TextMetrics {
        id: widest
        font: root.digitFont
        text: "0"
    }

    Row {
        id: cells
        objectName: "liveClockText"
        property string text: root.presenter.text
        anchors.centerIn: parent
        scale: Math.min(1, (root.width - 8) / Math.max(1, implicitWidth))

        Repeater {
            model: cells.text.length
            Text {
                required property int index
                readonly property string character: cells.text.charAt(index)
                width: character === ":" ? Math.ceil(widest.advanceWidth * 0.45) : Math.ceil(widest.advanceWidth)
                horizontalAlignment: Text.AlignHCenter
                text: character
                textFormat: Text.PlainText
                font: root.digitFont
                color: AppColor.blackTextColor
            }
        }
    }
}
