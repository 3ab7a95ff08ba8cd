import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// GroupByOrderList: one ticket card (a lone ticket or a bistro group) of any board: current
// orders, held tickets or the history, drawn from its presenter. It decides nothing; every
// text, colour and flag comes from `card`, and so do the few layout numbers in which the
// three kinds of card differ; every tap goes back to it.
//
// Inputs (set them; the card's width is whatever its column gives it):
//   card             the card's TicketCardPresenter (the `card` role of TicketCardListModel)
//   textScale        the ticket text scale chosen by the user (0.5 to 1.5)
// The card is as tall as its content at that text scale, whatever height the board packed
// it with: the estimate only places cards, and a column taller than the board scrolls.
//
// Inner parts: "card:<key>" (this), "cardHeader:<key>", "eye:<key>", "cardIdentifier:<key>",
// "cardClock:<key>", "cardChip:<key>", "chipMark:<key>" (the mark beside the chip),
// "cardSender:<key>", "cardNote:<key>", "row:<key>:<rowKey>" for each body
// row (course headers included), "cardBody:<key>".
Rectangle {
    id: root

    required property TicketCardPresenter card
    property real textScale: 1.0

    readonly property real t: textScale
    readonly property real borderWidth: 2.5
    readonly property string key: card ? card.cardKey : ""
    // What the rows take from the card (the body's rows below read them here).
    readonly property real rowVerticalPadding: card ? card.rowVerticalPadding : 0
    readonly property real choicesGap: card ? card.choicesGap : 0
    readonly property bool nameOneLine: card !== null && card.nameOneLine
    readonly property bool noteIconCentred: card !== null && card.noteLayout !== TicketCardPresenter.FirstLine

    function tapRow(rowKey: string) {
        root.card.tapRow(rowKey);
    }

    objectName: "card:" + key
    implicitHeight: content.implicitHeight + 2 * borderWidth
    color: "white"
    border.width: borderWidth
    border.color: card && card.selected ? AppColor.selectedColor : "black"

    // The fade-in when the card first shows: a tween from 0.8 to 1.0 that overshoots, the
    // opacity following its last fifth; timed from when the card is made, so the first
    // frame that holds the card draws it as far into the fade as it is. At the end it is
    // exactly opaque ((1.0 - 0.8) / 0.2 falls just short of 1 in floating point, and a card
    // not quite opaque is drawn through an opacity layer in every frame).
    property real fade: 0.8
    opacity: fade >= 1 ? 1 : Math.max(0, Math.min(1, (fade - 0.8) / 0.2))
    EntryTween {
        target: root
        property: "fade"
        from: 0.8
        to: 1.0
        duration: 350
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
    }

    // The card tap: anywhere not taken by the header, a row or a course header.
    MouseArea {
        anchors.fill: parent
        enabled: root.card !== null && root.card.tapEnabled
        onClicked: root.card.tapCard()
    }

    Column {
        id: content
        x: root.borderWidth
        y: root.borderWidth
        width: root.width - 2 * root.borderWidth

        TicketCardHeader {
            width: parent.width
            card: root.card
            textScale: root.textScale
        }

        Rectangle {
            visible: root.card !== null && root.card.lineUnderHeader
            width: parent.width
            height: 1
            color: AppColor.brightGreyColor
        }

        Column {
            id: body
            objectName: "cardBody:" + root.key
            width: parent.width

            Repeater {
                model: root.card ? root.card.rows : null
                // A new line (one added to the ticket) is laid out as it is made, not at the
                // next frame: until then it stands at the top of the card's body, over the
                // first line, and a tap in that pass of the event loop would reach it instead
                // of the line under the finger.
                onItemAdded: body.forceLayout()

                // Qt 6.4's qmllint takes every id read inside a delegate or a Component for
                // an unqualified name, as it could be made elsewhere. A bound component
                // (pragma ComponentBehavior: Bound) would tell it otherwise, but 6.4's
                // Loader refuses to make one, and a row is a Loader of one of three. What
                // the rows read of the card is therefore read above, where it is checked.
                // qmllint disable unqualified
                delegate: Loader {
                    id: line

                    required property int kind
                    required property string rowKey
                    required property string quantityText
                    required property string nameText
                    required property string weightText
                    required property bool struckThrough
                    required property bool highlighted
                    required property var choices
                    required property string note
                    required property bool selectedBorder
                    required property bool voidMark
                    required property bool checkMark
                    required property bool closeToServe
                    required property bool overtime
                    required property color rowBackground
                    required property string courseName
                    required property int courseNameLines
                    required property bool courseTinted
                    required property string doneClockText
                    required property bool stopwatchVisible
                    required property string stopwatchText

                    // The card's width, not the parent's: a row that goes loses its parent
                    // first and must not lay itself out again for that.
                    width: content.width
                    // A divider lies over the row after it.
                    z: kind === TicketCardRowsModel.Divider ? 1 : 0
                    sourceComponent: kind === TicketCardRowsModel.Item ? itemRow
                                   : kind === TicketCardRowsModel.CourseHeader ? courseHeader : divider

                    Component {
                        id: itemRow
                        TicketItemRow {
                            objectName: "row:" + root.key + ":" + line.rowKey
                            width: line.width
                            textScale: root.textScale
                            quantityText: line.quantityText
                            nameText: line.nameText
                            weightText: line.weightText
                            struckThrough: line.struckThrough
                            highlighted: line.highlighted
                            choices: line.choices
                            note: line.note
                            selectedBorder: line.selectedBorder
                            voidMark: line.voidMark
                            checkMark: line.checkMark
                            closeToServe: line.closeToServe
                            overtime: line.overtime
                            rowBackground: line.rowBackground
                            verticalPadding: root.rowVerticalPadding
                            choicesGap: root.choicesGap
                            nameOneLine: root.nameOneLine
                            noteIconCentred: root.noteIconCentred
                            onTapped: root.tapRow(line.rowKey)
                        }
                    }
                    Component {
                        id: courseHeader
                        FineDiningCourseHeader {
                            objectName: "row:" + root.key + ":" + line.rowKey
                            width: line.width
                            textScale: root.textScale
                            courseName: line.courseName
                            nameLines: line.courseNameLines
                            tinted: line.courseTinted
                            doneClockText: line.doneClockText
                            stopwatchVisible: line.stopwatchVisible
                            stopwatchText: line.stopwatchText
                            onTapped: root.tapRow(line.rowKey)
                        }
                    }
                    // The line between two courses takes no height of its own: it lies over
                    // the top of the course header that follows.
                    Component {
                        id: divider
                        Item {
                            width: line.width
                            height: 0
                            Rectangle {
                                width: parent.width
                                height: 1
                                color: AppColor.brightGreyColor
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }

        // The ticket's own note, on a lone ticket's card.
        Column {
            visible: root.card !== null && root.card.note !== ""
            width: parent.width

            Rectangle {
                width: parent.width
                height: 1
                color: AppColor.brightGreyColor
            }
            TicketNoteRow {
                // The held card sets its note apart: 10 units all round and a band of 8 below.
                readonly property bool block: root.card !== null && root.card.noteLayout === TicketCardPresenter.HeldBlock

                objectName: "cardNote:" + root.key
                width: parent.width
                textScale: root.textScale
                text: root.card ? root.card.note : ""
                iconCentred: root.noteIconCentred
                topPadding: (block ? 10 : 2) * root.t
                bottomPadding: (block ? 18 : 2) * root.t
                leftPadding: (block ? 10 : 4) * root.t
                rightPadding: (block ? 10 : 4) * root.t
            }
        }
    }
}
