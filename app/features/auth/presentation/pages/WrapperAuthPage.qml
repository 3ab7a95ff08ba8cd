import QtQuick
import Kds.Auth

// WrapperAuthPage: the home page. It shows the page its presenter (WrapperAuthController)
// chooses from the session, the board or the login page, made with that page's presenter.
Item {
    id: root
    objectName: "wrapperAuthPage"

    required property WrapperAuthController presenter

    function show() {
        content.setSource(root.presenter.page, {presenter: root.presenter.pagePresenter});
    }

    Loader {
        id: content
        objectName: "wrapperAuthContent"
        anchors.fill: parent
    }

    Connections {
        target: root.presenter
        function onPageChanged() { root.show(); }
    }

    Component.onCompleted: show()
}
