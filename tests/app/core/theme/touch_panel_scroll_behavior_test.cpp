/*
 * Checks which kinds of pointer may drag a list, and how a QPointingDevice is sorted into one of
 * those kinds from its device type and pointer type together.
 */
#include "core/theme/touch_panel_scroll_behavior.h"

#include <QPointingDevice>

#include <gtest/gtest.h>

namespace kds {
namespace {

TEST(TouchPanelScrollBehavior, EveryKindOfPointerDrags) {
    for (PointerDeviceKind kind :
         {PointerDeviceKind::touch, PointerDeviceKind::mouse, PointerDeviceKind::stylus,
          PointerDeviceKind::invertedStylus, PointerDeviceKind::trackpad, PointerDeviceKind::unknown}) {
        EXPECT_TRUE(TouchPanelScrollBehavior::drags(kind)) << int(kind);
    }
}

TEST(TouchPanelScrollBehavior, TellsTheKindOfAQtDevice) {
    using Type = QInputDevice::DeviceType;
    using Pointer = QPointingDevice::PointerType;
    struct Case {
        Type type;
        Pointer pointer;
        PointerDeviceKind expected;
    };
    // The two Stylus rows differ in the pointer alone: a Pen gives stylus, an Eraser
    // invertedStylus. An airbrush counts as a stylus, while a puck has no kind of its own and
    // gives unknown.
    const Case cases[] = {
        {Type::Mouse, Pointer::Generic, PointerDeviceKind::mouse},
        {Type::TouchScreen, Pointer::Finger, PointerDeviceKind::touch},
        {Type::TouchPad, Pointer::Finger, PointerDeviceKind::trackpad},
        {Type::Stylus, Pointer::Pen, PointerDeviceKind::stylus},
        {Type::Stylus, Pointer::Eraser, PointerDeviceKind::invertedStylus},
        {Type::Airbrush, Pointer::Pen, PointerDeviceKind::stylus},
        {Type::Puck, Pointer::Cursor, PointerDeviceKind::unknown},
        {Type::Unknown, Pointer::Unknown, PointerDeviceKind::unknown},
    };
    for (const Case& c : cases) {
        // Built by hand with one touch point and one button, so the test needs no such hardware.
        const QPointingDevice device(QStringLiteral("test device"), 1000, c.type, c.pointer,
                                     QInputDevice::Capability::Position, 1, 1);
        EXPECT_EQ(TouchPanelScrollBehavior::kindOf(&device), c.expected) << int(c.type) << "/" << int(c.pointer);
    }
    // An event without a device still drags, as unknown is among the kinds accepted above.
    EXPECT_EQ(TouchPanelScrollBehavior::kindOf(nullptr), PointerDeviceKind::unknown);
}

}  // namespace
}  // namespace kds
