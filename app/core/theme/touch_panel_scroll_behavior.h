#pragma once

#include <QList>

class QPointingDevice;

namespace kds {

// The kinds of pointer the display can be driven with.
enum class PointerDeviceKind { touch, mouse, stylus, invertedStylus, trackpad, unknown };

// Kitchen panels are driven by touch and by mice alike, so every kind of pointer drags a
// scrollable list.
//
// In QML this holds for Qt Quick's Flickable and ListView, which drag with a mouse as well
// as by touch while `interactive` is on. It does not hold for Qt Quick Controls' ScrollView,
// which switches its flickable off when a real mouse presses it: scrollable lists are
// therefore a Flickable or ListView (with a ScrollBar attached where one is wanted), never a
// ScrollView. This class is the same rule for code that decides per device, such as drag
// handlers.
class TouchPanelScrollBehavior final {
public:
    TouchPanelScrollBehavior() = delete;

    // Touch, mouse, stylus, inverted stylus, trackpad and unknown devices.
    [[nodiscard]] static QList<PointerDeviceKind> dragDevices();
    [[nodiscard]] static bool drags(PointerDeviceKind kind);
    // The kind of a Qt pointing device; null counts as unknown.
    [[nodiscard]] static PointerDeviceKind kindOf(const QPointingDevice* device);
};

}  // namespace kds
