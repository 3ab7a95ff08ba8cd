/*
 * Turns a Qt pointing device into one of the display's pointer kinds and tests a kind against the
 * list of those that drag, keeping no state between calls.
 */
#include "core/theme/touch_panel_scroll_behavior.h"

#include <QPointingDevice>

namespace kds {

QList<PointerDeviceKind> TouchPanelScrollBehavior::dragDevices() {
    return {PointerDeviceKind::touch,          PointerDeviceKind::mouse,    PointerDeviceKind::stylus,
            PointerDeviceKind::invertedStylus, PointerDeviceKind::trackpad, PointerDeviceKind::unknown};
}

bool TouchPanelScrollBehavior::drags(PointerDeviceKind kind) {
    // Asks the list itself, so a kind added to the enum does not drag until dragDevices() names it
    // too.
    return dragDevices().contains(kind);
}

PointerDeviceKind TouchPanelScrollBehavior::kindOf(const QPointingDevice* device) {
    if (device == nullptr) {
        return PointerDeviceKind::unknown;
    }
    switch (device->type()) {
    case QInputDevice::DeviceType::Mouse:
        return PointerDeviceKind::mouse;
    case QInputDevice::DeviceType::TouchScreen:
        return PointerDeviceKind::touch;
    case QInputDevice::DeviceType::TouchPad:
        return PointerDeviceKind::trackpad;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
        // The far end of a pen is its eraser.
        return device->pointerType() == QPointingDevice::PointerType::Eraser ? PointerDeviceKind::invertedStylus
                                                                             : PointerDeviceKind::stylus;
    // Types without a case, such as a puck, end here and still drag, because the list includes
    // unknown.
    default:
        return PointerDeviceKind::unknown;
    }
}

}  // namespace kds
