import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// CustomAppBar: the 40-pixel row over the board. Search closed: the app menu, the station
// drop-down, the mode header (taking the free width), refresh, show-completed, sort, search,
// edit board and the clock. Search open: the app menu, the station drop-down, the search
// field (taking the free width) and the same clock, which keeps ticking across the switch.
// It also holds the settings dialog.
//   chrome   the DashboardChrome
// Parts: "customAppBar", "refreshButton", "showCompletedButton", "searchButton",
// "editBoardButton", and those of the controls it holds.
Item {
    id: root
    objectName: "customAppBar"

    required property DashboardChrome chrome
    readonly property CustomAppBarPresenter bar: chrome.appBar

    Connections {
        target: root.bar
        function onFocusSearchField() {
            // (Qt 6.4's type description of Qt has callLater as a property, not a method.)
            Qt.callLater(() => { // qmllint disable type
                if (search.visible) {
                    search.field.forceActiveFocus()
                }
            })
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 4

        AppBarMenuDropdown {
            Layout.fillHeight: true
            presenter: root.chrome.menu
        }
        CategoryKdsDropdownField {
            Layout.fillHeight: true
            Layout.preferredWidth: Math.round((root.Window.window ? root.Window.window.width : root.width) * 0.16)
            presenter: root.chrome.station
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.bar.searchEnabled

            DashboardCategoryHeader {
                anchors.fill: parent
                presenter: root.chrome.modeHeader
            }
        }
        SearchBarField {
            id: search
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.bar.searchEnabled
            presenter: root.bar
        }
        AppBarButton {
            objectName: "refreshButton"
            Layout.fillHeight: true
            visible: !root.bar.searchEnabled
            icon: "refresh_icon.svg"
            onTapped: root.bar.refresh()
        }
        AppBarButton {
            objectName: "showCompletedButton"
            Layout.fillHeight: true
            visible: !root.bar.searchEnabled
            icon: root.bar.showCompleted ? "eye_off_icon.svg" : "eye_icon.svg"
            onTapped: root.bar.toggleShowCompleted()
        }
        SortMenuButton {
            Layout.fillHeight: true
            visible: !root.bar.searchEnabled
            presenter: root.bar
        }
        AppBarButton {
            objectName: "searchButton"
            Layout.fillHeight: true
            visible: !root.bar.searchEnabled
            icon: "search-solid.svg"
            onTapped: root.bar.openSearch()
        }
        AppBarButton {
            objectName: "editBoardButton"
            Layout.fillHeight: true
            visible: !root.bar.searchEnabled
            icon: root.bar.editMode ? "check_icon.svg" : "pencil_icon.svg"
            active: root.bar.editMode
            tooltip: root.bar.editTooltip
            onTapped: root.bar.toggleEditMode()
        }
        LiveClock {
            Layout.fillHeight: true
            presenter: root.chrome.clock
        }
    }

    SettingsDialog {
        presenter: root.chrome.settings
        visible: root.chrome.settingsOpen
        onDone: root.chrome.closeSettings()
    }
}
