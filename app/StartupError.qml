import QtQuick

// Shown instead of the root view when start-up stopped, so whoever looks at the kitchen
// screen sees why rather than nothing.
Rectangle {
    id: root
    objectName: "startupErrorRoot"
    required property string message
    color: "#1e1f24"

    Column {
        anchors.centerIn: parent
        width: parent.width * 0.8
        spacing: 16

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Tembra KDS could not start"
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: 32
            font.bold: true
        }
        Text {
            objectName: "startupErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.message
            textFormat: Text.PlainText
            color: "#d0d3da"
            font.pixelSize: 20
        }
    }
}
