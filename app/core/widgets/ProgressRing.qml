import QtQuick

// ProgressRing: an indeterminate circular progress ring that turns while it is visible.
//   strokeWidth  the ring's thickness
//   color        the ring's colour
//   shaded       true draws it shaded from `color` (top left) to `shadeColor` (bottom right)
//   shadeColor   the far end of that shading
// Its size is whatever it is given (implicitly 36 by 36).
Item {
    id: root

    property real strokeWidth: 4
    property color color: "white"
    property bool shaded: false
    property color shadeColor: "grey"

    implicitWidth: 36
    implicitHeight: 36

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const inset = root.strokeWidth / 2;
            const radius = Math.max(0, Math.min(width, height) / 2 - inset);
            let stroke = root.color;
            if (root.shaded) {
                const gradient = ctx.createLinearGradient(0, 0, width, height);
                gradient.addColorStop(0, root.color);
                gradient.addColorStop(1, root.shadeColor);
                stroke = gradient;
            }
            ctx.lineWidth = root.strokeWidth;
            ctx.lineCap = "round";
            ctx.strokeStyle = stroke;
            ctx.beginPath();
            // Three quarters of the circle, so the turning reads as progress.
            ctx.arc(width / 2, height / 2, radius, 0, Math.PI * 1.5, false);
            ctx.stroke();
        }
        Connections {
            target: root
            function onColorChanged() { canvas.requestPaint(); }
            function onShadeColorChanged() { canvas.requestPaint(); }
            function onShadedChanged() { canvas.requestPaint(); }
            function onStrokeWidthChanged() { canvas.requestPaint(); }
        }
    }

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: root.visible
    }
}
