import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// TicketTrailingMark: the mark at the end of a card header's first row: the void icon
// (15 scaled) on a voided card, else the running clock when the card has one; on a history
// card the time group instead: the clock icon, the time the ticket was finished at, and the
// void icon after a gap of 4 when the card is void.
//   card        the TicketCardPresenter
//   textScale   the ticket text scale
//   live        whether the running clock is kept up: a header has a mark in two places and
//               shows one, and the other's clock need not lay out its text every second
//   shown       read-only: whether there is a mark to show
// Inner parts: "cardClock:<key>", "cardTime:<key>".
Item {
    id: root

    required property TicketCardPresenter card
    property real textScale: 1.0
    property bool live: true
    readonly property bool timeGroup: card !== null && card.timeVisible
    readonly property bool shown: card !== null && (timeGroup || card.voidMark || card.clockVisible)
    readonly property real s: AppTheme.scaleSize(1) * textScale

    visible: shown
    implicitWidth: timeGroup ? time.implicitWidth : card && card.voidMark ? voidIcon.width : clock.implicitWidth
    implicitHeight: timeGroup ? time.implicitHeight : card && card.voidMark ? voidIcon.height : clock.implicitHeight

    KdsIcon {
        id: voidIcon
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.timeGroup && root.card !== null && root.card.voidMark
        name: "void_status.svg"
        size: 15 * root.s
    }
    ElapsedTimerText {
        id: clock
        objectName: root.live && root.card ? "cardClock:" + root.card.cardKey : ""
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.timeGroup && root.card !== null && !root.card.voidMark && root.card.clockVisible
        text: root.live && root.card ? root.card.clockText : ""
        textScale: root.textScale
    }
    Row {
        id: time
        anchors.verticalCenter: parent.verticalCenter
        visible: root.timeGroup

        KdsIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "lock_clock_icon.svg"
            color: AppColor.greyTextColor
            size: 15 * root.s
        }
        Text {
            objectName: root.card ? "cardTime:" + root.card.cardKey : ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.card ? root.card.timeText : ""
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.family: AppTheme.labelMedium.family
            font.pixelSize: Math.floor(10 * root.s)
            font.weight: Font.Bold
            color: AppColor.blackTextColor
        }
        Item {
            width: 4 * root.textScale
            height: 1
        }
        KdsIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.card !== null && root.card.voidMark
            name: "void_status.svg"
            size: 15 * root.s
        }
    }
}
