import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// BoardEditBar: the bottom bar while the board is in edit mode: "Editing board", the text
// size row (small "A", a slider from 50 % to 150 % in steps of 10, large "A", the
// percentage, "Reset"), the item tally row (its switch and, while the panel is shown,
// "Reset width") and "DONE". Labels never wrap.
//   presenter   the BoardEditBarPresenter
// Parts: "boardEditBar", "editBarSmallerText", "editBarTextSlider", "editBarLargerText",
// "editBarPercent", "editBarReset", "editBarTally", "editBarResetWidth", "editBarDone".
Item {
    id: root
    objectName: "boardEditBar"

    required property BoardEditBarPresenter presenter

    component BarLabel: Text {
        textFormat: Text.PlainText
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        font.family: "Inter"
        font.pixelSize: AppTheme.labelLarge.pixelSize
        font.weight: Font.Bold
        color: AppColor.blackTextColor
    }
    component StepButton: Text {
        id: step
        property bool active: true
        signal tapped()
        textFormat: Text.PlainText
        text: "A"
        font.family: "Inter"
        font.weight: Font.Bold
        color: active ? AppColor.blackTextColor : AppColor.lightGreyColor
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            enabled: step.active
            onClicked: step.tapped()
        }
    }
    component BarTextButton: Text {
        id: button
        property bool active: true
        signal tapped()
        textFormat: Text.PlainText
        maximumLineCount: 1
        font.family: "Inter"
        font.pixelSize: AppTheme.labelMedium.pixelSize
        font.weight: Font.DemiBold
        color: active ? AppColor.secondaryColor : AppColor.greyTextColor
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            enabled: button.active
            onClicked: button.tapped()
        }
    }
    component Divider: Rectangle {
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        color: AppColor.lightGreyColor
    }

    RowLayout {
        anchors.fill: parent
        spacing: 12

        Row {
            spacing: 6
            Layout.alignment: Qt.AlignVCenter
            KdsIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "pencil_icon.svg"
                size: 18
                color: AppColor.primaryColor
            }
            BarLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: root.presenter.modeLabel
                color: AppColor.primaryColor
            }
        }
        Divider {}

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            BarLabel { text: root.presenter.textSizeLabel }
            StepButton {
                objectName: "editBarSmallerText"
                font.pixelSize: 11
                active: root.presenter.canDecrease
                onTapped: root.presenter.decrease()
            }
            Slider {
                id: slider
                objectName: "editBarTextSlider"
                Layout.fillWidth: true
                Layout.minimumWidth: 80
                from: 0.5
                to: 1.5
                stepSize: 0.1
                snapMode: Slider.SnapAlways
                value: root.presenter.scale
                onMoved: root.presenter.change(Math.round(value * 10) / 10)
                ToolTip.visible: pressed
                ToolTip.text: root.presenter.percentText
            }
            StepButton {
                objectName: "editBarLargerText"
                font.pixelSize: 17
                active: root.presenter.canIncrease
                onTapped: root.presenter.increase()
            }
            BarLabel {
                objectName: "editBarPercent"
                text: root.presenter.percentText
                color: AppColor.primaryColor
            }
            BarTextButton {
                objectName: "editBarReset"
                text: "Reset"
                active: root.presenter.resetEnabled
                onTapped: root.presenter.reset()
            }
        }
        Divider {}

        RowLayout {
            spacing: 10
            BarLabel {
                id: tallyLabel
                text: root.presenter.tallyLabel
                MouseArea {
                    id: tallyHover
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
                ToolTip.visible: tallyHover.containsMouse
                ToolTip.text: root.presenter.tallyTooltip
            }
            Item {
                implicitWidth: 42
                implicitHeight: 26
                KitSwitch {
                    objectName: "editBarTally"
                    anchors.centerIn: parent
                    scale: 26 / 28
                    checked: root.presenter.tallyOn
                    onToggled: root.presenter.toggleTally()
                }
            }
            BarTextButton {
                objectName: "editBarResetWidth"
                visible: root.presenter.resetWidthVisible
                text: "Reset width"
                active: root.presenter.resetWidthEnabled
                onTapped: root.presenter.resetWidth()
            }
        }
        Divider {}

        Rectangle {
            objectName: "editBarDone"
            Layout.preferredWidth: doneText.implicitWidth + 32
            Layout.preferredHeight: 30
            radius: 6
            color: AppColor.primaryColor
            Text {
                id: doneText
                anchors.centerIn: parent
                text: "DONE"
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: AppTheme.labelLarge.pixelSize
                font.weight: Font.Bold
                color: AppColor.whiteTextColor
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.presenter.done()
            }
        }
    }
}
