import QtQuick
import Kds.Widgets

// OnScreenKeyboardHost: wraps the window's screens and docks the on-screen keyboard over
// their bottom, above every dialog; the panel takes no focus.
//   screens       the pages: they keep the whole window while the panel shows, and lay
//                 themselves out around bottomInset as each needs. The board keeps its size
//                 and its pages under the panel; the login and branch pages keep their
//                 fields and buttons above it.
//   (children)    what moves up out of the panel's way: its area ends the panel's height
//                 above the bottom while the panel shows (snack bars, dialogs).
// The root view is one of these, holding the page stack, SnackBarHost and DialogHost:
//
//     OnScreenKeyboardHost {
//         anchors.fill: parent
//         screens: StackView { anchors.fill: parent }
//         SnackBarHost { anchors.fill: parent }
//         DialogHost { anchors.fill: parent }
//     }
//
//   bottomInset   the height kept free for the panel (0 while it is hidden)
//   contentArea   the item the children live in
Item {
    id: root

    default property alias content: area.data
    property alias screens: screenLayer.data
    readonly property real bottomInset: OnScreenKeyboard.panelHeight
    readonly property alias contentArea: area

    Binding {
        target: OnScreenKeyboard
        property: "viewHeight"
        value: root.height
    }

    Item {
        id: screenLayer
        objectName: "onScreenKeyboardHostScreens"
        anchors.fill: parent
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
