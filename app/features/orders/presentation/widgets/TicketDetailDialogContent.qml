import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// TicketDetailDialogContent: the ticket detail dialog inside its panel (a panel dialog of
// DialogService): the header with the title, the service badge, the subtitle and the close
// button; below it, scrolling, the summary rows with the note box, the timeline and the
// items with their progress tracks. Read-only: everything it shows is its presenter's
// (TicketDetailDialogPresenter), and all of it is plain text.
// Parts: "ticketDetailContent", "ticketDetailTitle", "ticketDetailBadge",
// "ticketDetailSubtitle", "ticketDetailClose", "ticketDetailBody",
// "detailSummary:<label>" (the value), "ticketDetailNote", "detailTimeline:<i>",
// "ticketDetailNoTimes", "ticketDetailItemCount", "detailTicketHeading:<i>",
// "detailCourseHeading:<i>", "detailEmptyTicket:<i>", "detailItem:<i>" with its
// "detailItemName" and "detailStep:<n>" (its label).
//
// Qt 6.4's qmllint takes every id read inside a delegate or a Component for an unqualified
// name, as it could be made elsewhere. A bound component (pragma ComponentBehavior: Bound)
// would tell it otherwise, but 6.4's Loader refuses to make one, and the items are Loaders of
// headingLine or itemRow; so the delegates and those two read the presenter through root's
// properties, checked where they are declared, in blocks that qmllint leaves unqualified.
Item {
    id: root
    objectName: "ticketDetailContent"

    required property TicketDetailDialogPresenter presenter
    required property int dialogId

    readonly property real u: AppTheme.scaleSize(1)
    readonly property real labelColumn: AppTheme.scaleSizeClamped(110, 200, 100)
    readonly property color noteColor: "#1F1CE9"
    readonly property int textSize: Math.max(13, Math.round(AppTheme.labelLarge.pixelSize))
    readonly property int smallSize: Math.max(11, Math.round(AppTheme.labelMedium.pixelSize))
    readonly property int timelineCount: presenter.timeline.length

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        // Header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Text {
                        objectName: "ticketDetailTitle"
                        Layout.fillWidth: implicitWidth > width
                        Layout.maximumWidth: implicitWidth
                        text: root.presenter.title
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.family: AppTheme.bodyMedium.family
                        font.pixelSize: Math.round(AppTheme.bodyMedium.pixelSize * 1.2)
                        font.weight: Font.Bold
                        color: AppColor.blackTextColor
                    }
                    Rectangle {
                        visible: root.presenter.serviceBadge !== ""
                        implicitWidth: badge.implicitWidth + 20
                        implicitHeight: badge.implicitHeight + 8
                        radius: height / 2
                        color: AppColor.primaryColor

                        Text {
                            id: badge
                            objectName: "ticketDetailBadge"
                            anchors.centerIn: parent
                            text: root.presenter.serviceBadge
                            textFormat: Text.PlainText
                            font.family: AppTheme.labelMedium.family
                            font.pixelSize: root.smallSize
                            font.weight: Font.DemiBold
                            color: AppColor.whiteTextColor
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
                Text {
                    objectName: "ticketDetailSubtitle"
                    Layout.fillWidth: true
                    text: root.presenter.subtitle
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.family: AppTheme.labelLarge.family
                    font.pixelSize: root.textSize
                    color: AppColor.greyTextColor
                }
            }
            DialogCloseButton {
                objectName: "ticketDetailClose"
                Layout.alignment: Qt.AlignTop
                filled: true
                tooltip: "Close"
                action: function () { DialogService.close(root.dialogId) }
            }
        }

        Flickable {
            id: body
            objectName: "ticketDetailBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: sections.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            ScrollIndicator.vertical: ScrollIndicator {
                active: body.contentHeight > body.height
            }

            Column {
                id: sections
                width: body.width - 12
                spacing: 18

                // Summary.
                Column {
                    width: parent.width
                    spacing: 6
                    visible: root.presenter.summary.length > 0 || root.presenter.note !== ""

                    Repeater {
                        model: root.presenter.summary
                        // qmllint disable unqualified
                        delegate: Row {
                            required property var modelData
                            width: sections.width
                            spacing: 8

                            Text {
                                width: root.labelColumn
                                text: modelData.label
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: AppTheme.labelLarge.family
                                font.pixelSize: root.textSize
                                color: AppColor.greyTextColor
                            }
                            Text {
                                objectName: "detailSummary:" + modelData.label
                                width: parent.width - root.labelColumn - parent.spacing
                                text: modelData.value
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                font.family: AppTheme.labelLarge.family
                                font.pixelSize: root.textSize
                                font.weight: Font.DemiBold
                                color: AppColor.blackTextColor
                            }
                        }
                        // qmllint enable unqualified
                    }
                    Rectangle {
                        visible: root.presenter.note !== ""
                        width: parent.width
                        implicitHeight: noteColumn.implicitHeight + 20
                        radius: 8
                        color: Qt.rgba(AppColor.primaryColor.r, AppColor.primaryColor.g, AppColor.primaryColor.b, 0.1)

                        KdsIcon {
                            x: 10
                            y: 10
                            name: "note.svg"
                            size: root.textSize
                            color: root.noteColor
                        }
                        Column {
                            id: noteColumn
                            x: 16 + root.textSize
                            y: 10
                            width: parent.width - x - 10
                            spacing: 2

                            Text {
                                text: "Note"
                                textFormat: Text.PlainText
                                font.family: AppTheme.labelLarge.family
                                font.pixelSize: root.textSize
                                font.weight: Font.Bold
                                color: AppColor.blackTextColor
                            }
                            Text {
                                objectName: "ticketDetailNote"
                                width: parent.width
                                text: root.presenter.note
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                font.family: AppTheme.labelLarge.family
                                font.pixelSize: root.textSize
                                color: root.noteColor
                            }
                        }
                    }
                }

                // Timeline.
                Column {
                    width: parent.width
                    spacing: 8

                    DetailSectionTitle { width: parent.width; title: "Timeline"; textSize: root.textSize }
                    Text {
                        objectName: "ticketDetailNoTimes"
                        visible: root.presenter.timeline.length === 0
                        text: root.presenter.emptyTimeline
                        textFormat: Text.PlainText
                        font.family: AppTheme.labelLarge.family
                        font.pixelSize: root.textSize
                        color: AppColor.greyTextColor
                    }
                    Column {
                        width: parent.width
                        Repeater {
                            model: root.presenter.timeline
                            // qmllint disable unqualified
                            delegate: Item {
                                id: timelineRow
                                required property var modelData
                                required property int index
                                readonly property bool last: index === root.timelineCount - 1

                                objectName: "detailTimeline:" + index
                                width: sections.width
                                implicitHeight: timelineLabel.implicitHeight + (last ? 0 : 12)

                                Rectangle {
                                    id: dot
                                    x: 2
                                    y: (timelineLabel.implicitHeight - height) / 2
                                    width: 10
                                    height: 10
                                    radius: 5
                                    color: AppColor.primaryColor
                                }
                                Rectangle {
                                    visible: !timelineRow.last
                                    x: dot.x + dot.width / 2 - 1
                                    y: dot.y + dot.height
                                    width: 2
                                    height: timelineRow.height - y + dot.y
                                    color: AppColor.lightGreyColor
                                }
                                Text {
                                    id: timelineLabel
                                    x: 24
                                    width: timelineRow.width - x - since.width - clock.width - 24
                                    text: timelineRow.modelData.label
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: AppTheme.labelLarge.family
                                    font.pixelSize: root.textSize
                                    font.weight: Font.DemiBold
                                    color: AppColor.blackTextColor
                                }
                                Text {
                                    id: since
                                    anchors.right: clock.left
                                    anchors.rightMargin: 16
                                    width: Math.max(implicitWidth, 90)
                                    horizontalAlignment: Text.AlignRight
                                    text: timelineRow.modelData.sincePrevious === ""
                                          ? "" : "+" + timelineRow.modelData.sincePrevious
                                    textFormat: Text.PlainText
                                    font.family: AppTheme.labelLarge.family
                                    font.pixelSize: root.textSize
                                    color: AppColor.greyTextColor
                                }
                                Text {
                                    id: clock
                                    anchors.right: parent.right
                                    text: timelineRow.modelData.time
                                    textFormat: Text.PlainText
                                    font.family: AppTheme.labelLarge.family
                                    font.pixelSize: root.textSize
                                    color: AppColor.blackTextColor
                                }
                            }
                            // qmllint enable unqualified
                        }
                    }
                }

                // Items.
                Column {
                    width: parent.width
                    spacing: 10

                    DetailSectionTitle {
                        width: parent.width
                        title: "Items"
                        trailing: root.presenter.itemCountLabel
                        trailingName: "ticketDetailItemCount"
                        textSize: root.textSize
                    }
                    Repeater {
                        model: root.presenter.items
                        // qmllint disable unqualified
                        delegate: Loader {
                            required property var modelData
                            required property int index

                            width: sections.width
                            sourceComponent: modelData.kind === TicketDetailDialogPresenter.Item ? itemRow : headingLine
                            onLoaded: {
                                item.entry = modelData;
                                item.entryIndex = index;
                            }
                        }
                        // qmllint enable unqualified
                    }
                }
            }
        }
    }

    // qmllint disable unqualified
    Component {
        id: headingLine
        Text {
            property var entry: ({})
            property int entryIndex: 0

            objectName: (entry.kind === TicketDetailDialogPresenter.Ticket ? "detailTicketHeading:"
                         : entry.kind === TicketDetailDialogPresenter.Course ? "detailCourseHeading:"
                                                                             : "detailEmptyTicket:") + entryIndex
            topPadding: entry.kind === TicketDetailDialogPresenter.Ticket && entryIndex > 0 ? 8 : 0
            text: entry.text || ""
            textFormat: Text.PlainText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            font.family: AppTheme.labelLarge.family
            font.pixelSize: entry.kind === TicketDetailDialogPresenter.Ticket ? root.textSize + 2 : root.smallSize
            font.weight: entry.kind === TicketDetailDialogPresenter.Empty ? Font.Normal : Font.Bold
            color: entry.kind === TicketDetailDialogPresenter.Ticket ? AppColor.primaryColor : AppColor.greyTextColor
        }
    }

    Component {
        id: itemRow
        Column {
            id: line
            property var entry: ({})
            property int entryIndex: 0

            objectName: "detailItem:" + entryIndex
            spacing: 4

            Item {
                width: line.width
                implicitHeight: Math.max(quantity.implicitHeight, nameFlow.implicitHeight)

                Text {
                    id: quantity
                    width: 40
                    text: line.entry.quantity || ""
                    textFormat: Text.PlainText
                    font.family: AppTheme.labelLarge.family
                    font.pixelSize: root.textSize
                    font.weight: Font.Bold
                    font.strikeout: line.entry.voided === true
                    color: AppColor.blackTextColor
                }
                Flow {
                    id: nameFlow
                    x: 40
                    width: parent.width - x
                    spacing: 6

                    Text {
                        objectName: "detailItemName"
                        width: Math.min(implicitWidth, nameFlow.width)
                        text: line.entry.name || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        font.family: AppTheme.labelLarge.family
                        font.pixelSize: root.textSize
                        font.weight: Font.Bold
                        font.strikeout: line.entry.voided === true
                        color: AppColor.blackTextColor
                    }
                    OrderItemWeightLabel {
                        visible: (line.entry.weight || "") !== ""
                        text: line.entry.weight || ""
                        textScale: root.textSize / Math.max(1, 8 * root.u)
                    }
                    KdsIcon {
                        visible: line.entry.voided === true
                        name: "void_status.svg"
                        size: root.textSize
                    }
                }
            }
            Column {
                x: 50
                width: line.width - x
                spacing: 2

                Repeater {
                    model: line.entry.bullets || []
                    delegate: Row {
                        required property var modelData
                        width: parent.width
                        spacing: 6

                        Text {
                            id: mark
                            text: "\u2022"
                            font.family: AppTheme.labelLarge.family
                            font.pixelSize: root.smallSize
                            color: modelData.kind === TicketDetailDialogPresenter.Note ? root.noteColor : AppColor.greyTextColor
                        }
                        Text {
                            width: parent.width - mark.width - parent.spacing
                            text: modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            font.family: AppTheme.labelLarge.family
                            font.pixelSize: root.smallSize
                            font.weight: modelData.kind === TicketDetailDialogPresenter.Note ? Font.DemiBold : Font.Normal
                            color: modelData.kind === TicketDetailDialogPresenter.Note ? root.noteColor : AppColor.greyTextColor
                        }
                    }
                }
            }
            DetailProgressTrack {
                x: 40
                width: Math.min(line.width - x, 560 * root.u + 240)
                steps: line.entry.steps || []
                textSize: root.smallSize
            }
        }
    }
    // qmllint enable unqualified
}
