import QtQuick
import Kds.Theme
import Kds.Widgets

// SignedInPlaceholderPage: what a signed-in session shows until the ticket board exists
// (SignedInPlaceholder in C++): who is signed in where, and "Log out".
// Parts: "signedInTitle", "signedInDetail", "signedInLogOut".
Rectangle {
    id: root
    objectName: "signedInPage"

    required property QtObject presenter

    color: AppTheme.screenBackgroundColor

    Column {
        anchors.centerIn: parent
        width: Math.round(parent.width / 2)
        spacing: AppTheme.scaleSizeClamped(12, 28, 10)

        Text {
            objectName: "signedInTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.presenter.title
            textFormat: Text.PlainText
            font.family: AppTheme.bodyLarge.family
            font.pixelSize: AppTheme.bodyLarge.pixelSize
            font.weight: Font.Bold
            color: AppColor.blackTextColor
        }
        Text {
            objectName: "signedInDetail"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.presenter.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppColor.blackTextColor
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.presenter.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppTheme.bodySmall
            color: AppColor.greyTextColor
        }
        Item {
            width: parent.width
            height: 8
        }
        CustomButtonWidget {
            objectName: "signedInLogOut"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.round(parent.width / 2)
            label: root.presenter.logOutLabel
            backgroundColor: AppColor.redColor
            busy: root.presenter.loggingOut
            onTapped: root.presenter.logOut()
        }
    }
}
