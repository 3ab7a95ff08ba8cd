import QtQuick
import Kds.Widgets

// A form dialog's content holding one bound text field.
Item {
    required property QtObject presenter
    required property int dialogId

    implicitWidth: 400
    implicitHeight: field.implicitHeight

    TextFormFieldWidget {
        id: field
        objectName: "dialogField"
        width: parent.width
        hint: "Number"
    }
}
