import QtQuick
import Kds.Theme
import Kds.Widgets

// PlaceholderDialogContent: the body of a dialog whose own content is not built yet; it
// shows its presenter's text (PlaceholderDialogPresenter).
Item {
    id: root

    required property PlaceholderDialogPresenter presenter
    required property int dialogId

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 24

    Text {
        id: label
        objectName: "placeholderDialogText"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        text: root.presenter ? root.presenter.text : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppTheme.bodySmall
        color: AppColor.greyTextColor
    }
}
