import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets

// SnackBarHost: draws SnackBarService. The floating snack bar sits at the bottom of the
// host's area (so above the on-screen keyboard) under any open dialog; the overlay
// banners stand 20 pixels from the top, left and right, above open dialogs, newest last.
// The root view holds one over its pages; a tap on the snack bar dismisses it.
// Inner parts: "snackBar", "snackBarText", and "snackBarBanner" for each banner.
Item {
    id: root

    Rectangle {
        id: bar
        objectName: "snackBar"
        visible: SnackBarService.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        anchors.bottomMargin: 10
        height: barText.implicitHeight + 28
        radius: 4
        color: SnackBarService.color

        Text {
            id: barText
            objectName: "snackBarText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: SnackBarService.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.bodySmall.family
            font.pixelSize: AppTheme.bodySmall.pixelSize
            font.weight: Font.DemiBold
            color: AppColor.whiteTextColor
        }
        TapHandler {
            onTapped: SnackBarService.hideCurrent()
        }
    }

    // Above dialogs: a popup of its own that takes no focus and blocks nothing around it.
    Popup {
        objectName: "snackBarBanners"
        parent: root
        visible: banners.count > 0
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        z: 2000
        x: 20
        y: 20
        width: root.width - 40
        padding: 0
        background: null

        contentItem: Column {
            spacing: 8

            Repeater {
                id: banners
                model: SnackBarService.banners

                delegate: Rectangle {
                    required property string message
                    required property color bannerColor

                    objectName: "snackBarBanner"
                    width: parent.width
                    height: bannerText.implicitHeight + 28
                    radius: 8
                    color: bannerColor

                    Text {
                        id: bannerText
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        text: parent.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: AppTheme.bodySmall.family
                        font.pixelSize: AppTheme.bodySmall.pixelSize
                        font.weight: Font.Bold
                        color: AppColor.whiteTextColor
                    }
                }
            }
        }
    }
}
