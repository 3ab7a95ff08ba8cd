import QtQuick

// The root view until the real screens arrive.
Rectangle {
    id: root
    objectName: "placeholderRoot"
    color: "#1e1f24"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            objectName: "placeholderTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tembra KDS"
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: 48
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Kitchen display"
            textFormat: Text.PlainText
            color: "#b0b3bb"
            font.pixelSize: 24
        }
    }
}
