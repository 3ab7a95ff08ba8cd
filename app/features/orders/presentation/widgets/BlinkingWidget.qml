import QtQuick
import Kds.Orders

// BlinkingWidget: fades what it holds in and out, 400 ms each way, for as long as it is
// shown. Every blinking picture on the board follows the one phase of TicketBlink, so they
// blink together and the animation runs only while one of them is shown.
//   (its children)   the picture
Item {
    id: root

    opacity: TicketBlink.opacity

    Component.onCompleted: if (visible) TicketBlink.acquire()
    Component.onDestruction: if (visible) TicketBlink.release()
    onVisibleChanged: visible ? TicketBlink.acquire() : TicketBlink.release()
}
