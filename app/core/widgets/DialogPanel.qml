import QtQuick
import QtQuick.Controls.Basic
import Kds.Theme

// DialogPanel: a panel dialog of DialogService (PanelDialog in C++), a white rounded panel
// over the whole window but for its margins. Its content draws everything inside,
// header and close button included, and scrolls what it must itself.
//   contentSource      the content component; it is made with `presenter` and `dialogId`
//                      and fills the panel
//   contentPresenter   the object the content is made with
//   dialogId           DialogService's id of this dialog
//   marginX, marginY   to the window's sides, and to its top and bottom
//   closesOnOutsideTap, closesOnEscape   what may close it besides the content's button
//   signal dismissed()  it closed itself (a tap outside, Escape)
// Inner part: "dialogPanelContent".
Popup {
    id: root

    property url contentSource
    property QtObject contentPresenter
    property int dialogId: -1
    property bool closesOnOutsideTap: false
    property bool closesOnEscape: true
    property real marginX: 40
    property real marginY: 32

    signal dismissed()

    modal: true
    focus: true
    closePolicy: (closesOnOutsideTap ? Popup.CloseOnPressOutside : Popup.NoAutoClose)
                 | (closesOnEscape ? Popup.CloseOnEscape : Popup.NoAutoClose)
    padding: 24
    x: marginX
    y: marginY
    width: parent ? Math.max(0, parent.width - 2 * marginX) : implicitWidth
    height: parent ? Math.max(0, parent.height - 2 * marginY) : implicitHeight

    onClosed: root.dismissed()

    background: Rectangle {
        color: AppColor.whiteTextColor
        radius: 16
    }

    contentItem: Loader {
        id: loader
        objectName: "dialogPanelContent"
        Component.onCompleted: {
            if (String(root.contentSource) !== "")
                setSource(root.contentSource, {presenter: root.contentPresenter, dialogId: root.dialogId});
        }
    }
}
