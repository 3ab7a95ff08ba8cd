import QtQuick

// KdsIcon: one of the application's SVG icons (assets/icons), drawn through the icon
// provider installed by installWidgets().
//   name   the file name, such as "close_icon.svg"; empty draws nothing
//   color  a tint for the whole icon; transparent (the default) keeps its own colours
//   size   the side of the square it is drawn in
Image {
    id: root

    property string name
    property color color: "transparent"
    property real size: 24

    width: size
    height: size
    sourceSize.width: Math.ceil(size)
    sourceSize.height: Math.ceil(size)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: name === "" ? ""
                        : "image://kds-icons/" + name
                          + (root.color.a > 0 ? "?color=" + root.color.toString().replace("#", "") : "")
}
