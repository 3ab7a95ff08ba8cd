pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kds.Theme
import Kds.Orders

// OrderActionRow: the bottom bar's buttons for the cook's selection, drawn from its
// presenter (OrderActionRowPresenter). The buttons stand 10 apart in a row that scrolls
// sideways and is clipped when it is wider than the bar; DETAIL, when shown, stays at the
// right, outside the scrolling part. A drop-down button opens its two-entry menu below it.
//   presenter   the OrderActionRowPresenter
// Parts: "orderActionRow", "orderActionRowScroll", "actionButton:<label>" for each button,
// "actionButton:DETAIL", "assignMenu", "assignMenuEntry:0" and "assignMenuEntry:1".
Item {
    id: root
    objectName: "orderActionRow"

    required property OrderActionRowPresenter presenter

    implicitHeight: 40

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 10

        Flickable {
            id: scroll
            objectName: "orderActionRowScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: buttons.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width

            Row {
                id: buttons
                height: scroll.height
                spacing: 10

                Repeater {
                    model: root.presenter.buttons

                    OrderActionButton {
                        id: button
                        required property var modelData
                        required property int index
                        objectName: "actionButton:" + modelData.label
                        height: buttons.height
                        label: modelData.label
                        stage: modelData.stage
                        busy: modelData.busy
                        dropDown: modelData.menuEntries.length > 0
                        onTapped: {
                            if (dropDown)
                                menu.openFor(button, index, modelData.menuEntries)
                            else
                                root.presenter.trigger(index)
                        }
                    }
                }
            }
        }

        OrderActionButton {
            objectName: "actionButton:DETAIL"
            visible: root.presenter.detail
            Layout.fillHeight: true
            Layout.preferredWidth: implicitWidth
            label: "DETAIL"
            stage: false
            onTapped: root.presenter.openDetail()
        }
    }

    Menu {
        id: menu
        objectName: "assignMenu"

        property int buttonIndex: -1
        property var entries: []

        function openFor(button, index, menuEntries) {
            buttonIndex = index
            entries = menuEntries
            const below = button.mapToItem(root, 0, button.height)
            popup(root, below.x, below.y)
        }

        Repeater {
            model: menu.entries

            MenuItem {
                required property var modelData
                required property int index
                objectName: "assignMenuEntry:" + index
                text: modelData
                onTriggered: root.presenter.chooseMenuEntry(menu.buttonIndex, index)
            }
        }
    }
}
