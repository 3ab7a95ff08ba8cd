pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Orders

// BistroAddTextDialogContent: the per-item note dialog's body: "Delete All" and
// "Paste All" (more than one item), the current page's ticket cards (three a page, headed
// "#<n>" when there is more than one ticket) with a note field per item and its delete,
// copy and paste buttons, the preset note chips, and "Save" (between the page arrows when
// there are more than three tickets). Its presenter (BistroAddTextDialogPresenter) keeps
// every field's text across pages; the fields are made anew only when the page changes.
// Parts: "bistroAddTextContent", "deleteAll", "pasteAll", "noteCard:<n>",
// "noteTitle:<card>:<item>", "noteField:<card>:<item>", "noteDelete:<card>:<item>", "noteCopy:<card>:<item>",
// "notePaste:<card>:<item>", "notePageBack", "notePageForward", "bistroAddTextSave".
Item {
    id: root
    objectName: "bistroAddTextContent"

    required property BistroAddTextDialogPresenter presenter
    required property int dialogId

    implicitWidth: Math.round((Window.width > 0 ? Window.width : 1280) * 0.6)
    implicitHeight: column.implicitHeight

    Connections {
        target: root.presenter
        // Later: closing destroys this view, which must not happen inside its own handler.
        // (Qt 6.4's type description of Qt has callLater as a property, not a method.)
        function onCloseRequested() { Qt.callLater(DialogService.close, root.dialogId) } // qmllint disable type
        // A chip, a paste or a delete changed a field: that field takes the text in place, so
        // the field being typed in keeps its focus; the caret goes to the end.
        function onFieldTextChanged(card, item, text) {
            // itemAt() gives an Item, which qmllint cannot know holds the card's field().
            const shown = cards.itemAt(card);
            const field = shown ? shown.field(item) : null; // qmllint disable type
            if (field) {
                field.text = text;
                field.moveCaretToEnd();
            }
        }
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
            id: cards
            model: root.presenter.cards

            Rectangle {
                id: card
                required property var modelData
                required property int index
                function field(item) {
                    const shown = lines.itemAt(item);
                    return shown ? shown.field : null; // qmllint disable type
                }
                objectName: "noteCard:" + modelData.header
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 24
                radius: 8
                color: AppColor.whiteTextColor
                border.color: AppColor.lightGreyColor
                border.width: 1

                // Positioners, not layouts: a line's height follows its wrapped texts and its
                // growing field, and the lines stack one below the other.
                Column {
                    id: cardColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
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
                        id: lines
                        model: card.modelData.items

                        Column {
                            id: line
                            required property var modelData
                            required property int index
                            readonly property alias field: noteField
                            width: cardColumn.width
                            spacing: 4

                            Text {
                                objectName: "noteTitle:" + card.index + ":" + line.index
                                width: parent.width
                                text: line.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: AppTheme.bodyMedium.family
                                font.pixelSize: AppTheme.bodyMedium.pixelSize
                                font.weight: Font.Bold
                                color: AppColor.blackTextColor
                            }
                            Text {
                                width: parent.width
                                visible: line.modelData.choices.length > 0
                                text: line.modelData.choices
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: AppTheme.bodySmall
                                color: AppColor.greyTextColor
                            }
                            RowLayout {
                                width: parent.width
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
