import QtQuick
import Kds.Theme

// DetailSectionTitle: a section's title in the ticket detail dialog, with an optional
// grey text at its right and a thin rule under both.
//   title, trailing ("" for none), trailingName (the trailing text's objectName)
//   textSize   the dialog's text size
Item {
    id: root

    property string title
    property string trailing
    property string trailingName
    property int textSize: 14

    implicitHeight: heading.implicitHeight + 7

    Text {
        id: heading
        width: root.width - (trailingText.visible ? trailingText.implicitWidth + 12 : 0)
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: AppTheme.labelLarge.family
        font.pixelSize: root.textSize + 2
        font.weight: Font.Bold
        color: AppColor.blackTextColor
    }
    Text {
        id: trailingText
        objectName: root.trailingName
        visible: root.trailing !== ""
        anchors.right: parent.right
        anchors.baseline: heading.baseline
        text: root.trailing
        textFormat: Text.PlainText
        font.family: AppTheme.labelLarge.family
        font.pixelSize: root.textSize
        color: AppColor.greyTextColor
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: root.width
        height: 1
        color: AppColor.lightGreyColor
    }
}
