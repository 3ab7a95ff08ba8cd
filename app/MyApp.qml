import QtQuick
import Kds.Theme

// The root view. The signed-in and signed-out screens take its place in the session
// work; until then it shows who it is.
Rectangle {
    id: root
    objectName: "myAppRoot"
    required property QtObject app
    color: AppColor.whiteTextColor

    Column {
        anchors.centerIn: parent
        spacing: AppTheme.scaleSize(8)

        Text {
            objectName: "myAppTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.app.title
            textFormat: Text.PlainText
            color: AppColor.blackTextColor
            font.family: "Inter"
            font.pixelSize: AppTheme.scaleSize(28)
            font.weight: Font.Bold
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Kitchen display"
            textFormat: Text.PlainText
            color: AppColor.greyTextColor
            font.family: "Inter"
            font.pixelSize: AppTheme.scaleSize(14)
        }
    }
}
