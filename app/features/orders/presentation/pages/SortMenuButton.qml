pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// SortMenuButton: the top bar's sort button (the active look for any mode but "Default")
// and its menu 8 pixels below: the header "Sort menu by", a divider and one row per offered
// mode, a check mark before the current one, whose label is bold in the primary colour.
//   presenter   the CustomAppBarPresenter
// Parts: "sortButton", "sortMenu", "sortRow:<mode name>".
AppBarButton {
    id: root
    objectName: "sortButton"

    required property CustomAppBarPresenter presenter

    icon: "sort_icon.svg"
    active: presenter.sortActive
    menuOpen: menu.visible
    tooltip: "Sort items"
    onTapped: menu.opened ? menu.close() : menu.open()

    Popup {
        id: menu
        objectName: "sortMenu"
        y: root.height + 8
        x: Math.min(0, root.width - width)
        width: 210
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
            Text {
                width: parent.width
                height: 36
                leftPadding: 16
                verticalAlignment: Text.AlignVCenter
                text: "Sort menu by"
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: AppTheme.scaleSizeClamped(12, 14, 11)
                font.weight: Font.DemiBold
                color: AppColor.greyTextColor
            }
            Rectangle {
                width: parent.width
                height: 1
                color: AppColor.lightGreyColor
            }
            Repeater {
                model: root.presenter.sortRows
                Item {
                    id: row
                    required property var modelData
                    objectName: "sortRow:" + modelData.name
                    width: parent.width
                    height: 44

                    KdsIcon {
                        id: check
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        size: 18
                        name: row.modelData.current ? "check_icon.svg" : ""
                        color: AppColor.primaryColor
                    }
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 14 + 18 + 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.label
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pixelSize: AppTheme.scaleSizeClamped(15, 17, 14)
                        font.weight: row.modelData.current ? Font.Bold : Font.Normal
                        color: row.modelData.current ? AppColor.primaryColor : AppColor.blackTextColor
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            menu.close()
                            root.presenter.chooseSortMode(row.modelData.name)
                        }
                    }
                }
            }
        }
    }
}
