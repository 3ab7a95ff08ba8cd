import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// SearchBarField: the top bar's search in its open form: a dense one-line field with the
// hint "Search", fed by the on-screen keyboard (or a hardware keyboard), and at its right
// end the close control (34 by 32, set off by a grey line). Every change of the text goes
// to the presenter, which debounces it; Enter and the keyboard's "Done" publish at once.
//   presenter   the CustomAppBarPresenter
//   field       the text field, for focus
// Parts: "searchField", "searchInput", "searchClose".
Rectangle {
    id: root
    objectName: "searchField"

    required property CustomAppBarPresenter presenter
    readonly property alias field: input

    radius: 10
    border.width: 1
    border.color: input.activeFocus ? AppColor.primaryColor : AppColor.lightGreyColor
    color: AppColor.whiteTextColor

    TextField {
        id: input
        objectName: "searchInput"
        anchors.left: parent.left
        anchors.right: divider.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 1
        leftPadding: 12
        rightPadding: 8
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        placeholderText: root.presenter.searchHint
        placeholderTextColor: AppColor.greyTextColor
        font.family: "Inter"
        font.pixelSize: AppTheme.scaleSizeClamped(16, 19, 14)
        color: AppColor.blackTextColor
        inputMethodHints: Qt.ImhNoPredictiveText
        background: Item {}
        onTextEdited: root.presenter.searchEdited(text)
        onAccepted: {
            root.presenter.submitSearchNow()
            input.focus = false
        }
    }

    OnScreenKeyboardBinding {
        target: input
        onEdited: (text) => root.presenter.searchEdited(text)
        onSubmitted: root.presenter.submitSearchNow()
    }

    Connections {
        target: root.presenter
        function onClearSearchField() { input.clear() }
    }

    Rectangle {
        id: divider
        anchors.right: close.left
        anchors.verticalCenter: parent.verticalCenter
        width: 1.5
        height: 32 - 8
        color: AppColor.lightGreyColor
    }

    Item {
        id: close
        objectName: "searchClose"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 32

        KdsIcon {
            anchors.centerIn: parent
            name: "close_icon.svg"
            size: AppTheme.scaleSizeClamped(16, 20, 14)
            color: AppColor.greyTextColor
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                input.focus = false
                root.presenter.closeSearch()
            }
        }
    }
}
