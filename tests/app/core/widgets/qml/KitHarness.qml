import QtQuick
import Kds.Theme
import Kds.Widgets

// The kit in the root view's layers, with one of each control to drive.
OnScreenKeyboardHost {
    id: root

    property int taps: 0
    property string lastEdit
    property int submits: 0
    property int accepts: 0

    Rectangle {
        anchors.fill: parent
        color: AppTheme.screenBackgroundColor
    }

    Column {
        x: 20
        y: 20
        width: 600
        spacing: 12

        TextFormFieldWidget {
            objectName: "plainField"
            width: parent.width
            hint: "Username"
            prefixIcon: "person_icon.svg"
            onEdited: (text) => root.lastEdit = text
            onSubmitted: root.submits++
            onAccepted: root.accepts++
        }
        TextFormFieldWidget {
            objectName: "passwordField"
            width: parent.width
            text: "secret"
            password: true
            obscured: true
            onToggleVisibility: obscured = !obscured
        }
        Row {
            spacing: 12
            CustomButtonWidget {
                objectName: "button"
                label: "Login"
                onTapped: root.taps++
            }
            CustomButtonWidget {
                objectName: "busyButton"
                label: "Login"
                busy: true
                onTapped: root.taps++
            }
            DialogCloseButton {
                objectName: "closeWithAction"
                action: function () { root.taps += 10; }
            }
            DialogCloseButton {
                objectName: "closeWithoutAction"
            }
            CircularProgressWidget {
                objectName: "spinner"
            }
        }
    }

    SnackBarHost {
        anchors.fill: parent
    }
    DialogHost {
        anchors.fill: parent
    }
}
