import QtQuick
import Kds.Orders

// A column of ticket cards as the board stacks them: 6 pixels apart, each as wide as the
// column and as tall as its content.
Item {
    id: root

    required property var cards
    property real columnWidth: 300
    property real textScale: 1.0

    Column {
        objectName: "column"
        width: root.columnWidth
        spacing: 6

        Repeater {
            model: root.cards

            delegate: Item {
                id: slot

                required property QtObject card

                width: root.columnWidth
                height: ticket.height

                GroupByOrderList {
                    id: ticket
                    width: parent.width
                    card: slot.card
                    textScale: root.textScale
                }
            }
        }
    }
}
