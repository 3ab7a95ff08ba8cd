import QtQuick

// MenuHighlightRing: marks an item row whose name is highlighted from the item totals: a
// 3-pixel opaque yellow border, nothing filled. Stretch it over the row.
Rectangle {
    color: "transparent"
    border.width: 3
    border.color: "#F0FF18"
}
