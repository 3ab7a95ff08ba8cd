pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets

// OnScreenKeyboardPanel: the keyboard's panel, shown while OnScreenKeyboard serves a
// field: a dark-grey sheet across the bottom of its parent, OnScreenKeyboard.panelHeight
// high, in five rows of keys whose widths follow their flex units. It is a popup that
// stands above dialogs, takes no focus and blocks nothing beside itself, so the served
// field keeps the focus while keys are tapped. OnScreenKeyboardHost holds the one panel.
Popup {
    id: root

    readonly property real gap: 6

    visible: OnScreenKeyboard.visible
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    z: 1000
    padding: gap
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 0
    height: OnScreenKeyboard.panelHeight

    background: Rectangle {
        color: AppColor.darkGreyColor
        // Raised above the page it covers.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.top
            height: 6
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.15) }
            }
        }
    }

    contentItem: Column {
        id: rows
        spacing: root.gap

        Repeater {
            // The rows keep their items while their keys change labels, so a key is never
            // rebuilt under the finger that pressed it.
            model: OnScreenKeyboard.rows.length

            delegate: Item {
                id: row

                required property int index
                readonly property var keys: OnScreenKeyboard.rows[index]
                readonly property int totalFlex: keys.reduce((sum, key) => sum + key.flex, 0)
                readonly property real keysWidth: width - root.gap * (keys.length - 1)

                width: rows.width
                height: (rows.height - root.gap * 4) / 5

                Row {
                    spacing: root.gap
                    height: parent.height

                    Repeater {
                        model: row.keys.length

                        delegate: KeyboardKey {
                            required property int index
                            key: row.keys[index]
                            width: row.totalFlex > 0 ? row.keysWidth * key.flex / row.totalFlex : 0
                            height: row.height
                        }
                    }
                }
            }
        }
    }
}
