pragma Singleton
import QtQuick

// TicketBlink: the one blink phase of the board's alarm marks (BlinkingWidget). Its opacity
// runs from 1 to 0 and back, 400 ms each way, only while at least one mark is shown.
QtObject {
    id: root

    property real opacity: 1
    property int users: 0

    function acquire() {
        users += 1;
    }
    function release() {
        users = Math.max(0, users - 1);
    }

    property SequentialAnimation blink: SequentialAnimation {
        running: root.users > 0
        loops: Animation.Infinite
        onStopped: root.opacity = 1
        NumberAnimation { target: root; property: "opacity"; from: 1; to: 0; duration: 400 }
        NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: 400 }
    }
}
