import QtQuick
import Kds.Theme
import Kds.Widgets

// Every control of the view kit on one page, inside the root view's layers (the keyboard
// host, the snack bars and the dialogs), for kds-screenshots.
OnScreenKeyboardHost {
    id: root

    readonly property real gap: AppTheme.scaleSizeClamped(16, 28, 12)

    function focusField(name) {
        const field = findField(page, name);
        if (field)
            field.input.forceActiveFocus();
    }
    function findField(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.objectName === name)
                return child;
            const found = findField(child, name);
            if (found)
                return found;
        }
        return null;
    }

    Rectangle {
        id: page
        anchors.fill: parent
        color: AppTheme.screenBackgroundColor

        Flickable {
            anchors.fill: parent
            anchors.margins: root.gap
            contentHeight: sections.implicitHeight
            clip: true

            Grid {
                id: sections
                width: parent.width
                columns: 2
                columnSpacing: root.gap
                rowSpacing: root.gap

                readonly property real cellWidth: (width - columnSpacing) / 2

                Section {
                    width: sections.cellWidth
                    gap: root.gap
                    title: "Buttons"
                    Flow {
                        width: parent.width
                        spacing: root.gap
                        CustomButtonWidget { objectName: "galleryLogin"; label: "Login" }
                        CustomButtonWidget { objectName: "galleryLoginBusy"; label: "Login"; busy: true }
                        CustomButtonWidget {
                            label: "Select Branch"
                            width: sections.cellWidth * 0.6
                            backgroundColor: AppColor.secondaryColor
                        }
                        CustomButtonWidget {
                            label: "Select Branch"
                            width: sections.cellWidth * 0.6
                            backgroundColor: AppColor.lightGreyColor
                        }
                    }
                }

                Section {
                    width: sections.cellWidth
                    gap: root.gap
                    title: "Close buttons and spinners"
                    Row {
                        spacing: root.gap
                        DialogCloseButton { anchors.verticalCenter: parent.verticalCenter; action: function () {} }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: closeOnDark.width + 24
                            height: closeOnDark.height + 24
                            radius: 8
                            color: AppColor.customerPanelReadyColor
                            DialogCloseButton {
                                id: closeOnDark
                                anchors.centerIn: parent
                                filled: false
                                tooltip: "Exit customer view"
                                action: function () {}
                            }
                        }
                        Rectangle {
                            width: 90
                            height: 90
                            radius: 8
                            color: AppColor.primaryColor
                            CircularProgressWidget { anchors.centerIn: parent }
                        }
                        ProgressRing {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 36
                            height: 36
                            color: AppColor.primaryColor
                        }
                    }
                }

                Section {
                    width: sections.cellWidth
                    gap: root.gap
                    title: "Text fields"
                    Column {
                        width: parent.width
                        spacing: root.gap / 2
                        TextFormFieldWidget {
                            objectName: "galleryUsername"
                            width: parent.width
                            hint: "Username"
                            prefixIcon: "person_icon.svg"
                        }
                        TextFormFieldWidget {
                            objectName: "galleryPassword"
                            width: parent.width
                            text: "kitchen-2024"
                            hint: "Password"
                            prefixIcon: "lock_icon.svg"
                            password: true
                            obscured: true
                            onToggleVisibility: obscured = !obscured
                        }
                        TextFormFieldWidget {
                            width: parent.width
                            text: "kitchen-2024"
                            hint: "Password"
                            prefixIcon: "lock_icon.svg"
                            password: true
                            obscured: false
                        }
                        TextFormFieldWidget {
                            width: parent.width
                            hint: "Username"
                            prefixIcon: "person_icon.svg"
                            errorText: "Enter your username"
                        }
                    }
                }

                Section {
                    width: sections.cellWidth
                    gap: root.gap
                    title: "Highlighted item"
                    Rectangle {
                        width: parent.width
                        height: itemText.implicitHeight + 24
                        color: AppColor.whiteTextColor
                        radius: 4
                        Text {
                            id: itemText
                            anchors.verticalCenter: parent.verticalCenter
                            x: 12
                            text: "2 × Margherita"
                            font: AppTheme.menuHighlighted(AppTheme.bodySmall, true)
                            color: AppColor.blackTextColor
                        }
                        MenuHighlightRing { anchors.fill: parent }
                    }
                }
            }
        }
    }

    SnackBarHost { anchors.fill: parent }
    DialogHost { anchors.fill: parent }

    component Section: Rectangle {
        id: section
        property string title
        property real gap: 16
        default property alias content: body.data
        height: body.implicitHeight + heading.implicitHeight + 3 * gap
        radius: 12
        color: AppColor.whiteTextColor
        Text {
            id: heading
            x: section.gap
            y: section.gap
            text: section.title
            font: AppTheme.labelLarge
            color: AppColor.greyTextColor
        }
        Column {
            id: body
            x: section.gap
            y: heading.y + heading.height + section.gap
            width: section.width - 2 * section.gap
        }
    }
}
