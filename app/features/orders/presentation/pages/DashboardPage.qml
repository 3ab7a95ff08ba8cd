import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard
import Kds.Orders

// DashboardPage: the kitchen board screen. The connection banner above the page frame;
// in the frame the 40-pixel top bar, the board body and the bottom bar. The body follows
// the board's state: the progress ring while loading, the failure text with "Try Again",
// or the loaded board: the board area (scrolling vertically, swiped sideways to turn
// pages), the menu summary panel beside it, the multi-select actions and the scroll buttons
// above it. What it shows and what a gesture does is its presenter's
// (DashboardController).
//   presenter          the DashboardController
//   card               the delegate of one card on the board (it gets the card list's roles:
//                      card, cardKey); by default the current-orders card
//   topBar             the top bar's component; by default the chrome's (CustomAppBar),
//                      when the presenter has a chrome, else an empty 40-pixel bar
//   summaryPanel       the menu summary panel with its handle; by default the chrome's
//                      (MenuSummaryColumn), else none and the board takes the width
//   multiSelectActions the floating multi-select actions; by default MultiSelectFloatingActions
//                      over the presenter's multiSelect (none without one)
//   actionRow, editBar the bottom bar's slots; the action row by default OrderActionRow over
//                      the presenter's actionRow (none without one), the edit bar by default
//                      the chrome's (BoardEditBar)
// Parts: "dashboardPage", "dashboardTopBar", "dashboardLoading", "dashboardFailure",
// "dashboardFailureText", "tryAgain", "dashboardBoard", "boardArea", "scrollButtons",
// "scrollUp", "scrollDown", and those of the section, the bottom bar and the banner.
Item {
    id: root
    objectName: "dashboardPage"

    required property DashboardController presenter
    property Component card: ticketCard
    property Component topBar: null
    property Component summaryPanel: null
    property Component multiSelectActions: presenter.multiSelect ? defaultMultiSelectActions : null
    property Component actionRow: presenter.actionRow ? defaultActionRow : null
    property Component editBar: null

    // What the components at the end hand on of the presenter, read here where qmllint
    // checks it (it cannot inside those components; see the note above them).
    readonly property OrderActionRowPresenter actionRowPresenter: presenter.actionRow
    readonly property MultiSelectActionsPresenter multiSelectPresenter: presenter.multiSelect
    readonly property DashboardChrome chrome: presenter.chrome
    readonly property BoardEditBarPresenter editBarPresenter: chrome ? chrome.editBar : null
    readonly property MenuSummaryPanelPresenter summaryPresenter: chrome ? chrome.summary : null
    readonly property real cardWidth: presenter.section ? presenter.section.columnWidth : 0
    readonly property real cardTextScale: presenter.section ? presenter.section.textScale : 1.0
    readonly property bool scrollButtonsVisible: presenter.scrollButtonsVisible

    Component.onCompleted: presenter.start()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ConnectionBanner {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: AppColor.whiteTextColor

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                Loader {
                    objectName: "dashboardTopBar"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    sourceComponent: root.topBar ? root.topBar : root.presenter.chrome ? chromeTopBar : null
                }

                Item {
                    id: body
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    CircularProgressWidget {
                        objectName: "dashboardLoading"
                        anchors.centerIn: parent
                        visible: root.presenter.body === DashboardController.Loading
                    }

                    Column {
                        objectName: "dashboardFailure"
                        anchors.centerIn: parent
                        width: parent.width - 40
                        spacing: 10
                        visible: root.presenter.body === DashboardController.Failure

                        Text {
                            objectName: "dashboardFailureText"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.presenter.failureText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: "Inter"
                            font.pixelSize: AppTheme.scaleSize(18)
                            font.weight: Font.Bold
                            color: AppColor.greyTextColor
                        }
                        Text {
                            objectName: "tryAgain"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: root.presenter.tryAgainLabel
                            textFormat: Text.PlainText
                            font.family: "Inter"
                            font.pixelSize: AppTheme.bodyMedium.pixelSize
                            font.weight: Font.Bold
                            color: AppColor.secondaryColor

                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -8
                                onClicked: root.presenter.tryAgain()
                            }
                        }
                    }

                    // Made while the board loads, in the window's spare time, and finished at
                    // once should the board come first: the turn that brings a large board then
                    // only fills it. Kept while a board loads again.
                    Loader {
                        objectName: "dashboardBoard"
                        anchors.fill: parent
                        active: root.presenter.body !== DashboardController.Failure
                        asynchronous: root.presenter.body !== DashboardController.Loaded
                        visible: root.presenter.body === DashboardController.Loaded
                        sourceComponent: loadedBoard
                    }
                }

                OrderBottom {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    presenter: root.presenter.bottom
                    actionRow: root.actionRow
                    editBar: root.editBar ? root.editBar : root.presenter.chrome ? chromeEditBar : null
                }
            }
        }
    }

    SyncFailureToastHost {
        anchors.fill: parent
    }

    // Qt 6.4's qmllint takes every id read inside a Component for an unqualified name, as
    // the component could be made elsewhere. A bound component (pragma ComponentBehavior:
    // Bound) would tell it otherwise, but 6.4's Loader refuses to make one; these are all
    // made by Loaders (the card by the board's columns).
    // qmllint disable unqualified
    Component {
        id: defaultActionRow
        OrderActionRow {
            presenter: root.actionRowPresenter
        }
    }

    Component {
        id: defaultMultiSelectActions
        MultiSelectFloatingActions {
            presenter: root.multiSelectPresenter
        }
    }

    Component {
        id: chromeTopBar
        CustomAppBar {
            chrome: root.chrome
        }
    }
    Component {
        id: chromeEditBar
        BoardEditBar {
            presenter: root.editBarPresenter
        }
    }
    Component {
        id: chromeSummary
        MenuSummaryColumn {
            presenter: root.summaryPresenter
            screenWidth: root.width
        }
    }

    Component {
        id: ticketCard

        // A card is as wide as its column and as tall as its content. (Its width is the
        // section's, not its parent's: a card that leaves the board loses its parent before it
        // goes, and must not lay itself out again for that.)
        Item {
            id: slot
            required property TicketCardPresenter card

            width: root.cardWidth
            height: ticket.height

            GroupByOrderList {
                id: ticket
                width: parent.width
                card: slot.card
                textScale: root.cardTextScale
            }
        }
    }

    Component {
        id: loadedBoard

        Item {
            id: layers

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 2
                anchors.rightMargin: 2
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                spacing: 0

                BoardArea {
                    id: area
                    objectName: "boardArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    presenter: root.presenter
                    screenWidth: root.width
                    card: root.card
                }
                Loader {
                    Layout.fillHeight: true
                    // The panel's own width, also when it shrinks to nothing.
                    Layout.preferredWidth: item ? (item as Item).implicitWidth : 0
                    sourceComponent: root.summaryPanel ? root.summaryPanel
                                                       : root.chrome ? chromeSummary : null
                }
            }

            Loader {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 16
                anchors.bottomMargin: 16
                sourceComponent: root.multiSelectActions
            }

            Column {
                objectName: "scrollButtons"
                visible: root.scrollButtonsVisible
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 120
                width: 70
                height: 170
                spacing: 30

                component ScrollButton: Item {
                    id: button
                    property string icon
                    signal tapped()
                    width: parent.width
                    height: (parent.height - (parent as Column).spacing) / 2

                    KdsIcon {
                        anchors.centerIn: parent
                        name: button.icon
                        size: 40
                        color: AppColor.primaryColor
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: button.tapped()
                    }
                }

                ScrollButton {
                    objectName: "scrollUp"
                    icon: "chevron_up_icon.svg"
                    onTapped: area.scrollToTop()
                }
                ScrollButton {
                    objectName: "scrollDown"
                    icon: "chevron_down_icon.svg"
                    onTapped: area.scrollToBottom()
                }
            }
        }
    }
    // qmllint enable unqualified
}
