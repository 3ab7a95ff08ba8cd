pragma ComponentBehavior: Bound
import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// MenuSummaryColumn: beside the board, the resize handle (MenuSummaryResizeHandle) and the
// panel of running item totals (AllPagesMenuSummaryPanel), taking the presenter's width
// together; nothing at all while the summary is off or the board shows its history.
// The handle: a 2-pixel strip, or in edit mode a 26-pixel strip with a bar and a round grip
// that drags the panel wider (to the left) or narrower, in the primary colour while hovered
// or dragged. The panel: one row per dish ("3x Soup", a weighed dish by name alone) in
// alternating blues, the highlighted dish in the primary colour at 30 % with its border; a
// tap highlights a dish on the cards, a second tap clears it. Its text follows the ticket
// text scale.
//   presenter   the MenuSummaryPanelPresenter
//   screenWidth the window's width, for the default and the limits of the width
// Parts: "menuSummary", "summaryHandle", "summaryGrip", "summaryPanel", "summaryRow:<n>",
// "summaryEmpty".
Item {
    id: root
    objectName: "menuSummary"

    required property MenuSummaryPanelPresenter presenter
    property real screenWidth: 0

    readonly property real scale: presenter.textScale

    implicitWidth: presenter.width
    visible: presenter.shown
    onScreenWidthChanged: presenter.setScreenWidth(screenWidth)
    Component.onCompleted: presenter.setScreenWidth(screenWidth)

    Item {
        id: handle
        objectName: "summaryHandle"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: root.presenter.handleWidth

        readonly property bool active: root.presenter.handleActive
        readonly property color tint: active ? AppColor.primaryColor : AppColor.lightGreyColor

        Rectangle {
            visible: root.presenter.editMode
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            width: 3
            radius: 1.5
            color: handle.tint
            opacity: handle.active ? 1 : 0.6
        }
        Rectangle {
            objectName: "summaryGrip"
            visible: root.presenter.editMode
            anchors.centerIn: parent
            width: 24
            height: 24
            radius: 12
            color: handle.active ? AppColor.primaryColor : AppColor.whiteTextColor
            border.width: 1
            border.color: handle.active ? AppColor.primaryColor : AppColor.lightGreyColor
            KdsIcon {
                anchors.centerIn: parent
                name: "drag_horizontal_icon.svg"
                size: 16
                color: handle.active ? AppColor.whiteTextColor : AppColor.primaryColor
            }
        }
        MouseArea {
            id: dragArea
            anchors.fill: parent
            enabled: root.presenter.editMode
            hoverEnabled: true
            cursorShape: Qt.SizeHorCursor
            preventStealing: true
            // A drag starts only once the finger has moved sideways past the platform's drag
            // threshold: a tap, or a finger that rests, changes no width.
            property bool dragging: false
            property real pressX: 0
            property real lastX: 0
            onEntered: root.presenter.setHovering(true)
            onExited: root.presenter.setHovering(false)
            onPressed: (mouse) => {
                dragging = false
                pressX = mapToItem(null, mouse.x, mouse.y).x
                lastX = pressX
            }
            onPositionChanged: (mouse) => {
                if (!pressed) {
                    return
                }
                const x = mapToItem(null, mouse.x, mouse.y).x
                if (!dragging) {
                    if (Math.abs(x - pressX) <= Qt.styleHints.startDragDistance) {
                        return
                    }
                    dragging = true
                    root.presenter.dragStarted()
                }
                root.presenter.dragUpdated(x - lastX)
                lastX = x
            }
            onReleased: {
                if (dragging)
                    root.presenter.dragEnded()
                dragging = false
            }
            onCanceled: {
                if (dragging)
                    root.presenter.dragCanceled()
                dragging = false
            }
        }
    }

    Rectangle {
        id: panel
        objectName: "summaryPanel"
        anchors.left: handle.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: root.presenter.panelWidth
        color: "#C2D8FC"
        border.width: 2
        border.color: AppColor.lightGreyColor

        ListView {
            id: summaryList
            anchors.fill: parent
            anchors.margins: 2
            clip: true
            visible: count > 0
            // A list model, so that a change of totals redraws the rows that changed alone.
            model: root.presenter.rowModel
            boundsBehavior: Flickable.StopAtBounds

            delegate: Rectangle {
                id: row
                required property string quantityText
                required property string name
                required property bool highlighted
                required property color rowColor
                required property int index
                objectName: "summaryRow:" + index
                width: ListView.view.width
                height: content.implicitHeight + 8
                color: rowColor
                border.width: highlighted ? 1.5 : 0
                border.color: AppColor.primaryColor

                Row {
                    id: content
                    x: 4
                    y: 4
                    width: parent.width - 8
                    spacing: row.quantityText !== "" ? 6 : 0
                    Text {
                        id: quantity
                        text: row.quantityText
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pixelSize: AppTheme.labelSmall.pixelSize * root.scale
                        font.weight: Font.Bold
                        color: AppColor.blackTextColor
                    }
                    Text {
                        width: content.width - quantity.width - content.spacing
                        text: row.name
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: "Inter"
                        font.pixelSize: AppTheme.labelSmall.pixelSize * root.scale
                        font.weight: Font.Bold
                        color: AppColor.blackTextColor
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.presenter.tapRow(row.index)
                }
            }
        }

        Column {
            objectName: "summaryEmpty"
            visible: summaryList.count === 0
            anchors.centerIn: parent
            width: parent.width - 16
            topPadding: 12
            bottomPadding: 12
            spacing: 4
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.presenter.emptyTitle
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: AppTheme.labelSmall.pixelSize * root.scale
                font.weight: Font.Bold
                color: AppColor.blackTextColor
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.presenter.emptySubtitle
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: AppTheme.labelSmall.pixelSize * root.scale
                color: AppColor.greyTextColor
            }
        }
    }
}
