import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// TicketCardHeader: the header of a ticket card, drawn from the card's presenter, top to
// bottom: the service chip with the trailing mark (void icon or running clock), the pick-up
// block, the sender (with the trailing mark when there is no chip), and the eye with the
// ticket's identifier. Its background and the identifier's colour turn with the overdue
// thresholds (on the current board; held and history cards keep them quiet). The card's kind
// sets the room between the rows and whether the identifier wraps. A tap goes to card.tapHeader(), which tells a double tap from a single one;
// the eye's tap to card.toggleCompleted().
//   card        the TicketCardPresenter
//   textScale   the ticket text scale
Rectangle {
    id: root

    required property TicketCardPresenter card
    property real textScale: 1.0

    readonly property real t: textScale
    readonly property real s: AppTheme.scaleSize(1) * textScale
    readonly property real lineHeight: Math.floor(10 * s) * 1.21
    readonly property string key: card ? card.cardKey : ""

    objectName: "cardHeader:" + key
    color: card ? card.headerColor : "white"
    implicitHeight: rows.implicitHeight + 4 * t

    MouseArea {
        anchors.fill: parent
        onClicked: root.card.tapHeader()
    }

    Column {
        id: rows
        x: root.card.headerSidePadding * root.t
        y: 2 * root.t
        width: parent.width - 2 * x
        spacing: root.card.headerSpacing * root.t

        // The mark keeps its whole width at the row's far end; the chip takes what is left
        // and wraps its title there at its words when one line does not fit beside the mark.
        // A chip with a word too wide to stand beside the mark takes the whole row, and the
        // mark goes under it, still at the far end, rather than break the word.
        Item {
            id: chipRow

            readonly property bool markShown: trailingOfChip.visible
            readonly property real roomBeside: width - (markShown ? trailingOfChip.width + 5 * root.t : 0)
            readonly property bool markBelow: markShown && chip.wordWidth > roomBeside

            visible: root.card.chipVisible
            width: parent.width
            implicitHeight: markBelow ? chip.height + 2 * root.t + trailingOfChip.height
                                      : Math.max(chip.height, markShown ? trailingOfChip.height : 0)

            OrderHeaderInfoChip {
                id: chip
                objectName: "cardChip:" + root.key
                y: chipRow.markBelow ? 0 : (chipRow.height - height) / 2
                width: Math.max(0, Math.min(implicitWidth, chipRow.markBelow ? chipRow.width : chipRow.roomBeside))
                title: root.card.chipTitle
                serviceIcon: root.card.serviceIcon
                textScale: root.textScale
            }
            TicketTrailingMark {
                id: trailingOfChip
                objectName: "chipMark:" + root.key
                anchors.right: parent.right
                y: chipRow.markBelow ? chip.height + 2 * root.t : (chipRow.height - height) / 2
                live: root.card.chipVisible
                card: root.card
                textScale: root.textScale
            }
        }

        TicketPickUpDetails {
            visible: root.card.pickUpVisible
            width: parent.width
            pickUpTime: root.card.pickUpTime
            stageMarkerVisible: root.card.stageMarkerVisible
            stageMarker: root.card.stageMarker
            textScale: root.textScale
        }

        RowLayout {
            // An empty row would still take the room between rows.
            visible: root.card.sender !== "" || (!root.card.chipVisible && senderMark.shown)
            width: parent.width
            spacing: 6 * root.t

            TicketSenderLabel {
                objectName: "cardSender:" + root.key
                Layout.fillWidth: true
                text: root.card.sender
                textScale: root.textScale
            }
            TicketTrailingMark {
                id: senderMark
                Layout.alignment: Qt.AlignBottom
                visible: !root.card.chipVisible && shown
                live: !root.card.chipVisible
                card: root.card
                textScale: root.textScale
            }
        }

        RowLayout {
            width: parent.width
            spacing: 6 * root.t

            Item {
                objectName: "eye:" + root.key
                visible: root.card.eyeVisible
                implicitWidth: 16 * root.s
                implicitHeight: 16 * root.s

                KdsIcon {
                    anchors.fill: parent
                    size: parent.width
                    name: root.card.completedShown ? "eye_off_icon.svg" : "eye_icon.svg"
                    color: root.card.identifierColor
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.card.toggleCompleted()
                }
            }
            Text {
                objectName: "cardIdentifier:" + root.key
                Layout.fillWidth: true
                Layout.minimumHeight: root.lineHeight
                text: root.card.identifier
                textFormat: Text.PlainText
                wrapMode: root.card.identifierWraps ? Text.WrapAtWordBoundaryOrAnywhere : Text.NoWrap
                maximumLineCount: root.card.identifierWraps ? 1000 : 1
                elide: root.card.identifierWraps ? Text.ElideNone : Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font.family: AppTheme.labelMedium.family
                font.pixelSize: Math.floor(10 * root.s)
                font.weight: Font.Bold
                color: root.card.identifierColor
            }
        }
    }
}
