import QtQuick
import Kds.Widgets
import Kds.Dashboard

// The board screen inside the keyboard host with the snack-bar and dialog layers, as the root
// view holds them, so a scene can show the on-screen keyboard over the board, under the top
// bar's search field or a dialog's.
OnScreenKeyboardHost {
    id: host

    required property DashboardController presenter

    screens: DashboardPage {
        anchors.fill: parent
        presenter: host.presenter
    }
    SnackBarHost {
        anchors.fill: parent
    }
    DialogHost {
        anchors.fill: parent
    }
}
