pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// AppBarMenuDropdown: the menu button at the left end of the top bar (40 pixels wide, a
// vertical three-dot icon) and its menu 8 pixels below, built afresh each time it opens.
// Each entry is 48 pixels high: its icon, a 14-pixel gap, the label and an optional grey
// note; dividers between entries; a disabled entry is grey and cannot be chosen. The reload
// loading dialog ("Reloading data...") stands over the window while the presenter says so.
//   presenter   the AppBarMenuPresenter
// Parts: "appMenuButton", "appMenu", "appMenuEntry:<action>", "reloadLoadingDialog".
AppBarButton {
    id: root
    objectName: "appMenuButton"

    required property AppBarMenuPresenter presenter

    implicitWidth: 40
    icon: "more_vertical_icon.svg"
    iconSize: AppTheme.scaleSizeClamped(22, 28, 18)
    menuOpen: menu.visible
    tooltip: presenter.tooltip
    onTapped: {
        if (menu.opened) {
            menu.close()
            return
        }
        presenter.open()
        menu.open()
    }

    Popup {
        id: menu
        objectName: "appMenu"
        y: root.height + 8
        width: 250
        padding: 0
        topPadding: 4
        bottomPadding: 4
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

        background: Rectangle {
            color: AppColor.whiteTextColor
            radius: 12
            border.width: 1
            border.color: AppColor.lightGreyColor
        }

        contentItem: Column {
            Repeater {
                model: root.presenter.entries
                Item {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "appMenuEntry:" + modelData.action
                    width: parent.width
                    height: 48

                    Rectangle {
                        visible: entry.index > 0
                        anchors.top: parent.top
                        anchors.left: parent.left
                        anchors.right: parent.right
                        height: 1
                        color: AppColor.brightGreyColor
                    }
                    KdsIcon {
                        id: glyph
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.modelData.icon
                        size: AppTheme.scaleSizeClamped(18, 22, 16)
                        color: !entry.modelData.enabled ? AppColor.lightGreyColor
                             : entry.modelData.danger ? AppColor.redColor : AppColor.primaryColor
                    }
                    Column {
                        anchors.left: glyph.right
                        anchors.leftMargin: 14
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "appMenuEntryLabel"
                            width: parent.width
                            text: entry.modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: "Inter"
                            font.pixelSize: AppTheme.scaleSizeClamped(15, 17, 14)
                            font.weight: Font.Medium
                            color: entry.modelData.enabled ? AppColor.blackTextColor : AppColor.greyTextColor
                        }
                        Text {
                            width: parent.width
                            visible: entry.modelData.note !== ""
                            text: entry.modelData.note
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: "Inter"
                            font.pixelSize: AppTheme.scaleSizeClamped(11, 13, 10)
                            color: AppColor.greyTextColor
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: entry.modelData.enabled
                        onClicked: {
                            menu.close()
                            root.presenter.select(entry.modelData.action)
                        }
                    }
                }
            }
        }
    }

    Popup {
        id: loading
        objectName: "reloadLoadingDialog"
        parent: T.Overlay.overlay
        visible: root.presenter.loadingDialogShown
        modal: true
        closePolicy: Popup.NoAutoClose
        width: 230
        padding: 24
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 2) : 0

        background: Rectangle {
            color: AppColor.whiteTextColor
            radius: 15
        }

        contentItem: Column {
            spacing: 16
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 50
                height: 50
                CircularProgressWidget {
                    anchors.centerIn: parent
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.presenter.reloadingText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: "Inter"
                font.pixelSize: AppTheme.scaleSizeClamped(14, 16, 13)
                color: AppColor.greyTextColor
            }
        }
    }
}
