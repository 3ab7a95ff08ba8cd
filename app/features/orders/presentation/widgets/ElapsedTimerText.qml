import QtQuick
import Kds.Theme

// ElapsedTimerText: a ticket header's running clock ("05:07", "1:02:03"). It holds no timer:
// its card's presenter gives it a new text on the board's one-second tick.
//   text        the clock's text
//   textScale   the ticket text scale
Text {
    property real textScale: 1.0

    textFormat: Text.PlainText
    maximumLineCount: 1
    font.family: AppTheme.labelMedium.family
    font.pixelSize: Math.floor(10 * AppTheme.scaleSize(1) * textScale)
    font.weight: Font.Bold
    color: AppColor.greyTextColor
}
