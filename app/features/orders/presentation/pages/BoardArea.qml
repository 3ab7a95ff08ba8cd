import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// BoardArea: the loaded board's area. It scrolls vertically only when a column is taller
// than the board, and a horizontal swipe over it turns the page: the swipe's speed at its
// end goes to the presenter, which decides. Every card of the page is built (nothing is
// virtualised away while scrolled off). Another page starts at its top.
//   presenter     the DashboardController
//   screenWidth   the window's width, which decides the number of columns
//   card          the delegate of one card
// Parts: "boardSwipe", "boardFlickable", and the section's.
Item {
    id: root

    required property DashboardController presenter
    property real screenWidth: width
    property Component card: null

    function scrollToTop() {
        glide.stop();
        toTop.from = flick.contentY;
        toTop.restart();
    }
    function scrollToBottom() {
        toTop.stop();
        glide.from = flick.contentY;
        glide.to = Math.max(0, flick.contentHeight - flick.height);
        glide.restart();
    }

    clip: true

    // The place scrolled to belongs to the page it was scrolled on: the cards of another
    // page would show with their headers above the top.
    Connections {
        target: root.presenter
        function onNewPageShown() {
            toTop.stop();
            glide.stop();
            flick.cancelFlick();
            flick.contentY = 0;
        }
    }

    // Over the cards' taps and the vertical scroll, with a mouse as with a finger: a press
    // reaches the card under it, and a drag sideways is taken from the card once it is past
    // the drag distance.
    SwipeArea {
        objectName: "boardSwipe"
        anchors.fill: parent
        onSwiped: (velocity) => root.presenter.horizontalDragEnded(velocity)

        Flickable {
            id: flick
            objectName: "boardFlickable"
            anchors.fill: parent
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: Math.max(height, section.implicitHeight)

            onContentYChanged: root.presenter.scrollChanged(contentY, height, Math.max(0, contentHeight - height))
            onHeightChanged: root.presenter.scrollChanged(contentY, height, Math.max(0, contentHeight - height))

            GroupByCategoryGridSection {
                id: section
                width: flick.width
                presenter: root.presenter.section
                columns: root.presenter.columns
                maxHeight: flick.height
                card: root.card
            }

            NumberAnimation {
                id: toTop
                target: flick
                property: "contentY"
                to: 0
                duration: 500
                easing.type: Easing.Linear
            }
            NumberAnimation {
                id: glide
                target: flick
                property: "contentY"
                duration: 700
                easing.type: Easing.OutCubic
            }
        }
    }

    // Tells the presenter the board's size; the section decides its columns from it.
    onWidthChanged: tellViewport()
    onHeightChanged: tellViewport()
    onScreenWidthChanged: tellViewport()
    Component.onCompleted: tellViewport()
    function tellViewport() {
        if (root.presenter.section)
            root.presenter.section.setViewport(root.screenWidth, width, height, AppTheme.scaleSize(1));
    }
}
