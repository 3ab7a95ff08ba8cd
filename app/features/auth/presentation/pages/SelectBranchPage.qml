pragma ComponentBehavior: Bound
import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Auth

// SelectBranchPage: the branch choice over SelectBranchController
// (select_branch_controller.h), which decides every text, colour and state shown here.
// From the top: the title (and the offline row), the search field, the grid of branch
// tiles, three to a row, and "Select Branch"; a spinner in their place while a sign-in
// runs. The back arrow stays at the top left. While the on-screen keyboard shows, the page
// ends above it: the grid gives up its height, so the search and "Select Branch" stay in
// sight as the cook types.
// Parts: "selectBranchBack", "selectBranchSpinner", "selectBranchTitle",
// "selectBranchOffline", "selectBranchSearch", "selectBranchGrid", "selectBranchNoMatch",
// "selectBranchButton", and a BranchTile "branchTile_<id>" per branch.
Rectangle {
    id: root
    objectName: "selectBranchPage"

    required property SelectBranchController presenter

    readonly property real margin: AppTheme.scaleSizeClamped(20, 48, 16)

    color: AppColor.primaryColor

    CircularProgressWidget {
        objectName: "selectBranchSpinner"
        anchors.centerIn: parent
        visible: root.presenter.loading
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.margins: root.margin
        anchors.bottomMargin: root.margin + OnScreenKeyboard.panelHeight
        visible: !root.presenter.loading

        Column {
            id: header
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: AppTheme.scaleSizeClamped(10, 24, 8)

            Text {
                objectName: "selectBranchTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.presenter.title
                textFormat: Text.PlainText
                font.family: AppTheme.bodyLarge.family
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                font.weight: Font.Bold
                color: AppTheme.textColor
            }

            Row {
                objectName: "selectBranchOffline"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.presenter.offline
                spacing: 10

                KdsIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "wifi_off_icon.svg"
                    size: AppTheme.scaleSizeClamped(18, 32, 18)
                    color: AppColor.whiteTextColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.presenter.offlineNotice
                    textFormat: Text.PlainText
                    font: AppTheme.bodySmall
                    color: AppColor.whiteTextColor
                }
            }

            TextFormFieldWidget {
                objectName: "selectBranchSearch"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.round(root.width * 0.4)
                text: root.presenter.query
                hint: root.presenter.searchHint
                prefixIcon: "search_icon.svg"
                onEdited: (text) => root.presenter.query = text
            }
        }

        GridView {
            id: grid
            objectName: "selectBranchGrid"

            readonly property real spacing: 25
            readonly property real tileWidth: Math.max(0, (width - 2 * spacing) / 3)
            readonly property real tileHeight: tileWidth / 3.3333333333333335

            anchors.top: header.bottom
            anchors.topMargin: header.spacing * 2
            anchors.bottom: selectButton.top
            anchors.bottomMargin: header.spacing * 2
            anchors.left: parent.left
            anchors.right: parent.right
            // The cells hold the spacing after each tile, so the last column's spacing
            // overhangs the right edge.
            rightMargin: -spacing
            cellWidth: tileWidth + spacing
            cellHeight: tileHeight + spacing
            cacheBuffer: 1000
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            model: root.presenter.branches

            delegate: BranchTile {
                required property int index
                required property string branchId
                required property string name
                required property string savedLabel
                required property bool selected

                objectName: "branchTile_" + branchId
                width: grid.tileWidth
                height: grid.tileHeight
                nameText: name
                savedText: savedLabel
                checked: selected
                onTapped: root.presenter.selectRow(index)
            }
        }

        Text {
            objectName: "selectBranchNoMatch"
            anchors.centerIn: grid
            width: grid.width
            visible: root.presenter.noMatch
            horizontalAlignment: Text.AlignHCenter
            text: root.presenter.noMatchText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.textColor
        }

        CustomButtonWidget {
            id: selectButton
            objectName: "selectBranchButton"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.round(root.width / 2)
            label: root.presenter.selectLabel
            backgroundColor: root.presenter.selectButtonColor
            textColor: AppColor.whiteTextColor
            onTapped: root.presenter.submit()
        }
    }

    // The back arrow, above everything else on the page.
    Item {
        objectName: "selectBranchBack"
        x: root.margin / 2
        y: root.margin / 2
        width: AppTheme.scaleSize(25) + 16
        height: width
        Accessible.role: Accessible.Button
        Accessible.name: "Back"

        KdsIcon {
            anchors.centerIn: parent
            name: "arrow_back_icon.svg"
            size: AppTheme.scaleSize(25)
            color: AppColor.whiteTextColor
        }
        TapHandler {
            onTapped: root.presenter.back()
        }
    }
}
