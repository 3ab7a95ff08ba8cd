import QtQuick
import Kds.Widgets

// DialogHost: draws the dialogs of DialogService, the last opened on top, centred in the
// host's area (OnScreenKeyboardHost's content area keeps them above the keyboard). The
// root view holds one, filling the window's content. "Ok", the close button, a tap outside
// and Escape all go back to DialogService, which decides what closes.
Item {
    id: root

    Repeater {
        model: DialogService

        delegate: Loader {
            id: entry

            required property int dialogId
            required property int kind
            required property string title
            required property string message
            required property string extraTitle
            required property url contentSource
            required property QtObject contentPresenter
            required property bool closesOnOutsideTap
            required property bool closesOnEscape
            required property real panelMarginX
            required property real panelMarginY

            sourceComponent: kind === DialogService.Message ? messageDialog
                           : (kind === DialogService.Panel ? panelDialog : formDialog)

            // Qt 6.4's qmllint takes every id read inside a Component for an unqualified name,
            // as the component could be made elsewhere; a bound component (pragma
            // ComponentBehavior: Bound) would tell it otherwise, but 6.4's Loader refuses to
            // make one. These three are made only by the Loader above.
            // qmllint disable unqualified
            Component {
                id: messageDialog
                DialogModalWidget {
                    objectName: "dialogModalWidget"
                    parent: root
                    title: entry.title
                    message: entry.message
                    onOkClicked: DialogService.ok(entry.dialogId)
                    Component.onCompleted: open()
                }
            }
            Component {
                id: formDialog
                MyDialog {
                    objectName: "myDialog"
                    parent: root
                    dialogId: entry.dialogId
                    title: entry.title
                    extraTitle: entry.extraTitle
                    contentSource: entry.contentSource
                    contentPresenter: entry.contentPresenter
                    closesOnOutsideTap: entry.closesOnOutsideTap
                    closesOnEscape: entry.closesOnEscape
                    onDismissed: DialogService.dismissed(entry.dialogId)
                    Component.onCompleted: open()
                }
            }
            Component {
                id: panelDialog
                DialogPanel {
                    objectName: "dialogPanel"
                    parent: root
                    dialogId: entry.dialogId
                    contentSource: entry.contentSource
                    contentPresenter: entry.contentPresenter
                    closesOnOutsideTap: entry.closesOnOutsideTap
                    closesOnEscape: entry.closesOnEscape
                    marginX: entry.panelMarginX
                    marginY: entry.panelMarginY
                    onDismissed: DialogService.dismissed(entry.dialogId)
                    Component.onCompleted: open()
                }
            }
            // qmllint enable unqualified
        }
    }
}
