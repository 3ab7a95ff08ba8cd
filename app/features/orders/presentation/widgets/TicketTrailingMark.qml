import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// TicketTrailingMark: the mark at the end of a card header's first row: the void icon
// (15 scaled) on a voided card, else the running clock when the card has one.
//   card        the TicketCardPresenter
//   textScale   the ticket text scale
//   shown       read-only: whether there is a mark to show
Item {
    id: root

    required property QtObject card
    property real textScale: 1.0
    readonly property bool shown: card !== null && (card.voidMark || card.clockVisible)
    readonly property real s: AppTheme.scaleSize(1) * textScale

    visible: shown
    implicitWidth: card && card.voidMark ? voidIcon.width : clock.implicitWidth
    implicitHeight: card && card.voidMark ? voidIcon.height : clock.implicitHeight

    KdsIcon {
        id: voidIcon
        anchors.verticalCenter: parent.verticalCenter
        visible: root.card !== null && root.card.voidMark
        name: "void_status.svg"
        size: 15 * root.s
    }
    ElapsedTimerText {
        id: clock
        objectName: root.card ? "cardClock:" + root.card.cardKey : ""
        anchors.verticalCenter: parent.verticalCenter
        visible: root.card !== null && !root.card.voidMark && root.card.clockVisible
        text: root.card ? root.card.clockText : ""
        textScale: root.textScale
    }
}
