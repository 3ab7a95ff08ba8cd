pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kds.Theme
import Kds.Dashboard

// SettingsDialog: the device's overrides of two display settings, 42 % of the window wide,
// white with rounded corners; a tap outside closes it. Header: "Settings" and the small
// "Use default" (grey and inert without an override); two rows of a bold title over a grey
// description with a switch; "Done" at the bottom right.
//   presenter   the SettingsDialogPresenter
//   signal done()   it should close (Done, a tap outside, Escape)
// Parts: "settingsDialog", "settingsUseDefault", "settingsSwitch:<index>", "settingsDone".
Popup {
    id: root
    objectName: "settingsDialog"

    required property SettingsDialogPresenter presenter

    signal done()

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    width: Math.round((parent ? parent.width : 900) * 0.42)
    padding: 24
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    onClosed: root.done()

    background: Rectangle {
        color: AppColor.whiteTextColor
        radius: 15
    }

    component SmallTextButton: Text {
        id: button
        property bool active: true
        signal tapped()
        textFormat: Text.PlainText
        font.family: "Inter"
        font.pixelSize: AppTheme.scaleSizeClamped(13, 16, 12)
        font.weight: Font.DemiBold
        color: active ? AppColor.secondaryColor : AppColor.greyTextColor
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            enabled: button.active
            onClicked: button.tapped()
        }
    }

    contentItem: Column {
        spacing: 18

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, useDefault.implicitHeight)
            Text {
                id: title
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: root.presenter.title
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: AppTheme.scaleSizeClamped(19, 24, 17)
                font.weight: Font.Bold
                color: AppColor.blackTextColor
            }
            SmallTextButton {
                id: useDefault
                objectName: "settingsUseDefault"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.presenter.useDefaultLabel
                active: root.presenter.useDefaultEnabled
                onTapped: root.presenter.useDefault()
            }
        }

        Repeater {
            model: root.presenter.rows
            Item {
                id: row
                required property var modelData
                required property int index
                width: parent.width
                height: Math.max(texts.implicitHeight, toggle.height)

                Column {
                    id: texts
                    anchors.left: parent.left
                    anchors.right: toggle.left
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: "Inter"
                        font.pixelSize: AppTheme.scaleSizeClamped(15, 18, 14)
                        font.weight: Font.Bold
                        color: AppColor.blackTextColor
                    }
                    Text {
                        width: parent.width
                        text: row.modelData.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: "Inter"
                        font.pixelSize: AppTheme.scaleSizeClamped(12, 14, 11)
                        color: AppColor.greyTextColor
                    }
                }
                KitSwitch {
                    id: toggle
                    objectName: "settingsSwitch:" + row.index
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    scale: 0.8
                    checked: row.modelData.on
                    onToggled: root.presenter.setRow(row.index, checked)
                }
            }
        }

        Item {
            width: parent.width
            height: done.implicitHeight
            SmallTextButton {
                id: done
                objectName: "settingsDone"
                anchors.right: parent.right
                text: root.presenter.doneLabel
                onTapped: root.close()
            }
        }
    }
}
