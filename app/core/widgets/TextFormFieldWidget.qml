pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets

// TextFormFieldWidget: the form text field, bound to the on-screen keyboard while it is
// shown. Hardware keyboards type into it as well.
//   text          the field's text (write it to fill the field; read it or use edited())
//   hint          shown, light grey, while the field is empty
//   password      a password field: its text is hidden while `obscured`, and it shows an
//                 eye that asks to flip `obscured` (toggleVisibility)
//   obscured      see password; a field that is not a password never hides its text
//   prefixIcon    an icon file of assets/icons drawn in front at 22 pixels; "" for none
//   iconColor     the prefix icon's colour
//   errorText     the validator's verdict to show under the field; "" for none
//   input         the TextField inside, for focus (input.forceActiveFocus())
//   signal edited(text)        the user changed the text, on either keyboard
//   signal toggleVisibility()  the eye was tapped; the owner flips `obscured`
//   signal accepted()          Enter on a hardware keyboard
//   signal submitted()         "Done" on the on-screen keyboard
// Inner parts: "textFormFieldInput", "textFormFieldPrefix", "textFormFieldEye",
// "textFormFieldError".
Column {
    id: root

    property alias text: field.text
    property string hint
    property bool password: false
    property bool obscured: false
    property string prefixIcon
    property color iconColor: AppColor.blackTextColor
    property string errorText
    readonly property alias input: field

    signal edited(string text)
    signal toggleVisibility()
    signal accepted()
    signal submitted()

    spacing: 4

    TextFormFieldPresenter {
        id: look
        password: root.password
        obscured: root.obscured
    }

    TextField {
        id: field
        objectName: "textFormFieldInput"
        width: root.width
        readonly property real iconSlot: 22
        readonly property real gap: 12

        font: AppTheme.bodyMedium
        color: AppColor.blackTextColor
        placeholderText: root.hint
        placeholderTextColor: AppColor.lightGreyColor
        echoMode: look.textHidden ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        selectByMouse: true
        leftPadding: root.prefixIcon !== "" ? gap + iconSlot + gap : gap
        rightPadding: gap + iconSlot + gap
        topPadding: 12
        bottomPadding: 12
        inputMethodHints: Qt.ImhNoPredictiveText | (look.textHidden ? Qt.ImhSensitiveData : Qt.ImhNone)

        background: Rectangle {
            color: AppColor.whiteTextColor
            radius: 4
            border.width: field.activeFocus ? 2 : 1
            border.color: root.errorText !== "" ? AppColor.voidNoticeStatusColor
                        : field.activeFocus ? AppColor.primaryColor : AppColor.lightGreyColor
        }

        cursorDelegate: Rectangle {
            width: 2
            height: 20
            color: Qt.rgba(0, 0, 0, 0.8)
            visible: field.cursorVisible
            SequentialAnimation on opacity {
                running: field.cursorVisible
                loops: Animation.Infinite
                NumberAnimation { to: 1; duration: 0 }
                PauseAnimation { duration: 500 }
                NumberAnimation { to: 0; duration: 0 }
                PauseAnimation { duration: 500 }
            }
        }

        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        KdsIcon {
            objectName: "textFormFieldPrefix"
            visible: root.prefixIcon !== ""
            anchors.verticalCenter: parent.verticalCenter
            x: field.gap
            name: root.prefixIcon
            size: field.iconSlot
            color: root.iconColor
        }

        // The eye of a password field; any other field keeps the slot empty.
        KdsIcon {
            objectName: "textFormFieldEye"
            visible: look.trailingToggles
            anchors.verticalCenter: parent.verticalCenter
            x: field.width - field.gap - field.iconSlot
            name: look.trailingIcon
            size: field.iconSlot
            color: look.trailingIconColor
            // Takes the tap for itself, so the field does not take the focus for it.
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: root.toggleVisibility()
            }
        }
    }

    OnScreenKeyboardBinding {
        target: field
        onEdited: (text) => root.edited(text)
        onSubmitted: root.submitted()
    }

    Text {
        objectName: "textFormFieldError"
        width: root.width
        visible: root.errorText !== ""
        text: root.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppTheme.labelLarge
        color: AppColor.voidNoticeStatusColor
    }
}
