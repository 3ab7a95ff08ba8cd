import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme

// DialogModalWidget: the message dialog, a title, a message and "Ok". DialogHost opens one
// for each message dialog of DialogService; only "Ok" closes it (never Escape, the back
// key or a tap outside), which is DialogService's to do on okClicked().
//   title    bold, centred, at most two lines, then cut with an ellipsis (plain text)
//   message  centred, grey (plain text)
//   signal okClicked()
// White, radius 15, exactly half its parent's width, 28 pixels of margin inside; the
// content scrolls when it does not fit. Give it a parent item (DialogHost does).
// Inner parts: "dialogModalTitle", "dialogModalMessage", "dialogModalOk".
Popup {
    id: root

    property string title
    property string message

    signal okClicked()

    readonly property real outerMargin: 20

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 28
    width: Math.round(parent ? parent.width / 2 : 0)
    height: Math.min(implicitHeight, parent ? parent.height - 2 * outerMargin : implicitHeight)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round(Math.max(outerMargin, (parent.height - height) / 2)) : 0

    background: Rectangle {
        color: AppColor.whiteTextColor
        radius: 15
    }

    contentItem: Flickable {
        id: scroller
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        // Says there is more to read when the message does not fit; it stands in the margin.
        ScrollIndicator.vertical: ScrollIndicator {
            parent: scroller.parent
            anchors.top: scroller.top
            anchors.bottom: scroller.bottom
            anchors.left: scroller.right
            anchors.leftMargin: 10
            active: scroller.contentHeight > scroller.height
        }

        Column {
            id: column
            width: parent.width
            spacing: 16

            Text {
                objectName: "dialogModalTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                font.family: AppTheme.bodyMedium.family
                font.pixelSize: AppTheme.bodyMedium.pixelSize
                font.weight: Font.Bold
                color: AppColor.blackTextColor
            }
            Text {
                objectName: "dialogModalMessage"
                width: parent.width
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: AppTheme.bodyMedium
                color: AppColor.greyTextColor
            }
            Item {
                width: parent.width
                height: 8
            }
            Rectangle {
                objectName: "dialogModalOk"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 190
                height: 50
                radius: 8
                color: AppColor.primaryColor
                Accessible.role: Accessible.Button
                Accessible.name: "Ok"

                Text {
                    anchors.centerIn: parent
                    text: "Ok"
                    textFormat: Text.PlainText
                    font.family: AppTheme.bodyMedium.family
                    font.pixelSize: AppTheme.bodyMedium.pixelSize
                    font.weight: Font.Bold
                    color: AppColor.whiteTextColor
                }
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: "black"
                    opacity: okArea.pressed ? 0.12 : 0
                }
                MouseArea {
                    id: okArea
                    anchors.fill: parent
                    onClicked: root.okClicked()
                }
            }
        }
    }
}
