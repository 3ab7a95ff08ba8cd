pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// ServiceFilterDialogContent: the body of the "Customer Display" dialog, 0.4 of the window
// wide: the prompt, then the progress ring, the failure with "Retry", or one tick box per
// service filter and the full-width "Show". Everything it shows and does is its presenter's
// (ServiceFilterPresenter).
// Parts: "serviceFilterContent", "serviceFilterLoading", "serviceFilterError",
// "serviceFilterRetry", "serviceFilterNoServices", "serviceFilterTile_<index>",
// "serviceFilterShow".
Item {
    id: root
    objectName: "serviceFilterContent"

    required property ServiceFilterPresenter presenter
    required property int dialogId

    implicitWidth: Math.round((Window.width > 0 ? Window.width : 1280) * 0.4)
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 14

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.presenter.prompt
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppColor.greyTextColor
        }

        CircularProgressWidget {
            objectName: "serviceFilterLoading"
            Layout.alignment: Qt.AlignHCenter
            visible: root.presenter.body === ServiceFilterPresenter.Loading
        }

        ColumnLayout {
            objectName: "serviceFilterError"
            Layout.fillWidth: true
            visible: root.presenter.body === ServiceFilterPresenter.Error
            spacing: 8
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.presenter.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppTheme.bodyMedium
                color: AppColor.greyTextColor
            }
            Text {
                objectName: "serviceFilterRetry"
                Layout.alignment: Qt.AlignHCenter
                text: root.presenter.retryLabel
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

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.presenter.body === ServiceFilterPresenter.Options
            spacing: 10

            Text {
                objectName: "serviceFilterNoServices"
                Layout.fillWidth: true
                visible: root.presenter.noServices
                horizontalAlignment: Text.AlignHCenter
                text: root.presenter.noServicesText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppTheme.bodyMedium
                color: AppColor.greyTextColor
            }

            Repeater {
                model: root.presenter.tiles
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    required property int index
                    objectName: "serviceFilterTile_" + index
                    property bool ticked: modelData.ticked
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    radius: 10
                    border.width: 1
                    border.color: tile.ticked ? AppColor.primaryColor : AppColor.lightGreyColor
                    color: tile.ticked ? Qt.rgba(AppColor.primaryColor.r, AppColor.primaryColor.g,
                                                 AppColor.primaryColor.b, 0.12)
                                       : AppColor.whiteTextColor

                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        Rectangle {
                            width: 22
                            height: 22
                            radius: 4
                            anchors.verticalCenter: parent.verticalCenter
                            border.width: 2
                            border.color: AppColor.primaryColor
                            color: tile.ticked ? AppColor.primaryColor : "transparent"
                            Text {
                                anchors.centerIn: parent
                                visible: tile.ticked
                                text: "\u2713"
                                font.pixelSize: 16
                                font.weight: Font.Bold
                                color: AppColor.whiteTextColor
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.modelData.label
                            textFormat: Text.PlainText
                            font: AppTheme.bodyMedium
                            color: AppColor.blackTextColor
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.presenter.toggle(tile.index)
                    }
                }
            }

            CustomButtonWidget {
                objectName: "serviceFilterShow"
                Layout.fillWidth: true
                label: root.presenter.showLabel
                opacity: root.presenter.showEnabled ? 1.0 : 0.5
                enabled: root.presenter.showEnabled
                // The presenter's owner closes the dialog once the choice is made.
                onTapped: root.presenter.show()
            }
        }
    }
}
