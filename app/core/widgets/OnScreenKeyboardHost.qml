import QtQuick
import Kds.Widgets

// OnScreenKeyboardHost: wraps the window's screens. Its children lay out in the area
// above the on-screen keyboard: while the panel shows, that area ends the panel's height
// above the bottom, so pages, snack bars and dialogs (DialogHost) move up out of its way.
// The panel itself is docked over the bottom, above every dialog, and takes no focus.
// The root view is one of these, holding the page stack, SnackBarHost and DialogHost:
//
//     OnScreenKeyboardHost {
//         anchors.fill: parent
//         StackView { anchors.fill: parent }
//         SnackBarHost { anchors.fill: parent }
//         DialogHost { anchors.fill: parent }
//     }
//
//   bottomInset   the height kept free for the panel (0 while it is hidden)
//   contentArea   the item the children live in
Item {
    id: root

    default property alias content: area.data
    readonly property real bottomInset: OnScreenKeyboard.panelHeight
    readonly property alias contentArea: area

    Binding {
        target: OnScreenKeyboard
        property: "viewHeight"
        value: root.height
    }

    Item {
        id: area
        objectName: "onScreenKeyboardHostArea"
        anchors.fill: parent
        anchors.bottomMargin: root.bottomInset
    }

    OnScreenKeyboardPanel {
        objectName: "onScreenKeyboardPanel"
        parent: root
    }
}
