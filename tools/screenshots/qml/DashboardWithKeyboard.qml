import QtQuick
import Kds.Widgets
import Kds.Dashboard

// The board screen inside the keyboard host, as the root view holds it, so a scene can show
// the on-screen keyboard under the top bar's search field.
OnScreenKeyboardHost {
    id: host

    required property QtObject presenter

    DashboardPage {
        anchors.fill: parent
        presenter: host.presenter
    }
}
