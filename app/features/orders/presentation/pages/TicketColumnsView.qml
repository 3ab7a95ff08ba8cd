import QtQuick

// TicketColumnsView: columns of cards side by side, aligned at the top, with a gap between
// two columns and between two cards and none at the edges. Each column is a list of cards
// keyed by card, so a card keeps its delegate while it stays in its column.
//   columns       a model of columns, each with a `cards` list model
//   columnWidth   the width of every column; the cards are stretched to it
//   gap           between columns and between cards
//   card          the delegate of one card; it gets the row's roles (card, cardKey, ...)
// Parts: "boardColumn" for each column.
Row {
    id: root

    property var columns
    property real columnWidth: 0
    property real gap: 6
    property Component card: null

    spacing: gap

    Repeater {
        model: root.columns

        delegate: Column {
            id: column
            required property var cards

            objectName: "boardColumn"
            width: root.columnWidth
            spacing: root.gap

            Repeater {
                model: column.cards
                delegate: root.card
            }
        }
    }
}
