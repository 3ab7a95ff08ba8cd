pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// ChangeTableStickDialogContent: the body of the table-stick dialog, half the window
// wide: the area tabs; in keypad mode the three code slots and the keypad (1-9, the mode
// key "ABC", 0, backspace; a long press on backspace clears); in text mode the name field
// and the mode key "123"; then "Remove Stick" (a lone ticket on a stick) and "Apply".
// Everything it shows and does is its presenter's (ChangeTableStickDialogPresenter).
// Parts: "stickContent", "stickSlot:0".."stickSlot:2", "stickKey:0".."stickKey:9",
// "stickBackspace", "stickModeKey", "stickName", "stickRemove", "stickApply".
Item {
    id: root
    objectName: "stickContent"

    required property ChangeTableStickDialogPresenter presenter
    required property int dialogId

    implicitWidth: Math.round((Window.width > 0 ? Window.width : 1280) * 0.5)
    implicitHeight: column.implicitHeight

    Connections {
        target: root.presenter
        // Later: closing destroys this view, which must not happen inside its own handler.
        // (Qt 6.4's type description of Qt has callLater as a property, not a method.)
        function onCloseRequested() { Qt.callLater(DialogService.close, root.dialogId) } // qmllint disable type
    }

    component Key: Rectangle {
        id: key
        property string label
        property string icon
        property bool modeKey: false
        signal tapped()
        signal longPressed()

        radius: 10
        color: modeKey ? Qt.rgba(AppColor.primaryColor.r, AppColor.primaryColor.g, AppColor.primaryColor.b, 0.12)
                       : icon.length > 0 ? AppColor.darkGreyColor : AppColor.lightGreyColor
        Text {
            anchors.centerIn: parent
            visible: key.icon.length === 0
            text: key.label
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pixelSize: key.modeKey ? 20 : 28
            font.weight: Font.Bold
            color: key.modeKey ? AppColor.primaryColor : AppColor.blackTextColor
        }
        KdsIcon {
            anchors.centerIn: parent
            visible: key.icon.length > 0
            name: key.icon
            size: 28
            color: AppColor.blackTextColor
        }
        MouseArea {
            anchors.fill: parent
            onClicked: key.tapped()
            onPressAndHold: key.longPressed()
        }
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

        Rectangle {
            visible: !root.presenter.textMode
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: slots.implicitWidth + 40
            implicitHeight: slots.implicitHeight + 16
            radius: 8
            color: Qt.rgba(AppColor.lightGreyColor.r, AppColor.lightGreyColor.g, AppColor.lightGreyColor.b, 0.5)
            border.color: AppColor.blackTextColor
            border.width: 2
            Row {
                id: slots
                anchors.centerIn: parent
                spacing: 18
                Repeater {
                    model: root.presenter.codeSlots
                    Text {
                        required property var modelData
                        required property int index
                        objectName: "stickSlot:" + index
                        text: modelData
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pixelSize: 40
                        font.weight: Font.Bold
                        color: AppColor.blackTextColor
                    }
                }
            }
        }

        Grid {
            id: keypad
            visible: !root.presenter.textMode
            Layout.fillWidth: true
            Layout.preferredHeight: 305
            columns: 3
            spacing: 8
            readonly property real cellWidth: (width - 2 * spacing) / 3

            Repeater {
                model: 9
                Key {
                    required property int index
                    objectName: "stickKey:" + (index + 1)
                    width: keypad.cellWidth
                    height: 70
                    label: String(index + 1)
                    onTapped: root.presenter.digit(index + 1)
                }
            }
            Key {
                objectName: "stickModeKey"
                width: keypad.cellWidth
                height: 70
                modeKey: true
                label: "ABC"
                onTapped: root.presenter.toggleMode()
            }
            Key {
                objectName: "stickKey:0"
                width: keypad.cellWidth
                height: 70
                label: "0"
                onTapped: root.presenter.digit(0)
            }
            Key {
                objectName: "stickBackspace"
                width: keypad.cellWidth
                height: 70
                icon: "backspace_icon.svg"
                onTapped: root.presenter.backspace()
                onLongPressed: root.presenter.clearCode()
            }
        }

        TextFormFieldWidget {
            id: nameField
            objectName: "stickName"
            visible: root.presenter.textMode
            Layout.fillWidth: true
            hint: "Enter stick name"
            text: root.presenter.name
            onEdited: text => {
                const kept = root.presenter.setName(text)
                if (kept !== nameField.text)
                    nameField.text = kept
            }
            onVisibleChanged: if (visible) nameField.input.forceActiveFocus()
        }
        Key {
            objectName: "stickTextModeKey"
            visible: root.presenter.textMode
            Layout.preferredWidth: 92
            Layout.preferredHeight: 52
            modeKey: true
            label: "123"
            onTapped: root.presenter.toggleMode()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            CustomButtonWidget {
                objectName: "stickRemove"
                visible: root.presenter.removeShown
                Layout.fillWidth: true
                label: root.presenter.removeLabel
                busy: root.presenter.removing
                backgroundColor: AppColor.darkGreyColor
                textColor: AppColor.blackTextColor
                onTapped: root.presenter.remove()
            }
            CustomButtonWidget {
                objectName: "stickApply"
                Layout.fillWidth: true
                label: root.presenter.applyLabel
                busy: root.presenter.submitting
                onTapped: root.presenter.apply()
            }
        }
    }
}
