pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets

// DetailProgressTrack: an item's stages in the ticket detail dialog, one node a stage
// joined by connectors. A reached node is filled in its stage's colour with a white check
// mark, a pending one is a grey ring holding its number; under each, its label and time.
// A connector up to the last reached node is a bar in the next node's colour, after it a
// dashed grey line; the time between two reached nodes stands above it, shrunk to fit.
//   steps      {label, color, reached, number, time, solidConnector, connectorDuration}
//   textSize   the dialog's small text size
// Inner parts: "detailStep:<number>" (a node's label).
Item {
    id: root

    property var steps: []
    property int textSize: 12

    readonly property real node: AppTheme.scaleSizeClamped(22, 30, 20)
    readonly property real nodeColumn: Math.max(node, textSize * 6)
    // Room above the nodes for the durations over the connectors.
    readonly property real durationRoom: textSize + 4

    implicitHeight: durationRoom + row.implicitHeight

    RowLayout {
        id: row
        y: root.durationRoom
        width: root.width
        spacing: 0

        Repeater {
            model: root.steps
            delegate: RowLayout {
                id: stepCell
                required property var modelData
                required property int index

                Layout.fillWidth: index > 0
                spacing: 0

                // The connector that leads to this node.
                Item {
                    visible: stepCell.index > 0
                    Layout.fillWidth: true
                    Layout.minimumWidth: 24
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: root.node

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: bar.top
                        anchors.bottomMargin: 3
                        width: Math.max(0, parent.width - 8)
                        horizontalAlignment: Text.AlignHCenter
                        text: stepCell.modelData.connectorDuration
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 7
                        font.family: AppTheme.labelMedium.family
                        font.pixelSize: root.textSize - 1
                        color: AppColor.greyTextColor
                    }
                    Rectangle {
                        id: bar
                        visible: stepCell.modelData.solidConnector
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: stepCell.modelData.color
                    }
                    // Dashes 3 pixels long every 7 along the middle of a 2-pixel strip.
                    Item {
                        visible: !stepCell.modelData.solidConnector
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 2
                        clip: true

                        Repeater {
                            model: Math.max(0, Math.floor((parent.width + 4) / 7))
                            delegate: Rectangle {
                                required property int index
                                x: 2 + index * 7
                                width: 3
                                height: 2
                                radius: 1
                                color: AppColor.lightGreyColor
                            }
                        }
                    }
                }

                Column {
                    Layout.preferredWidth: root.nodeColumn
                    Layout.alignment: Qt.AlignTop
                    spacing: 2

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: root.node
                        height: root.node
                        radius: width / 2
                        color: stepCell.modelData.reached ? stepCell.modelData.color : AppColor.whiteTextColor
                        border.width: stepCell.modelData.reached ? 0 : 2
                        border.color: AppColor.lightGreyColor

                        KdsIcon {
                            visible: stepCell.modelData.reached
                            anchors.centerIn: parent
                            name: "check_icon.svg"
                            size: root.node * 0.6
                            color: AppColor.whiteTextColor
                        }
                        Text {
                            visible: !stepCell.modelData.reached
                            anchors.centerIn: parent
                            text: stepCell.modelData.number
                            textFormat: Text.PlainText
                            font.family: AppTheme.labelMedium.family
                            font.pixelSize: Math.round(root.node * 0.45)
                            font.weight: Font.DemiBold
                            color: AppColor.greyTextColor
                        }
                    }
                    Text {
                        objectName: "detailStep:" + stepCell.modelData.number
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: stepCell.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: AppTheme.labelMedium.family
                        font.pixelSize: root.textSize
                        font.weight: stepCell.modelData.reached ? Font.Bold : Font.Normal
                        color: stepCell.modelData.reached ? AppColor.blackTextColor : AppColor.greyTextColor
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: stepCell.modelData.time
                        textFormat: Text.PlainText
                        font.family: AppTheme.labelMedium.family
                        font.pixelSize: root.textSize - 1
                        color: AppColor.greyTextColor
                    }
                }
            }
        }
    }
}
