import QtQuick
import Kds.Theme
import Kds.Dashboard

// LiveClock: the top bar's clock, "HH:mm" in bold inside the bar's white bordered box, its
// digits in fixed-width cells (FixedDigitsText) so a tick never moves its neighbours. The
// whole scales down to fit the box.
//   presenter   the LiveClockPresenter; started when the clock is first shown
// Parts: "liveClock", "liveClockText".
Rectangle {
    id: root
    objectName: "liveClock"

    required property LiveClockPresenter presenter

    readonly property font digitFont: Qt.font({family: "Inter", weight: Font.Bold,
                                               pixelSize: AppTheme.scaleSizeClamped(17, 20, 14)})

    implicitWidth: Math.ceil(cells.implicitWidth) + 16
    radius: 10
    border.width: 1
    border.color: AppColor.lightGreyColor
    color: AppColor.whiteTextColor

    Component.onCompleted: presenter.start()

    FixedDigitsText {
        id: cells
        objectName: "liveClockText"
        anchors.centerIn: parent
        scale: Math.min(1, (root.width - 8) / Math.max(1, implicitWidth))
        text: root.presenter.text
        font: root.digitFont
        color: AppColor.blackTextColor
    }
}
