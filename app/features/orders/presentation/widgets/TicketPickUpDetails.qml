import QtQuick
import Kds.Theme
import Kds.Orders

// TicketPickUpDetails: the pick-up block of an online take-away in a card header: the
// promised pick-up time (when there is one) and the latest pick-up stage.
//   pickUpTime           "14:05" or "5 Mar 14:05"; "" for none
//   stageMarkerVisible   whether the stage marker shows
//   stageMarker          "RECEIVED", "PREPARING", "READY TO PICKUP" or "CLOSED"
//   textScale            the ticket text scale
Row {
    id: root

    property string pickUpTime
    property bool stageMarkerVisible: false
    property string stageMarker
    property real textScale: 1.0

    spacing: 6 * textScale

    TicketPickUpLabel {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.pickUpTime !== ""
        width: Math.min(implicitWidth, root.width - (marker.visible ? marker.implicitWidth + root.spacing : 0))
        text: root.pickUpTime
        textScale: root.textScale
    }
    TicketPickUpStageMarker {
        id: marker
        anchors.verticalCenter: parent.verticalCenter
        visible: root.stageMarkerVisible
        text: root.stageMarker
        textScale: root.textScale
    }
}
