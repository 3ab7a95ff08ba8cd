import QtQuick
import Kds.Widgets
import Kds.Orders
import Kds.Dashboard

// The fields the on-screen keyboard serves, as the screens hold them: the form field of the
// sign-in pages, the top bar's search and the note field of the note dialogs.
OnScreenKeyboardHost {
    id: root

    required property CustomAppBarPresenter searchPresenter

    Column {
        x: 20
        y: 20
        width: 600
        spacing: 20

        TextFormFieldWidget {
            objectName: "formField"
            width: parent.width
            hint: "Email"
        }
        SearchBarField {
            width: parent.width
            height: 40
            presenter: root.searchPresenter
        }
        NoteTextArea {
            objectName: "noteField"
            width: parent.width
        }
    }
}
