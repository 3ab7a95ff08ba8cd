pragma ComponentBehavior: Bound
import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// TicketItemRow: one item row of a ticket card (one line, or identical lines merged): the
// quantity, the name with its weight pill, the marks at the end of the name line, the
// choices one a line and the line's note, on the line's status colour. Every value is a role
// of TicketCardRowsModel; a tap goes out as tapped().
//   quantityText, nameText, weightText, struckThrough, highlighted, choices, note,
//   selectedBorder, voidMark, checkMark, closeToServe, overtime, rowBackground
//   textScale        the ticket text scale
//   verticalPadding  room above and below the content, choicesGap above the choices, in
//                    units of the ticket text scale; nameOneLine cuts the name line (name,
//                    set menu, pill) after one line instead of wrapping it; noteIconCentred
//                    centres the note's icon on the note: the card's kind
//   signal tapped()
// Inner parts: "rowQuantity", "rowName", "rowWeight", "rowChoice" (each), "rowNote",
// "markAlarm", "markWarning", "markVoid", "markCheck", "rowHighlight".
Rectangle {
    id: root

    property string quantityText
    property string nameText
    property string weightText
    property bool struckThrough: false
    property bool highlighted: false
    property var choices: []
    property string note
    property bool selectedBorder: false
    property bool voidMark: false
    property bool checkMark: false
    property bool closeToServe: false
    property bool overtime: false
    property color rowBackground: "transparent"
    property real textScale: 1.0
    property real verticalPadding: 0
    property real choicesGap: 3
    property bool nameOneLine: false
    property bool noteIconCentred: false

    signal tapped()

    readonly property real t: textScale
    readonly property real u: AppTheme.scaleSize(1)
    readonly property real s: u * textScale
    // The marks take the 15 scaled units of a mark, kept within the line height the board
    // packs the cards by (a little under 14), so a marked line is no taller than a plain one.
    readonly property real iconSize: Math.min(15, 10 * 1.21 * 1.15) * s
    // The name line's font: the label-medium size at weight 600, or, highlighted from the
    // summary panel, three pixels larger at weight 900.
    readonly property int nameSize: highlighted ? Math.floor((10 * u + 3) * t) : Math.floor(10 * s)
    readonly property int nameWeight: highlighted ? Font.Black : Font.DemiBold

    color: rowBackground
    border.width: 2
    border.color: selectedBorder ? AppColor.selectedColor : "transparent"
    implicitHeight: body.implicitHeight + 4 + 2 * verticalPadding * t

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }

    Column {
        id: body
        x: 2 + 2 * root.t
        y: 2 + root.verticalPadding * root.t
        width: root.width - 4 - 4 * root.t

        // The name line: quantity, name (wrapping) with its pill, marks.
        Item {
            width: parent.width
            implicitHeight: Math.max(quantity.implicitHeight, nameBlock.implicitHeight, marks.implicitHeight)

            Text {
                id: quantity
                objectName: "rowQuantity"
                text: root.quantityText
                textFormat: Text.PlainText
                font.family: AppTheme.labelMedium.family
                font.pixelSize: root.nameSize
                font.weight: root.nameWeight
                font.strikeout: root.struckThrough
                color: AppColor.blackTextColor
            }

            Item {
                id: nameBlock

                // Where the name's last line ends, for the pill to follow it.
                property real lastLineWidth: 0
                property real lastLineY: 0
                property real lastLineHeight: name.implicitHeight
                readonly property bool pillShown: root.weightText !== ""
                readonly property real blank: name.font.pixelSize * 0.3
                readonly property bool pillOnLastLine: root.nameOneLine
                                                       || lastLineWidth + blank + pill.implicitWidth <= width

                x: quantity.implicitWidth + 6 * root.t
                width: Math.max(0, parent.width - x - (marks.visibleCount > 0 ? marks.implicitWidth + 6 * root.t : 0))
                implicitHeight: (root.nameOneLine ? nameLine.implicitHeight : name.implicitHeight)
                                + (pillShown && !pillOnLastLine ? pill.implicitHeight : 0)

                // The name wrapping over its lines. (A text that reports its lines does not
                // elide, so the name cut after one line is a text of its own.)
                Text {
                    id: name
                    objectName: root.nameOneLine ? "" : "rowName"
                    visible: !root.nameOneLine
                    width: parent.width
                    text: root.nameOneLine ? "" : root.nameText
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.family: AppTheme.labelMedium.family
                    font.pixelSize: root.nameSize
                    font.weight: root.nameWeight
                    font.strikeout: root.struckThrough
                    color: AppColor.blackTextColor
                    onLineLaidOut: function (line) {
                        if (line.isLast) {
                            nameBlock.lastLineWidth = line.implicitWidth;
                            nameBlock.lastLineY = line.y;
                            nameBlock.lastLineHeight = line.height;
                        }
                    }
                }
                // The name on one line: the pill keeps its room at the end and the name gives way.
                Text {
                    id: nameLine
                    objectName: root.nameOneLine ? "rowName" : ""
                    visible: root.nameOneLine
                    width: Math.max(0, Math.min(Math.ceil(naturalName.advanceWidth), parent.width
                                                - (nameBlock.pillShown ? nameBlock.blank + pill.implicitWidth : 0)))
                    text: root.nameOneLine ? root.nameText : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: name.font
                    color: AppColor.blackTextColor
                }
                TextMetrics {
                    id: naturalName
                    font: name.font
                    text: nameLine.text
                }
                OrderItemWeightLabel {
                    id: pill
                    objectName: "rowWeight"
                    visible: nameBlock.pillShown
                    x: root.nameOneLine ? nameLine.width + nameBlock.blank
                                        : nameBlock.pillOnLastLine ? nameBlock.lastLineWidth + nameBlock.blank : 0
                    y: root.nameOneLine ? (nameLine.implicitHeight - height) / 2
                                        : nameBlock.pillOnLastLine ? nameBlock.lastLineY + (nameBlock.lastLineHeight - height) / 2
                                                                   : name.implicitHeight
                    text: root.weightText
                    textScale: root.textScale
                }
            }

            Row {
                id: marks
                readonly property int visibleCount: (root.closeToServe ? 1 : 0) + (root.overtime ? 1 : 0)
                                                    + (root.voidMark ? 1 : 0) + (root.checkMark ? 1 : 0)
                anchors.right: parent.right
                y: Math.max(0, (Math.min(name.font.pixelSize * 1.21, parent.height) - height) / 2)
                spacing: 6 * root.t

                BlinkingWidget {
                    objectName: "markAlarm"
                    visible: root.closeToServe
                    width: root.iconSize
                    height: root.iconSize
                    KdsIcon {
                        name: "alarm.svg"
                        size: root.iconSize
                    }
                }
                KdsIcon {
                    objectName: "markWarning"
                    visible: root.overtime
                    name: "warning.svg"
                    size: root.iconSize
                }
                KdsIcon {
                    objectName: "markVoid"
                    visible: root.voidMark
                    name: "void_status.svg"
                    size: root.iconSize
                }
                KdsIcon {
                    objectName: "markCheck"
                    visible: root.checkMark
                    name: "check_circle_icon.svg"
                    color: AppColor.selectedColor
                    size: root.iconSize
                }
            }
        }

        // The choices, one a line each (a long one wrapping).
        Column {
            visible: root.choices.length > 0
            width: parent.width
            topPadding: root.choicesGap * root.t

            Repeater {
                model: root.choices
                delegate: Text {
                    required property string modelData
                    objectName: "rowChoice"
                    width: body.width
                    text: modelData
                    textFormat: Text.PlainText
                    // A choice can be an allergy: it wraps over as many lines as it needs.
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.family: AppTheme.labelMedium.family
                    font.pixelSize: Math.floor(10 * root.s)
                    font.weight: Font.Medium
                    font.strikeout: root.struckThrough
                    color: AppColor.greyTextColor
                }
            }
        }

        TicketNoteRow {
            objectName: "rowNote"
            visible: root.note !== ""
            width: parent.width
            text: root.note
            struckThrough: root.struckThrough
            textScale: root.textScale
            leftPadding: 4 * root.t
            rightPadding: 4 * root.t
            iconCentred: root.noteIconCentred
        }
    }

    MenuHighlightRing {
        objectName: "rowHighlight"
        anchors.fill: parent
        visible: root.highlighted
    }
}
