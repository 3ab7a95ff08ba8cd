import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Dashboard

// OrderBottom: the 40-pixel bar at the bottom of the board. Outside edit mode it holds the
// action row of the cook's selection (taking the free width), a divider and the page row;
// in edit mode the board's edit bar fills it; without pages it is empty.
//   presenter   the OrderBottomPresenter
//   actionRow   the action row's component (none yet: the slot stays empty)
//   editBar     the edit bar's component (none yet: the slot stays empty)
// Parts: "orderBottom", "orderBottomActions", "orderBottomEditBar", and the page row's.
Rectangle {
    id: root
    objectName: "orderBottom"

    required property OrderBottomPresenter presenter
    property Component actionRow: null
    property Component editBar: null

    implicitHeight: 40
    color: AppColor.whiteTextColor

    Rectangle {
        objectName: "orderBottomBorder"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: root.presenter.editMode ? AppColor.primaryColor : AppColor.lightGreyColor
    }

    Loader {
        objectName: "orderBottomEditBar"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        active: root.presenter.content === OrderBottomPresenter.EditBar
        sourceComponent: root.editBar
    }

    RowLayout {
        objectName: "orderBottomActions"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.topMargin: 1
        spacing: 4
        visible: root.presenter.content === OrderBottomPresenter.Actions

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.actionRow
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            color: AppColor.lightGreyColor
        }
        OrderNavigationPageRow {
            Layout.fillHeight: true
            presenter: root.presenter
        }
    }
}
