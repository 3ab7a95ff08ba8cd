import QtQuick
import Kds.Theme
import Kds.Widgets

// BranchTile: one branch of the branch selection grid. A white card split 2 : 5: a block
// in the secondary colour with a shop icon, then the name (two lines at most) and, at the
// bottom, the saved label beside a radio mark that is filled while the branch is chosen.
//   nameText, savedText   plain text
//   checked               the radio mark is filled
//   signal tapped()
// Parts: "branchTileName", "branchTileSaved", "branchTileRadio".
Rectangle {
    id: root

    property string nameText
    property string savedText
    property bool checked: false

    signal tapped()

    readonly property real blockWidth: width * 2 / 7
    readonly property real padding: Math.max(6, height * 0.1)
    readonly property real markSize: AppTheme.viewWidth * 0.02

    color: AppColor.whiteTextColor
    radius: 8

    Accessible.role: Accessible.RadioButton
    Accessible.name: nameText
    Accessible.checked: checked

    // The left block: rounded on the left only.
    Rectangle {
        width: root.blockWidth
        height: parent.height
        radius: root.radius
        color: AppColor.secondaryColor

        Rectangle {
            anchors.right: parent.right
            width: root.radius
            height: parent.height
            color: parent.color
        }
        KdsIcon {
            anchors.centerIn: parent
            name: "shop_icon.svg"
            size: Math.min(parent.width / 2, parent.height * 0.8)
            color: AppColor.whiteTextColor
        }
    }

    Text {
        objectName: "branchTileName"
        anchors.left: parent.left
        anchors.leftMargin: root.blockWidth + root.padding
        anchors.right: parent.right
        anchors.rightMargin: root.padding
        anchors.top: parent.top
        anchors.topMargin: root.padding
        anchors.bottom: bottomRow.top
        text: root.nameText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
        font.family: AppTheme.bodySmall.family
        font.pixelSize: AppTheme.bodySmall.pixelSize
        font.weight: Font.DemiBold
        color: AppColor.blackTextColor
    }

    Item {
        id: bottomRow
        anchors.left: parent.left
        anchors.leftMargin: root.blockWidth + root.padding
        anchors.right: parent.right
        anchors.rightMargin: root.padding
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.padding
        height: Math.max(saved.implicitHeight, root.markSize)

        Text {
            id: saved
            objectName: "branchTileSaved"
            anchors.left: parent.left
            anchors.right: radio.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.savedText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: AppTheme.labelLarge
            color: AppColor.greyTextColor
        }

        Rectangle {
            id: radio
            objectName: "branchTileRadio"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: root.markSize
            height: width
            radius: width / 2
            color: "transparent"
            border.width: Math.max(2, width * 0.1)
            border.color: root.checked ? AppColor.primaryColor : AppColor.brightGreyColor

            Rectangle {
                anchors.centerIn: parent
                visible: root.checked
                width: parent.width * 0.5
                height: width
                radius: width / 2
                color: AppColor.primaryColor
            }
        }
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
