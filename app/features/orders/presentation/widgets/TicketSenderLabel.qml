import QtQuick
import Kds.Theme

// TicketSenderLabel: who sent the ticket and from which device ("Sofia | Floor iPad 2"), one
// line, clipped. An empty text draws nothing and takes no room.
//   text        the sender text (plain text)
//   textScale   the ticket text scale
Text {
    property real textScale: 1.0

    visible: text !== ""
    textFormat: Text.PlainText
    wrapMode: Text.NoWrap
    clip: true
    verticalAlignment: Text.AlignVCenter
    font.family: AppTheme.labelSmall.family
    font.pixelSize: Math.floor(8 * AppTheme.scaleSize(1) * textScale)
    font.weight: Font.Bold
    color: AppColor.blackTextColor
}
