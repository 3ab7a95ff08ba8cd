import QtQuick
import Kds.Theme

// TicketPickUpStageMarker: the latest pick-up stage of an online take-away, one line.
//   text        "RECEIVED", "PREPARING", "READY TO PICKUP" or "CLOSED"
//   textScale   the ticket text scale
Text {
    property real textScale: 1.0

    objectName: "pickUpStage"
    textFormat: Text.PlainText
    wrapMode: Text.NoWrap
    topPadding: textScale
    bottomPadding: textScale
    font.family: AppTheme.labelSmall.family
    font.pixelSize: Math.floor(8 * AppTheme.scaleSize(1) * textScale)
    font.weight: Font.Bold
    color: AppColor.blackTextColor
}
