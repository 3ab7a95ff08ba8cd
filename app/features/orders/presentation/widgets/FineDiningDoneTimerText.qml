import QtQuick
import Kds.Theme

// FineDiningDoneTimerText: how long a finished course took ("12m 5s"), in grey; it never
// changes.
//   text        the duration's text
//   textScale   the ticket text scale
Text {
    property real textScale: 1.0

    textFormat: Text.PlainText
    maximumLineCount: 1
    horizontalAlignment: Text.AlignRight
    font.family: AppTheme.labelMedium.family
    font.pixelSize: Math.floor(10 * AppTheme.scaleSize(1) * textScale)
    font.weight: Font.Bold
    color: AppColor.greyTextColor
}
