pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// CategoryKdsDropdownField: the station drop-down of the top bar, 16 % of the screen wide.
// Closed it shows the shown station in upper case on one line (cut with an ellipsis) and a
// down arrow; open, an up arrow and a list of every station, without indentation.
//   presenter   the CategoryKdsDropdownPresenter
// Parts: "stationDropdown", "stationDropdownText", "stationMenu", "stationEntry:<index>".
Rectangle {
    id: root
    objectName: "stationDropdown"

    required property CategoryKdsDropdownPresenter presenter

    radius: 10
    border.width: 1
    border.color: AppColor.lightGreyColor
    color: AppColor.whiteTextColor

    Text {
        objectName: "stationDropdownText"
        anchors.left: parent.left
        anchors.right: arrow.left
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.presenter.shownName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: "Inter"
        font.pixelSize: AppTheme.labelLarge.pixelSize
        font.weight: Font.Bold
        color: AppColor.blackTextColor
    }

    KdsIcon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        name: menu.opened ? "chevron_up_icon.svg" : "chevron_down_icon.svg"
        size: 18
        color: AppColor.blackTextColor
    }

    MouseArea {
        anchors.fill: parent
        onClicked: menu.opened ? menu.close() : menu.open()
    }

    Popup {
        id: menu
        objectName: "stationMenu"
        y: root.height + 8
        width: Math.max(root.width, 210)
        height: Math.min(list.contentHeight + topPadding + bottomPadding,
                         (root.Window.window ? root.Window.window.height : 600) - root.height - 40)
        padding: 6
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

        background: Rectangle {
            color: AppColor.whiteTextColor
            radius: 12
            border.width: 1
            border.color: AppColor.lightGreyColor
        }

        contentItem: ListView {
            id: list
            clip: true
            model: root.presenter.entryNames
            boundsBehavior: Flickable.StopAtBounds

            delegate: Rectangle {
                id: entry
                required property int index
                required property string modelData
                objectName: "stationEntry:" + index
                width: ListView.view.width
                height: 40
                radius: 8
                color: index === root.presenter.shownIndex ? Qt.rgba(AppColor.primaryColor.r, AppColor.primaryColor.g,
                                                                     AppColor.primaryColor.b, 0.12)
                                                           : "transparent"

                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    verticalAlignment: Text.AlignVCenter
                    text: entry.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: "Inter"
                    font.pixelSize: AppTheme.labelLarge.pixelSize
                    font.weight: entry.index === root.presenter.shownIndex ? Font.Bold : Font.Medium
                    color: AppColor.blackTextColor
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        menu.close()
                        root.presenter.choose(entry.index)
                    }
                }
            }
        }
    }
}
