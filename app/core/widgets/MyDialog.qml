import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme
import Kds.Widgets

// MyDialog: the frame of the app's form dialogs (MyDialog::myAlertDialog in C++).
// DialogHost opens one for each form dialog of DialogService.
//   title              bold, one line, cut with an ellipsis (plain text)
//   extraTitle         a second header line, medium label style, grey, weight 500;
//                      "" for none
//   contentSource      the content component; it is made with `presenter` and `dialogId`
//   contentPresenter   the object the content is made with
//   dialogId           DialogService's id of this dialog
//   closesOnOutsideTap, closesOnEscape   what may close it besides its close button
//   signal dismissed()  it closed itself (a tap outside, Escape)
// Header: the titles, a 12-pixel gap, a filled DialogCloseButton "Close" (which pops the
// top route: this dialog). Body: the content in a scrolling column, at least half and at
// most all of the parent's width. White, radius 16.
// Inner parts: "myDialogTitle", "myDialogExtraTitle", "myDialogClose", "myDialogContent".
Popup {
    id: root

    property string title
    property string extraTitle
    property url contentSource
    property QtObject contentPresenter
    property int dialogId: -1
    property bool closesOnOutsideTap: false
    property bool closesOnEscape: true

    signal dismissed()

    readonly property real outerMargin: 20

    modal: true
    focus: true
    closePolicy: (closesOnOutsideTap ? Popup.CloseOnPressOutside : Popup.NoAutoClose)
                 | (closesOnEscape ? Popup.CloseOnEscape : Popup.NoAutoClose)
    padding: 24
    width: parent ? Math.round(Math.max(parent.width / 2, Math.min(parent.width, implicitWidth))) : implicitWidth
    height: Math.min(implicitHeight, parent ? parent.height - 2 * outerMargin : implicitHeight)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round(Math.max(outerMargin, (parent.height - height) / 2)) : 0

    onClosed: root.dismissed()

    background: Rectangle {
        color: AppColor.whiteTextColor
        radius: 16
    }

    contentItem: Item {
        readonly property real spacing: 16
        // The tallest body that keeps the dialog inside its parent.
        readonly property real maxBodyHeight: Math.max(0, (root.parent ? root.parent.height : 0) - 2 * root.outerMargin
                                                       - root.topPadding - root.bottomPadding - header.height - spacing)
        implicitWidth: Math.max(header.implicitWidth, body.implicitWidth)
        implicitHeight: header.height + spacing + body.height

        Item {
            id: header
            width: parent.width
            implicitWidth: Math.max(titleText.implicitWidth, extraTitleText.implicitWidth) + 12 + close.width
            height: Math.max(titles.implicitHeight, close.height)

            Column {
                id: titles
                anchors.left: parent.left
                anchors.right: close.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    id: titleText
                    objectName: "myDialogTitle"
                    width: parent.width
                    text: root.title
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.family: AppTheme.bodyMedium.family
                    font.pixelSize: AppTheme.bodyMedium.pixelSize
                    font.weight: Font.Bold
                    color: AppColor.blackTextColor
                }
                Text {
                    id: extraTitleText
                    objectName: "myDialogExtraTitle"
                    width: parent.width
                    visible: root.extraTitle !== ""
                    text: root.extraTitle
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.family: AppTheme.labelMedium.family
                    font.pixelSize: AppTheme.labelMedium.pixelSize
                    font.weight: Font.Medium
                    color: AppColor.greyTextColor
                }
            }
            DialogCloseButton {
                id: close
                objectName: "myDialogClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                filled: true
                tooltip: "Close"
            }
        }

        Flickable {
            id: body
            y: header.height + parent.spacing
            width: parent.width
            implicitWidth: loader.item ? (loader.item as Item).implicitWidth : 0
            height: Math.min(contentHeight, parent.maxBodyHeight)
            contentHeight: loader.item ? (loader.item as Item).implicitHeight : 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            ScrollIndicator.vertical: ScrollIndicator {
                parent: body.parent
                anchors.top: body.top
                anchors.bottom: body.bottom
                anchors.left: body.right
                anchors.leftMargin: 8
                active: body.contentHeight > body.height
            }

            Loader {
                id: loader
                objectName: "myDialogContent"
                width: body.width
                Component.onCompleted: {
                    if (String(root.contentSource) !== "")
                        setSource(root.contentSource, {presenter: root.contentPresenter, dialogId: root.dialogId});
                }
            }
        }
    }
}
