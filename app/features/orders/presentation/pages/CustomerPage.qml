pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// CustomerPage: the customer pick-up display (CustomerPagePresenter): "In preparation" on
// the left, "Ready to collect" on the right, the newest ready order twice as large, and
// the exit button at the top right. It places the cells its presenter computes.
// Parts: "customerPage", "customerWaitingPanel", "customerWaiting", "customerPrepPanel", "customerReadyPanel",
// "customerPrepEmpty", "customerReadyEmpty", "customerCell" (every card), "customerExit".
Rectangle {
    id: root
    objectName: "customerPage"

    required property CustomerPagePresenter presenter

    color: AppColor.customerBgColor

    Component.onCompleted: presenter.start()

    component Hint: Text {
        anchors.centerIn: parent
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: "Inter"
        font.pixelSize: 20
        font.weight: Font.Medium
        color: AppColor.customerMutedTextColor
    }

    component NumberCard: Rectangle {
        property var cell
        x: cell.x
        y: cell.y
        width: cell.width
        height: cell.height
        radius: cell.hero ? 24 : 16
        color: cell.ready ? AppColor.customerReadyColor : AppColor.customerPrepCardColor
        objectName: "customerCell"
        property string text: cell.text

        Text {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: parent.cell.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            lineHeight: 1.0
            font.family: "Inter"
            font.weight: Font.Bold
            font.letterSpacing: 1
            font.pixelSize: AppTheme.scaleSize(parent.cell.hero ? 65 : 25)
            color: parent.cell.ready ? AppColor.whiteTextColor : AppColor.customerPrepTextColor
        }
    }

    // One panel: its header (with an optional dot), 12 pixels, then the grid area.
    component Panel: Rectangle {
        id: panel
        property string title
        property color dot: "transparent"
        property bool empty
        property string emptyText
        property bool ready
        property string emptyName

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12

            Row {
                spacing: 10
                Rectangle {
                    visible: panel.dot.a > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    radius: 7
                    color: panel.dot
                }
                Text {
                    text: panel.title
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pixelSize: 26
                    font.weight: Font.DemiBold
                    color: AppColor.whiteTextColor
                }
            }

            Item {
                id: area
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                Hint {
                    objectName: panel.emptyName
                    visible: panel.empty
                    text: panel.emptyText
                }
                Repeater {
                    // Asked again for every board: the cells change with the revision, which
                    // a binding must read to follow (a bare read of it would be compiled away).
                    model: root.presenter.revision < 0 ? []
                           : panel.ready ? root.presenter.readyCells(area.width, area.height)
                                         : root.presenter.prepCells(area.width, area.height)
                    delegate: NumberCard {
                        required property var modelData
                        cell: modelData
                    }
                }
            }
        }
    }

    Item {
        anchors.fill: parent

        // Before the first board: the hint in the muted text on a panel's colour, where the
        // page's white would leave it unreadable.
        Rectangle {
            objectName: "customerWaitingPanel"
            anchors.fill: parent
            visible: root.presenter.waiting
            color: AppColor.customerPanelReadyColor

            Hint {
                objectName: "customerWaiting"
                text: root.presenter.waitingText
                font.pixelSize: 22
            }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            visible: !root.presenter.waiting

            Panel {
                objectName: "customerPrepPanel"
                title: root.presenter.prepTitle
                color: AppColor.customerPanelPrepColor
                empty: root.presenter.prepEmpty
                emptyText: root.presenter.prepEmptyText
                emptyName: "customerPrepEmpty"
                ready: false
            }
            Panel {
                objectName: "customerReadyPanel"
                title: root.presenter.readyTitle
                dot: AppColor.customerReadyColor
                color: AppColor.customerPanelReadyColor
                empty: root.presenter.readyEmpty
                emptyText: root.presenter.readyEmptyText
                emptyName: "customerReadyEmpty"
                ready: true
            }
        }

        DialogCloseButton {
            objectName: "customerExit"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            filled: false
            tooltip: root.presenter.exitTooltip
            action: function() { root.presenter.exit(); }
        }
    }
}
