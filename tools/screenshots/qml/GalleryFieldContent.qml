import QtQuick
import Kds.Theme
import Kds.Widgets

// A form dialog's content with one text field, to show the keyboard over a dialog.
Item {
    id: root

    required property PlaceholderDialogPresenter presenter
    required property int dialogId

    implicitWidth: 520
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 12

        Text {
            width: parent.width
            text: "Table stick number"
            font: AppTheme.bodySmall
            color: AppColor.greyTextColor
        }
        TextFormFieldWidget {
            objectName: "galleryDialogField"
            width: parent.width
            text: "Stick 1"
            hint: "Number"
        }
    }
}
