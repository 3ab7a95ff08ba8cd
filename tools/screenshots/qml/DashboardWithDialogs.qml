import QtQuick
import Kds.Widgets
import Kds.Dashboard

// The board screen with the dialog and snack-bar layers over it, as the root view holds
// them: for the screens of the board's dialogs.
Item {
    id: root

    required property DashboardController presenter

    DashboardPage {
        anchors.fill: parent
        presenter: root.presenter
    }
    DialogHost {
        anchors.fill: parent
    }
    SnackBarHost {
        anchors.fill: parent
    }
}
