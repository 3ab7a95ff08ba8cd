import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets

// BistroAddTextDialogContent: the per-item note dialog's body: "Delete All" and
// "Paste All" (more than one item), the current page's ticket cards (three a page, headed
// "#<n>" when there is more than one ticket) with a note field per item and its delete,
// copy and paste buttons, the preset note chips, and "Save" (between the page arrows when
// there are more than three tickets). Its presenter (BistroAddTextDialogPresenter) keeps
// every field's text across pages.
// Parts: "bistroAddTextContent", "deleteAll", "pasteAll", "noteCard:<n>",
// "noteField:<card>:<item>", "noteDelete:<card>:<item>", "noteCopy:<card>:<item>",
// "notePaste:<card>:<item>", "notePageBack", "notePageForward", "bistroAddTextSave".
Item {
    id: root
    objectName: "bistroAddTextContent"

    required property QtObject presenter
    required property int dialogId

    implicitWidth: Math.round((Window.width > 0 ? Window.width : 1280) * 0.6)
    implicitHeight: column.implicitHeight

    Connections {
        target: root.presenter
        // Later: closing destroys this view, which must not happen inside its own handler.
        function onCloseRequested() { Qt.callLater(DialogService.close, root.dialogId) }
    }

    component IconAction: Rectangle {
        id: action
        property string icon
        property color fill: AppColor.primaryColor
        signal tapped()
        width: 40
        height: 40
        radius: 8
        color: fill
        KdsIcon {
            anchors.centerIn: parent
            name: action.icon
            size: 22
            color: AppColor.whiteTextColor
        }
        MouseArea {
            anchors.fill: parent
            onClicked: action.tapped()
        }
    }

    component TextAction: Item {
        id: textAction
        property string icon
        property string label
        property color tint
        signal tapped()
        implicitWidth: actionRow.implicitWidth
        implicitHeight: actionRow.implicitHeight
        Row {
            id: actionRow
            spacing: 6
            KdsIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: textAction.icon
                size: 20
                color: textAction.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: textAction.label
                textFormat: Text.PlainText
                font.family: AppTheme.bodySmall.family
                font.pixelSize: AppTheme.bodySmall.pixelSize
                font.weight: Font.Bold
                color: textAction.tint
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: textAction.tapped()
        }
    }

    component ArrowButton: Rectangle {
        id: arrow
        property string icon
        property bool active
        signal tapped()
        radius: 7
        color: active ? AppColor.primaryColor : AppColor.lightGreyColor
        KdsIcon {
            anchors.centerIn: parent
            name: arrow.icon
            size: 22
            color: AppColor.whiteTextColor
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (arrow.active) arrow.tapped()
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12

        Item {
            visible: root.presenter.multiple
            Layout.fillWidth: true
            implicitHeight: deleteAll.implicitHeight
            TextAction {
                id: deleteAll
                objectName: "deleteAll"
                anchors.left: parent.left
                icon: "delete-icon.svg"
                label: "Delete All"
                tint: AppColor.redColor
                onTapped: root.presenter.deleteAll()
            }
            TextAction {
                objectName: "pasteAll"
                anchors.right: parent.right
                icon: "paste-icon.svg"
                label: "Paste All"
                tint: AppColor.primaryColor
                onTapped: root.presenter.pasteAll()
            }
        }

        Repeater {
            model: root.presenter.cards

            Rectangle {
                id: card
                required property var modelData
                required property int index
                objectName: "noteCard:" + modelData.header
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 24
                radius: 8
                color: AppColor.whiteTextColor
                border.color: AppColor.lightGreyColor
                border.width: 1

                ColumnLayout {
                    id: cardColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 10

                    Row {
                        visible: root.presenter.headed
                        spacing: 6
                        KdsIcon {
                            name: "person_icon.svg"
                            size: 20
                            color: AppColor.blackTextColor
                        }
                        Text {
                            text: card.modelData.header
                            textFormat: Text.PlainText
                            font.family: AppTheme.bodyMedium.family
                            font.pixelSize: AppTheme.bodyMedium.pixelSize
                            font.weight: Font.Bold
                            color: AppColor.blackTextColor
                        }
                    }

                    Repeater {
                        model: card.modelData.items

                        ColumnLayout {
                            id: line
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 4

                            Text {
                                Layout.fillWidth: true
                                text: line.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: AppTheme.bodyMedium.family
                                font.pixelSize: AppTheme.bodyMedium.pixelSize
                                font.weight: Font.Bold
                                color: AppColor.blackTextColor
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: line.modelData.choices.length > 0
                                text: line.modelData.choices
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: AppTheme.bodySmall
                                color: AppColor.greyTextColor
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                NoteTextArea {
                                    id: noteField
                                    objectName: "noteField:" + card.index + ":" + line.index
                                    Layout.fillWidth: true
                                    text: line.modelData.text
                                    minLines: 1
                                    maxLines: 6
                                    onEdited: text => root.presenter.setText(card.index, line.index, text)
                                    Component.onCompleted: if (!root.presenter.multiple) noteField.input.forceActiveFocus()
                                    Connections {
                                        target: noteField.input
                                        function onActiveFocusChanged() {
                                            if (noteField.input.activeFocus)
                                                root.presenter.focused(card.index, line.index)
                                        }
                                    }
                                }
                                IconAction {
                                    objectName: "noteDelete:" + card.index + ":" + line.index
                                    icon: "delete-icon.svg"
                                    fill: AppColor.redColor
                                    onTapped: root.presenter.clearField(card.index, line.index)
                                }
                                IconAction {
                                    objectName: "noteCopy:" + card.index + ":" + line.index
                                    visible: root.presenter.multiple
                                    icon: "copy-icon.svg"
                                    onTapped: root.presenter.copyField(card.index, line.index)
                                }
                                IconAction {
                                    objectName: "notePaste:" + card.index + ":" + line.index
                                    visible: root.presenter.multiple
                                    icon: "paste-icon.svg"
                                    onTapped: root.presenter.pasteField(card.index, line.index)
                                }
                            }
                        }
                    }
                }
            }
        }

        NoteChipRow {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            notes: root.presenter.notes
            onChosen: name => root.presenter.appendNote(name)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            ArrowButton {
                objectName: "notePageBack"
                visible: root.presenter.paged
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                Layout.preferredHeight: 44
                icon: "page_back_icon.svg"
                active: root.presenter.canGoBack
                onTapped: root.presenter.back()
            }
            CustomButtonWidget {
                objectName: "bistroAddTextSave"
                Layout.fillWidth: true
                Layout.preferredWidth: 5
                label: "Save"
                onTapped: root.presenter.save()
            }
            ArrowButton {
                objectName: "notePageForward"
                visible: root.presenter.paged
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                Layout.preferredHeight: 44
                icon: "page_forward_icon.svg"
                active: root.presenter.canGoForward
                onTapped: root.presenter.forward()
            }
        }
    }
}
