import QtQuick
import QtQuick.Controls
import Kds.Theme
import Kds.Widgets

// NoteTextArea: a multi-line note field in a light frame, served by the on-screen keyboard
// (no system keyboard), growing from minLines to maxLines and scrolling beyond.
//   text, hint, minLines, maxLines; signal edited(text); moveCaretToEnd()
// Inner part: "noteTextInput".
Rectangle {
    id: root

    property alias text: area.text
    property string hint: "Type here"
    property int minLines: 1
    property int maxLines: 7
    readonly property alias input: area
    signal edited(string text)

    function moveCaretToEnd() { area.cursorPosition = area.length }

    readonly property real lineHeight: metrics.height
    // A fixed wish: the layout decides the width, so the wrapped height cannot feed back.
    implicitWidth: 200
    implicitHeight: Math.min(Math.max(area.contentHeight, minLines * lineHeight), maxLines * lineHeight) + 20
    radius: 8
    border.color: area.activeFocus ? AppColor.primaryColor : AppColor.lightGreyColor
    border.width: 1
    color: AppColor.whiteTextColor

    FontMetrics {
        id: metrics
        font: AppTheme.bodyMedium
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 10
        clip: true

        TextArea {
            id: area
            objectName: "noteTextInput"
            padding: 0
            background: null
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: root.hint
            placeholderTextColor: AppColor.greyTextColor
            inputMethodHints: Qt.ImhNoPredictiveText
            font: AppTheme.bodyMedium
            color: AppColor.blackTextColor
            onTextChanged: if (activeFocus) root.edited(text)
        }
    }

    OnScreenKeyboardBinding {
        target: area
        onEdited: (text) => root.edited(text)
    }
}
