import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// AddTextDialogContent: the ticket note dialog's body: the note field (focused, up to seven
// lines, "Type here"), the preset note chips and "Save", 20 apart. Its presenter
// (AddTextDialogPresenter) keeps the text and saves it.
// Parts: "addTextContent", "addTextField", "addTextSave" and the chips'.
Item {
    id: root
    objectName: "addTextContent"

    required property AddTextDialogPresenter presenter
    required property int dialogId

    implicitWidth: Math.round((Window.width > 0 ? Window.width : 1280) * 0.5)
    implicitHeight: column.implicitHeight

    Connections {
        target: root.presenter
        // Later: closing destroys this view, which must not happen inside its own handler.
        // (Qt 6.4's type description of Qt has callLater as a property, not a method.)
        function onCloseRequested() { Qt.callLater(DialogService.close, root.dialogId) } // qmllint disable type
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 20

        NoteTextArea {
            id: field
            objectName: "addTextField"
            Layout.fillWidth: true
            text: root.presenter.text
            maxLines: 7
            onEdited: text => root.presenter.setText(text)
            Component.onCompleted: field.input.forceActiveFocus()
        }
        NoteChipRow {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            notes: root.presenter.notes
            onChosen: name => {
                root.presenter.appendNote(name)
                field.text = root.presenter.text
                field.moveCaretToEnd()
            }
        }
        CustomButtonWidget {
            objectName: "addTextSave"
            Layout.fillWidth: true
            label: "Save"
            onTapped: root.presenter.save()
        }
    }
}
