pragma ComponentBehavior: Bound
import QtQuick

// FixedDigitsText: a one-line text whose every character stands in a cell as wide as the
// widest digit of its font (a colon in a narrower one), so a changing digit never moves its
// neighbours. The bundled Inter has tabular figures that Qt 6.4 cannot ask for, so ticking
// numbers (the clock, the mode header's counts) are drawn this way.
//   text, font, color
Row {
    id: root

    property string text
    property font font
    property color color

    TextMetrics {
        id: widest
        font: root.font
        text: "0"
    }

    Repeater {
        model: root.text.length
        Text {
            required property int index
            readonly property string character: root.text.charAt(index)
            width: character === ":" ? Math.ceil(widest.advanceWidth * 0.45) : Math.ceil(widest.advanceWidth)
            horizontalAlignment: Text.AlignHCenter
            text: character
            textFormat: Text.PlainText
            font: root.font
            color: root.color
        }
    }
}
