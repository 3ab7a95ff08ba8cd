pragma ComponentBehavior: Bound
import QtQuick
import Kds.Theme
import Kds.Dashboard

// DashboardCategoryHeader: the mode header in the top bar: "BY ORDER", "ON HOLD" and
// "HISTORY", each with its count badge, in one rounded dark-grey box. The selected tile is
// filled with the primary colour (white label, white badge with a primary count); a divider
// stands between two tiles only when neither is selected. A tile too narrow for its label
// shows the badge alone. Nothing is shown before the first loaded board.
//   presenter   the DashboardCategoryHeaderPresenter
// Parts: "modeHeader", "modeTile:<label>", "modeCount:<label>".
Rectangle {
    id: root
    objectName: "modeHeader"

    required property DashboardCategoryHeaderPresenter presenter

    readonly property real badgeSize: presenter.badgeSizeFor(AppTheme.labelSmall.pixelSize)

    visible: presenter.hasBoard
    radius: 8
    color: AppColor.darkGreyColor

    Item {
        id: tiles
        anchors.fill: parent
        anchors.margins: 2

        readonly property real tileWidth: (width - 2 * 1) / 3

        // Three tiles that stay: a new count changes their texts, not the tiles.
        Repeater {
            model: 3

            Item {
                id: slot
                required property int index
                readonly property var modelData: root.presenter.segments[index] ?? {label: "", count: "", selected: false}
                x: index * (tiles.tileWidth + 1)
                width: tiles.tileWidth + (index < 2 ? 1 : 0)
                height: tiles.height

                Rectangle {
                    id: tile
                    objectName: "modeTile:" + slot.modelData.label
                    width: tiles.tileWidth
                    height: parent.height
                    radius: 7
                    color: slot.modelData.selected ? AppColor.primaryColor : "transparent"
                    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }

                    readonly property bool showsLabel: root.presenter.showsLabel(width, root.badgeSize)

                    Row {
                        anchors.centerIn: parent
                        spacing: 6

                        Text {
                            visible: tile.showsLabel
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, tile.width - root.badgeSize - 6 - 12)
                            text: slot.modelData.label
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            font.family: "Inter"
                            font.pixelSize: AppTheme.labelSmall.pixelSize
                            font.weight: Font.Bold
                            color: slot.modelData.selected ? AppColor.whiteTextColor : AppColor.blackTextColor
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            height: root.badgeSize
                            width: Math.max(root.badgeSize, count.implicitWidth + 8)
                            radius: root.badgeSize / 2
                            color: slot.modelData.selected ? AppColor.whiteTextColor : AppColor.primaryColor

                            FixedDigitsText {
                                id: count
                                objectName: "modeCount:" + slot.modelData.label
                                anchors.centerIn: parent
                                scale: Math.min(1, (root.badgeSize * 1.6) / Math.max(1, implicitWidth))
                                text: slot.modelData.count
                                font: Qt.font({family: "Inter", weight: Font.Bold,
                                               pixelSize: AppTheme.labelSmall.pixelSize})
                                color: slot.modelData.selected ? AppColor.primaryColor : AppColor.whiteTextColor
                            }
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.presenter.tap(slot.index)
                    }
                }

                Rectangle {
                    visible: slot.index < 2
                    x: tiles.tileWidth
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: parent.height / 2
                    color: AppColor.brightGreyColor
                    opacity: (slot.index === 0 ? root.presenter.leftDividerVisible
                                               : root.presenter.rightDividerVisible) ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                }
            }
        }
    }
}
