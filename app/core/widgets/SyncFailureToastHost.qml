import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets

// SyncFailureToastHost: draws the SyncFailureToast singleton while it is shown: a raised
// white card at the top right, just below the 40-pixel top bar, with a primary accent
// stripe on its left, the message, and a close button that dismisses it. The screen that
// holds the host fills the window; the card floats above that screen's content and takes
// no input outside itself.
// Parts: "syncFailureToast", "syncFailureToastText", "syncFailureToastClose".
Item {
    id: root

    // The top safe-area inset of the screen (none on the kitchen PCs).
    property real topInset: 0

    Component.onCompleted: SyncFailureToast.attachHost()
    Component.onDestruction: SyncFailureToast.detachHost()

    Popup {
        id: toast
        objectName: "syncFailureToast"
        parent: root
        visible: SyncFailureToast.shown
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        z: 1500
        padding: 0
        width: Math.min(380, root.width - 32)
        x: root.width - width - 16
        y: root.topInset + 40 + 12

        background: Rectangle {
            color: AppColor.whiteTextColor
            radius: 8
            border.width: 1
            border.color: AppColor.lightGreyColor

            // The raised look: a soft shadow under the card.
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 3
                anchors.leftMargin: 1
                anchors.rightMargin: -1
                anchors.bottomMargin: -3
                radius: parent.radius
                color: "#33000000"
            }
            Rectangle {
                width: 6
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                radius: parent.radius
                color: AppColor.primaryColor
            }
        }

        contentItem: Item {
            implicitHeight: Math.max(message.implicitHeight, close.implicitHeight) + 24

            Text {
                id: message
                objectName: "syncFailureToastText"
                anchors.left: parent.left
                anchors.right: close.left
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 20
                anchors.rightMargin: 12
                text: SyncFailureToast.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: AppTheme.labelLarge.family
                font.pixelSize: AppTheme.labelLarge.pixelSize
                font.weight: Font.DemiBold
                color: AppColor.blackTextColor
            }
            DialogCloseButton {
                id: close
                objectName: "syncFailureToastClose"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                filled: true
                tooltip: "Close"
                action: function () { SyncFailureToast.dismiss(); }
            }
        }
    }
}
