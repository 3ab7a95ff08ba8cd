import QtQuick
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// OrderNavigationPageRow: the page counter ("2 of 3") and the first, previous, next and
// last page buttons of the bottom bar, as narrow as they fit. Each button is a touch target
// of the theme's size, standing on the bar's bottom and reaching up into the board's margin
// above it (the bar itself is lower), its icon in the middle of the bar; there is room
// between two buttons.
//   presenter   the OrderBottomPresenter
// Parts: "pageCounter", "pageNumber", "pagesText", "pageFirst", "pagePrev", "pageNext",
// "pageLast".
Row {
    id: root

    required property OrderBottomPresenter presenter

    spacing: 0

    component PageButton: Item {
        id: button

        property string icon
        property bool active: true
        signal tapped()

        width: AppTheme.touchTarget
        height: AppTheme.touchTarget
        anchors.bottom: parent.bottom
        opacity: active ? 1 : 0.3

        KdsIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.bottom
            anchors.verticalCenterOffset: -button.parent.height / 2
            name: button.icon
            size: 24
            color: AppColor.primaryColor
        }
        MouseArea {
            anchors.fill: parent
            enabled: button.active
            onClicked: button.tapped()
        }
    }

    Item { width: 20; height: 1 }
    Row {
        objectName: "pageCounter"
        anchors.verticalCenter: parent.verticalCenter

        Text {
            objectName: "pageNumber"
            text: root.presenter.pageNumber
            textFormat: Text.PlainText
            font.family: AppTheme.labelSmall.family
            font.pixelSize: AppTheme.labelSmall.pixelSize
            font.weight: Font.Bold
            color: AppColor.blackTextColor
        }
        Text {
            objectName: "pagesText"
            text: root.presenter.pagesText
            textFormat: Text.PlainText
            font.family: AppTheme.labelSmall.family
            font.pixelSize: AppTheme.labelSmall.pixelSize
            font.weight: root.presenter.pagesTextMuted ? Font.Bold : Font.Medium
            color: root.presenter.pagesTextMuted ? AppColor.greyTextColor : AppColor.blackTextColor
        }
    }
    Item { width: 20; height: 1 }
    PageButton {
        objectName: "pageFirst"
        icon: "first_page_icon.svg"
        active: root.presenter.canGoFirst
        onTapped: root.presenter.goToFirst()
    }
    Item { width: 8; height: 1 }
    PageButton {
        objectName: "pagePrev"
        icon: "page_back_icon.svg"
        active: root.presenter.canGoPrevious
        onTapped: root.presenter.goPrevious()
    }
    Item { width: 20; height: 1 }
    PageButton {
        objectName: "pageNext"
        icon: "page_forward_icon.svg"
        active: root.presenter.canGoNext
        onTapped: root.presenter.goNext()
    }
    Item { width: 8; height: 1 }
    PageButton {
        objectName: "pageLast"
        icon: "last_page_icon.svg"
        active: root.presenter.canGoLast
        onTapped: root.presenter.goToLast()
    }
}
