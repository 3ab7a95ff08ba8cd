import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.App

// The root view: the pages of the root navigator, the snack bars and the dialogs, all
// inside the on-screen keyboard's host, which docks the keyboard at the bottom. The pages
// keep the whole window under it (each keeps clear of it as it needs); the snack bars and
// the dialogs move up above it. The pages, their presenters and the state holders they read
// come from `app` (MyApp in C++).
Rectangle {
    id: root
    objectName: "myAppRoot"

    required property MyAppPresenter app

    color: AppTheme.screenBackgroundColor

    OnScreenKeyboardHost {
        anchors.fill: parent

        screens: PageStackView {
            objectName: "pageStack"
            anchors.fill: parent
            pages: root.app.pages
        }
        SnackBarHost {
            anchors.fill: parent
        }
        DialogHost {
            anchors.fill: parent
        }
    }
}
