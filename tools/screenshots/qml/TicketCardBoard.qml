pragma ComponentBehavior: Bound
import QtQuick
import Kds.Theme
import Kds.Orders

// Columns of ticket cards as the board packs them, for the screenshots: each column a list
// of cards (TicketCardListModel) stacked 6 pixels apart, the columns 6 pixels apart.
Rectangle {
    id: root

    required property var columns
    property real columnWidth: 300
    property real textScale: 1.0

    color: AppColor.darkGreyColor

    Row {
        x: 2
        y: 5
        spacing: 6

        Repeater {
            model: root.columns

            delegate: Column {
                id: column
                required property var modelData

                width: root.columnWidth
                spacing: 6

                Repeater {
                    model: column.modelData

                    delegate: Item {
                        id: slot

                        required property TicketCardPresenter card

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
    }
}
