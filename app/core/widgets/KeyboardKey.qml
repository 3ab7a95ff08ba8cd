import QtQuick
import Kds.Theme
import Kds.Widgets

// KeyboardKey: one key of the on-screen keyboard panel, drawn from a key of
// OnScreenKeyboard.rows. It acts on touch-down (OnScreenKeyboard.press), or when the
// finger lifts for a key that closes the panel, and darkens while held. Its objectName is "keyboardKey_" followed by the key's id ("keyboardKey_q",
// "keyboardKey_shift", "keyboardKey_done", "keyboardKey_ " for the space bar).
Rectangle {
    id: root

    // id, label, icon, flex, fontSize, fontWeight, background, foreground, actsOnRelease
    property var key: ({})

    objectName: "keyboardKey_" + (key.id ?? "")
    radius: 6
    // Held: the key's colour with the black text colour at 18 % over it.
    color: tap.pressed ? Qt.tint(key.background ?? "white", Qt.rgba(0, 0, 0, 0.18)) : (key.background ?? "white")

    Accessible.role: Accessible.Button
    Accessible.name: key.label !== "" ? key.label : key.id

    Text {
        anchors.centerIn: parent
        visible: (root.key.label ?? "") !== ""
        text: root.key.label ?? ""
        textFormat: Text.PlainText
        font.family: AppTheme.bodyMedium.family
        font.pixelSize: root.key.fontSize ?? 20
        font.weight: root.key.fontWeight ?? Font.Medium
        color: root.key.foreground ?? "black"
    }

    KdsIcon {
        anchors.centerIn: parent
        visible: (root.key.icon ?? "") !== ""
        name: root.key.icon ?? ""
        size: 20
        color: root.key.foreground ?? "black"
    }

    TapHandler {
        id: tap
        gesturePolicy: TapHandler.WithinBounds
        onPressedChanged: {
            if (pressed && !root.key.actsOnRelease)
                OnScreenKeyboard.press(root.key.id);
        }
        onTapped: {
            if (root.key.actsOnRelease)
                OnScreenKeyboard.press(root.key.id);
        }
    }
}
