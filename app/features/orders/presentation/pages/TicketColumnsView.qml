pragma ComponentBehavior: Bound
import QtQuick
import Kds.Widgets

// TicketColumnsView: columns of cards side by side, aligned at the top, with a gap between
// two columns and between two cards and none at the edges. Each column is a list of cards
// keyed by card and page, so a card keeps its delegate while it stays in its column on the
// page shown. A card fades in over 250 ms from when its delegate is made, so the first frame
// that holds it already draws it as far into the fade as it is (EntryTween).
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
                // Each card fades in as it first shows on a page; its list keys it by the page,
                // so a page change shows every card anew. A new card is laid out as it is made,
                // not at the next frame: until then it stands at the column's top, over the
                // first card, and a tap in that pass of the event loop would reach it instead
                // of the card under the finger (it takes taps while it fades in).
                onItemAdded: function (index, item) {
                    item.opacity = 0;
                    fadeIn.createObject(item, {target: item});
                    column.forceLayout();
                }
            }
        }
    }

    Component {
        id: fadeIn
        EntryTween {
            property: "opacity"
            from: 0
            to: 1
            duration: 250
        }
    }
}
