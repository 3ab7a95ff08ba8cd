import QtQuick
import Kds.Theme
import Kds.Dashboard

// GroupByCategoryGridSection: the board's one section. It shows the current page's columns
// of cards, or, when the board's mode has no tickets, the mode's empty text centred in a
// box as high as the board.
//   presenter   the BoardSectionPresenter
//   columns     the current page's columns (BoardColumnsModel)
//   card        the card of one entry (given the card's presenter as `card`)
//   maxHeight   the board's height
// Parts: "boardSection", "boardEmptyText", and the columns view's.
Item {
    id: root
    objectName: "boardSection"

    required property BoardSectionPresenter presenter
    property var columns
    property Component card: null
    property real maxHeight: 0

    implicitHeight: root.presenter.hasTickets ? view.implicitHeight : maxHeight

    Text {
        objectName: "boardEmptyText"
        visible: !root.presenter.hasTickets
        anchors.centerIn: parent
        text: root.presenter.emptyText
        textFormat: Text.PlainText
        font.family: AppTheme.bodySmall.family
        font.pixelSize: AppTheme.bodySmall.pixelSize
        font.weight: Font.DemiBold
        color: AppColor.blackTextColor
    }

    TicketColumnsView {
        id: view
        visible: root.presenter.hasTickets
        width: parent.width
        columns: root.columns
        columnWidth: root.presenter.columnWidth
        gap: root.presenter.columnGap
        card: root.card
    }
}
