import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// MultiSelectFloatingActions: the pills at the board's lower right while the cook
// multi-selects lines: "Select All" / "Deselect All" (when two lines or more could join)
// and "Cancel ", white, raised and fully rounded, in a column aligned to the right.
//   presenter   the MultiSelectActionsPresenter
// Parts: "multiSelectActions", "multiSelectToggleAll", "multiSelectCancel".
Column {
    id: root
    objectName: "multiSelectActions"

    required property MultiSelectActionsPresenter presenter

    visible: presenter.shown
    spacing: 10

    component Pill: Rectangle {
        id: pill
        property string icon
        property string label
        property color foreground
        signal tapped()

        anchors.right: parent.right
        width: row.implicitWidth + 32
        height: 44
        radius: height / 2
        color: AppColor.whiteTextColor
        border.color: AppColor.lightGreyColor
        border.width: 1

        // The raise: a soft shadow under the pill.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: parent.radius
            color: "#33000000"
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            KdsIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: pill.icon
                size: 20
                color: pill.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.label
                textFormat: Text.PlainText
                font.family: AppTheme.labelLarge.family
                font.pixelSize: AppTheme.labelLarge.pixelSize
                font.weight: Font.Bold
                color: pill.foreground
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: pill.tapped()
        }
    }

    Pill {
        objectName: "multiSelectToggleAll"
        visible: root.presenter.selectShown
        icon: root.presenter.allSelected ? "remove_done_icon.svg" : "done_all_icon.svg"
        label: root.presenter.selectLabel
        foreground: AppColor.primaryColor
        onTapped: root.presenter.toggleAll()
    }
    Pill {
        objectName: "multiSelectCancel"
        icon: "close_icon.svg"
        label: root.presenter.cancelLabel
        foreground: AppColor.redColor
        onTapped: root.presenter.cancel()
    }
}
