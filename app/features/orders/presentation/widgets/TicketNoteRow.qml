import QtQuick
import Kds.Theme
import Kds.Widgets

// TicketNoteRow: a kitchen note, the note icon before its first line (or centred on the
// text's height) and the text in blue, wrapping over as many lines as it needs. Used for a
// ticket's note and for a line's.
//   text            the note (plain text)
//   struckThrough   the line it belongs to is done
//   textScale       the ticket text scale
//   iconCentred     the icon stands at the middle of the text's height, not its first line
//   topPadding, bottomPadding, leftPadding, rightPadding   room around it (0 by default)
// The icon takes 8 scaled units and 2 units of the ticket scale separate it from the text.
Item {
    id: root

    property string text
    property bool struckThrough: false
    property real textScale: 1.0
    property real topPadding: 0
    property real bottomPadding: 0
    property real leftPadding: 0
    property real rightPadding: 0
    property bool iconCentred: false

    readonly property real s: AppTheme.scaleSize(1) * textScale
    readonly property color noteColor: "#1F1CE9"

    implicitHeight: topPadding + label.implicitHeight + bottomPadding

    KdsIcon {
        id: icon
        x: root.leftPadding
        // Centred on the first line, or on the whole text.
        y: root.topPadding + Math.max(0, ((root.iconCentred ? label.implicitHeight : label.firstLineHeight) - height) / 2)
        name: "note.svg"
        color: root.noteColor
        size: 8 * root.s
    }
    Text {
        id: label
        property real firstLineHeight: font.pixelSize * 1.21

        objectName: "noteText"
        x: icon.x + icon.width + 2 * root.textScale
        y: root.topPadding
        width: Math.max(0, root.width - x - root.rightPadding)
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        font.family: AppTheme.labelMedium.family
        font.pixelSize: Math.floor(10 * root.s)
        font.weight: Font.DemiBold
        font.strikeout: root.struckThrough
        color: root.noteColor
        onLineLaidOut: function (line) {
            if (line.number === 0)
                firstLineHeight = line.height;
        }
    }
}
