pragma ComponentBehavior: Bound
import QtQuick

// AreaTabRow: the floor areas' tabs in a row that scrolls sideways; shown only when there
// are areas.
//   areas   {name, selected} per area; signal chosen(index)
// Parts: "areaTab:<name>".
Flickable {
    id: root

    property var areas: []
    signal chosen(int index)

    visible: areas.length > 0
    implicitHeight: visible ? 36 : 0
    contentWidth: tabs.implicitWidth
    contentHeight: height
    clip: true
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentWidth > width

    Row {
        id: tabs
        spacing: 10
        Repeater {
            model: root.areas
            AreaTabButton {
                required property var modelData
                required property int index
                objectName: "areaTab:" + modelData.name
                label: modelData.name
                selected: modelData.selected
                onTapped: root.chosen(index)
            }
        }
    }
}
