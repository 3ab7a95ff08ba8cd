import QtQuick
import Kds.Theme

// CircularProgressWidget: the app's spinner, a 50 by 50 ring with a stroke of 7, white
// shaded to grey, centred in whatever space it is given. It has no inputs.
Item {
    id: root

    implicitWidth: 50
    implicitHeight: 50

    ProgressRing {
        objectName: "circularProgressRing"
        anchors.centerIn: parent
        width: 50
        height: 50
        strokeWidth: 7
        color: AppColor.whiteTextColor
        shaded: true
        shadeColor: AppColor.brightGreyColor
    }
}
