pragma ComponentBehavior: Bound
import QtQuick
import Kds.Theme

// NoteChipRow: the branch's preset notes as chips, 12 apart, in a row that scrolls
// sideways; shown only when there are notes.
//   notes   the names; signal chosen(name)
// Parts: "noteChip:<name>".
Flickable {
    id: root

    property var notes: []
    signal chosen(string name)

    visible: notes.length > 0
    implicitHeight: visible ? 40 : 0
    contentWidth: chips.implicitWidth
    contentHeight: height
    clip: true
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentWidth > width

    Row {
        id: chips
        spacing: 12
        Repeater {
            model: root.notes
            Rectangle {
                id: chipBox
                required property var modelData
                objectName: "noteChip:" + modelData
                implicitWidth: chip.implicitWidth + 28
                height: 40
                radius: 20
                color: AppColor.whiteTextColor
                border.color: AppColor.primaryColor
                border.width: 1
                Text {
                    id: chip
                    anchors.centerIn: parent
                    text: chipBox.modelData
                    textFormat: Text.PlainText
                    font: AppTheme.bodySmall
                    color: AppColor.primaryColor
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.chosen(chipBox.modelData)
                }
            }
        }
    }
}
