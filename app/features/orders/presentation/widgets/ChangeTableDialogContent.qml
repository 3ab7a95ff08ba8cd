pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// ChangeTableDialogContent: the body of the change-table dialog, 0.6 of the window wide:
// the area tabs, "Tables", the offline notice, the search field, the table area (spinner,
// failure with "Retry", tiles five to a row, or a grey line) and the full-width Apply.
// Everything it shows and does is its presenter's (ChangeTableDialogPresenter).
// Parts: "changeTableContent", "changeTableOffline", "changeTableSearch",
// "changeTableLoading", "changeTableFailed", "changeTableRetry", "changeTableEmpty",
// "tableTile:<name>", "changeTableApply".
Item {
    id: root
    objectName: "changeTableContent"

    required property ChangeTableDialogPresenter presenter
    required property int dialogId

    implicitWidth: Math.round((Window.width > 0 ? Window.width : 1280) * 0.6)
    implicitHeight: column.implicitHeight

    Connections {
        target: root.presenter
        // Later: closing destroys this view, which must not happen inside its own handler.
        // (Qt 6.4's type description of Qt has callLater as a property, not a method.)
        function onCloseRequested() { Qt.callLater(DialogService.close, root.dialogId) } // qmllint disable type
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 14

        AreaTabRow {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            areas: root.presenter.areas
            onChosen: index => root.presenter.selectArea(index)
        }
        Text {
            text: "Tables"
            textFormat: Text.PlainText
            font.family: AppTheme.bodyMedium.family
            font.pixelSize: AppTheme.bodyMedium.pixelSize
            font.weight: Font.Bold
            color: AppColor.blackTextColor
        }
        Rectangle {
            objectName: "changeTableOffline"
            visible: root.presenter.showingSaved
            Layout.fillWidth: true
            implicitHeight: notice.implicitHeight + 20
            radius: 8
            color: Qt.rgba(AppColor.processStatusColor.r, AppColor.processStatusColor.g,
                           AppColor.processStatusColor.b, 0.15)
            Row {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                KdsIcon {
                    id: offlineIcon
                    name: "wifi_off_icon.svg"
                    size: 20
                    color: AppColor.blackTextColor
                }
                Text {
                    id: notice
                    width: parent.width - offlineIcon.width - parent.spacing
                    text: root.presenter.offlineNotice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppTheme.bodySmall
                    color: AppColor.blackTextColor
                }
            }
        }
        TextFormFieldWidget {
            objectName: "changeTableSearch"
            Layout.fillWidth: true
            hint: "Search tables"
            prefixIcon: "search_icon.svg"
            onEdited: text => root.presenter.setQuery(text)
        }
        Item {
            id: area
            Layout.fillWidth: true
            Layout.preferredHeight: root.presenter.tableArea === ChangeTableDialogPresenter.Tiles ? Math.min(320, tiles.implicitHeight) : 90

            CircularProgressWidget {
                objectName: "changeTableLoading"
                anchors.centerIn: parent
                visible: root.presenter.tableArea === ChangeTableDialogPresenter.Loading
            }
            Column {
                objectName: "changeTableFailed"
                anchors.centerIn: parent
                spacing: 8
                visible: root.presenter.tableArea === ChangeTableDialogPresenter.Failed
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Failed to load tables"
                    textFormat: Text.PlainText
                    font: AppTheme.bodyMedium
                    color: AppColor.greyTextColor
                }
                Text {
                    objectName: "changeTableRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Retry"
                    textFormat: Text.PlainText
                    font.family: AppTheme.bodyMedium.family
                    font.pixelSize: AppTheme.bodyMedium.pixelSize
                    font.weight: Font.Bold
                    color: AppColor.primaryColor
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -8
                        onClicked: root.presenter.retry()
                    }
                }
            }
            Text {
                objectName: "changeTableEmpty"
                anchors.centerIn: parent
                width: parent.width
                visible: root.presenter.tableArea === ChangeTableDialogPresenter.Empty
                horizontalAlignment: Text.AlignHCenter
                text: root.presenter.emptyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppTheme.bodyMedium
                color: AppColor.greyTextColor
            }
            Flickable {
                anchors.fill: parent
                visible: root.presenter.tableArea === ChangeTableDialogPresenter.Tiles
                clip: true
                contentWidth: width
                contentHeight: tiles.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                Flow {
                    id: tiles
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: root.presenter.tables
                        Rectangle {
                            id: tile
                            required property var modelData
                            required property int index
                            objectName: "tableTile:" + modelData.name
                            width: Math.floor((area.width - 40) / 5)
                            height: 56
                            radius: 8
                            color: modelData.selected ? AppColor.primaryColor : AppColor.lightGreyColor
                            Text {
                                anchors.fill: parent
                                anchors.margins: 6
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: tile.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: AppTheme.bodySmall.family
                                font.pixelSize: AppTheme.bodySmall.pixelSize
                                font.weight: Font.DemiBold
                                color: tile.modelData.selected ? AppColor.whiteTextColor : AppColor.blackTextColor
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.presenter.toggleTable(tile.index)
                            }
                        }
                    }
                }
            }
        }
        CustomButtonWidget {
            objectName: "changeTableApply"
            Layout.fillWidth: true
            label: root.presenter.applyLabel
            busy: root.presenter.submitting
            onTapped: root.presenter.apply()
        }
    }
}
