import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets
import Kds.Auth

// LoginPage: the sign-in screen over LoginController (login_controller.h), which decides
// every text, message and state shown here. A form half the window wide, centred on the
// primary colour, scrolling when it does not fit; a spinner in its place while a sign-in
// runs. On a hardware keyboard Tab and Shift+Tab move between the two fields, Enter in the
// user name goes on to the password and Enter in the password signs in.
// Parts: "loginSpinner", "loginForm", "loginLogo", "loginWelcome", "loginOfflineNotice",
// "loginUsername", "loginPassword", "loginRememberMe", "loginRememberMeLabel",
// "loginButton".
Rectangle {
    id: root
    objectName: "loginPage"

    required property LoginController presenter

    color: AppColor.primaryColor

    CircularProgressWidget {
        objectName: "loginSpinner"
        anchors.centerIn: parent
        visible: root.presenter.loading
    }

    // The form keeps above the on-screen keyboard, the field being typed into in sight.
    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.bottomMargin: OnScreenKeyboard.panelHeight
        visible: !root.presenter.loading
        contentWidth: width
        contentHeight: Math.max(height, form.implicitHeight + 2 * form.margin)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Column {
            id: form
            objectName: "loginForm"

            readonly property real margin: AppTheme.scaleSize(16)

            width: Math.round(root.width / 2)
            x: Math.round((scroller.width - width) / 2)
            y: Math.max(margin, Math.round((scroller.height - implicitHeight) / 2))
            spacing: AppTheme.scaleSizeClamped(12, 28, 10)

            Image {
                objectName: "loginLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                height: Math.round(form.width / 5)
                width: form.width
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
                source: "image://kds-icons/app_logo.svg"
            }

            Text {
                objectName: "loginWelcome"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.presenter.welcomeText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: AppTheme.bodyLarge.family
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                font.weight: Font.Bold
                color: AppTheme.textColor
            }

            Row {
                id: offlineNotice
                objectName: "loginOfflineNotice"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.presenter.offlineNoticeVisible
                spacing: 10

                KdsIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "wifi_off_icon.svg"
                    size: AppTheme.scaleSizeClamped(18, 32, 18)
                    color: AppColor.whiteTextColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, form.width - 10 - AppTheme.scaleSizeClamped(18, 32, 18))
                    text: root.presenter.offlineNotice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppTheme.bodySmall
                    color: AppColor.whiteTextColor
                }
            }

            TextFormFieldWidget {
                id: userName
                objectName: "loginUsername"
                width: parent.width
                text: root.presenter.userName
                hint: root.presenter.userNameHint
                prefixIcon: "person_icon.svg"
                errorText: root.presenter.userNameError
                onEdited: (text) => root.presenter.editUserName(text)
                // Enter on a hardware keyboard goes on to the password, as Tab does.
                onAccepted: password.input.forceActiveFocus(Qt.TabFocusReason)
            }

            TextFormFieldWidget {
                id: password
                objectName: "loginPassword"
                width: parent.width
                text: root.presenter.password
                hint: root.presenter.passwordHint
                prefixIcon: "lock_icon.svg"
                password: true
                obscured: root.presenter.passwordHidden
                errorText: root.presenter.passwordError
                onEdited: (text) => root.presenter.editPassword(text)
                onToggleVisibility: root.presenter.togglePasswordHidden()
                // Enter on a hardware keyboard signs in, as "Login" does.
                onAccepted: root.presenter.login()
            }

            Row {
                spacing: 4

                CheckBox {
                    id: rememberMe
                    objectName: "loginRememberMe"
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    checked: root.presenter.rememberMe
                    onToggled: root.presenter.toggleRememberMe()
                }
                Text {
                    objectName: "loginRememberMeLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.presenter.rememberMeLabel
                    textFormat: Text.PlainText
                    font: AppTheme.bodyMedium
                    color: AppTheme.textColor

                    TapHandler {
                        onTapped: root.presenter.toggleRememberMe()
                    }
                }
            }

            CustomButtonWidget {
                objectName: "loginButton"
                width: parent.width
                label: root.presenter.loginLabel
                backgroundColor: AppColor.secondaryColor
                textColor: AppColor.whiteTextColor
                busy: root.presenter.submitting
                onTapped: root.presenter.login()
            }
        }
    }
}
