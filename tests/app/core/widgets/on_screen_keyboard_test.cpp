/*
 * Drives the on-screen keyboard with fields that live in memory. Attaching a field gives it a
 * focus listener; once the field has the focus, press edits it through value and setValue and
 * reports to the callbacks bound with it. Rows, height and shift state are read back from the
 * keyboard, and a fake clock times the shift taps. The fields are locals of a test and the
 * keyboard belongs to the fixture, so each field detaches before the keyboard is destroyed.
 */
#include "core/theme/app_color.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/on_screen_keyboard_route_observer.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kds {
namespace {

// A field that lives only in memory; its focus moves when a test says so. Like a field's
// real binding, it lets go of the keyboard when it goes: the keyboard outlives it.
class FakeField final : public KeyboardTarget {
public:
    explicit FakeField(OnScreenKeyboard& keyboard, QString text = {})
        : m_keyboard(keyboard), m_value(KeyboardValue::atEnd(std::move(text))) {}
    ~FakeField() override { m_keyboard.detach(this); }
    FakeField(const FakeField&) = delete;
    FakeField& operator=(const FakeField&) = delete;

    [[nodiscard]] KeyboardValue value() const override { return m_value; }
    // With gone set it throws before touching the value, to play a field that can no longer be
    // written.
    void setValue(const KeyboardValue& value) override {
        if (gone) {
            throw std::runtime_error("gone");
        }
        m_value = value;
    }
    [[nodiscard]] bool hasFocus() const override { return m_focus; }
    // Goes through setFocus so that the listener also hears of a loss the keyboard itself asked
    // for.
    void clearFocus() override { setFocus(false); }
    void setFocusListener(FocusListener listener) override { m_listener = std::move(listener); }

    // Reports real changes only, and after m_focus is updated, so a listener that asks hasFocus
    // gets the new state. Focusing a field twice in a row tells the keyboard nothing the second
    // time.
    void setFocus(bool focus) {
        if (focus == m_focus) {
            return;
        }
        m_focus = focus;
        if (m_listener) {
            m_listener(focus);
        }
    }
    [[nodiscard]] QString text() const { return m_value.text; }

    bool gone = false;

private:
    OnScreenKeyboard& m_keyboard;
    KeyboardValue m_value;
    bool m_focus = false;
    FocusListener m_listener;
};

class OnScreenKeyboardTest : public ::testing::Test {
protected:
    // Single characters are their own key ids; named keys such as shift or done go through press
    // directly.
    void type(const QString& keys) {
        for (const QChar c : keys) {
            keyboard.press(QString(c));
        }
    }
    // Row 0 holds the digits, row 1 starts at q, and row 4 has the space key.
    [[nodiscard]] QString label(int row, int key) const { return keyboard.rows().at(row).at(key).label; }

    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    OnScreenKeyboard keyboard{clock};
};

TEST(OnScreenKeyboardHeight, IsFortyTwoPercentOfTheViewWithinBounds) {
    // 500 gives 0.42 * 500 = 210. 300 would give 126 and is raised to 180; 800 would give 336 and
    // is held to 280, like 1000.
    const std::pair<qreal, qreal> cases[] = {{500, 210}, {300, 180}, {1000, 280}, {800, 280}, {0, 180}};
    for (const auto& [view, panel] : cases) {
        EXPECT_DOUBLE_EQ(OnScreenKeyboard::heightOf(view), panel) << view;
    }
}

TEST_F(OnScreenKeyboardTest, ShowsWhileABoundFieldHasTheFocus) {
    keyboard.setViewHeight(500);
    FakeField field{keyboard};
    keyboard.attach(&field);
    EXPECT_FALSE(keyboard.isVisible());
    // The lower bound of 180 does not apply to a hidden panel, which takes no height at all.
    EXPECT_DOUBLE_EQ(keyboard.panelHeight(), 0);

    field.setFocus(true);
    EXPECT_EQ(keyboard.served(), &field);
    EXPECT_DOUBLE_EQ(keyboard.panelHeight(), 210);

    field.setFocus(false);
    EXPECT_FALSE(keyboard.isVisible());
}

TEST_F(OnScreenKeyboardTest, AFieldAttachedWhileFocusedIsServedAtOnce) {
    FakeField field{keyboard};
    // No listener is set yet, so the keyboard misses this change; attach has to ask the field for
    // its focus.
    field.setFocus(true);
    keyboard.attach(&field);
    EXPECT_EQ(keyboard.served(), &field);
}

TEST_F(OnScreenKeyboardTest, FocusMovingToAnotherFieldServesIt) {
    FakeField first{keyboard};
    FakeField second{keyboard};
    keyboard.attach(&first);
    keyboard.attach(&second);
    first.setFocus(true);
    // The new field gains the focus before the old one reports losing it.
    second.setFocus(true);
    // This late loss comes from a field no longer served. Hiding on it would close the panel the
    // second field has just opened.
    first.setFocus(false);
    EXPECT_EQ(keyboard.served(), &second);
}

TEST_F(OnScreenKeyboardTest, DetachingTheServedFieldHidesAndStopsListening) {
    FakeField served{keyboard};
    FakeField other{keyboard};
    keyboard.attach(&served);
    keyboard.attach(&other);
    served.setFocus(true);

    keyboard.detach(&other);
    EXPECT_EQ(keyboard.served(), &served);
    keyboard.detach(&served);
    EXPECT_FALSE(keyboard.isVisible());
    // Losing and regaining the focus would bring the panel back if the old listener were still in
    // place.
    served.setFocus(false);
    served.setFocus(true);
    EXPECT_FALSE(keyboard.isVisible());
}

TEST_F(OnScreenKeyboardTest, AFieldBoundTwiceKeepsOnlyItsNewestBinding) {
    FakeField field{keyboard};
    QStringList seen;
    keyboard.attach(&field, {.onChanged = [&](const QString& t) { seen << QStringLiteral("old ") + t; }});
    keyboard.attach(&field, {.onChanged = [&](const QString& t) { seen << QStringLiteral("new ") + t; }});
    field.setFocus(true);
    type(QStringLiteral("a"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("new a")});
}

TEST_F(OnScreenKeyboardTest, KeysTypeIntoTheServedFieldAndReportChanges) {
    FakeField field(keyboard, QStringLiteral("ab"));
    QStringList changes;
    keyboard.attach(&field, {.onChanged = [&](const QString& t) { changes << t; }});
    field.setFocus(true);

    type(QStringLiteral("c 1"));
    keyboard.press(QStringLiteral("backspace"));
    // The keys give "abc 1", then backspace takes the 1 and leaves the space. The deletion is
    // reported like the typed keys.
    EXPECT_EQ(field.text(), QStringLiteral("abc "));
    EXPECT_EQ(changes, (QStringList{"abc", "abc ", "abc 1", "abc "}));
    EXPECT_TRUE(field.hasFocus());
    // Ids that are not keys of the panel do nothing.
    keyboard.press(QStringLiteral("!"));
    keyboard.press(QStringLiteral("nonsense"));
    EXPECT_EQ(field.text(), QStringLiteral("abc "));
}

TEST_F(OnScreenKeyboardTest, AFullFieldStaysAsItIsAndReportsNothing) {
    FakeField field(keyboard, QStringLiteral("abc"));
    int changes = 0;
    keyboard.attach(&field, {.maxLength = 3, .onChanged = [&](const QString&) { ++changes; }});
    field.setFocus(true);
    // The field is already at its limit of 3, so d is refused without a report; the two backspaces
    // make the 2 changes.
    type(QStringLiteral("d"));
    keyboard.press(QStringLiteral("backspace"));
    keyboard.press(QStringLiteral("backspace"));
    EXPECT_EQ(field.text(), QStringLiteral("a"));
    EXPECT_EQ(changes, 2);
}

TEST_F(OnScreenKeyboardTest, OneShiftTapGivesOneCapitalTwoQuickTapsLockCapitals) {
    FakeField field{keyboard};
    keyboard.attach(&field);
    field.setFocus(true);

    keyboard.press(QStringLiteral("shift"));
    EXPECT_EQ(label(1, 0), QStringLiteral("Q"));
    type(QStringLiteral("hi"));
    EXPECT_EQ(field.text(), QStringLiteral("Hi"));

    // The clock has not moved since the first tap, yet this is no quick second one: the h typed in
    // between used up the shift, so a new single shift begins.
    keyboard.press(QStringLiteral("shift"));
    clock->advance(399);
    keyboard.press(QStringLiteral("shift"));
    EXPECT_EQ(keyboard.panel().shift(), ShiftState::capsLock);
    type(QStringLiteral("ok"));
    EXPECT_EQ(field.text(), QStringLiteral("HiOK"));

    // The next tap, however soon, unlocks.
    clock->advance(1000);
    keyboard.press(QStringLiteral("shift"));
    EXPECT_EQ(keyboard.panel().shift(), ShiftState::off);
}

TEST(KeyboardPanelState, ShiftTapsAtLeast400MsApartToggle) {
    const struct {
        qint64 gapMs;
        ShiftState after;
    } cases[] = {
        {0, ShiftState::capsLock}, {399, ShiftState::capsLock}, {400, ShiftState::off}, {5000, ShiftState::off}};
    for (const auto& c : cases) {
        KeyboardPanelState panel;
        // The panel takes the time as an argument, so the start value is arbitrary and the gap
        // decides: 399 still locks, exactly 400 turns shift off.
        panel.tapShift(10'000);
        EXPECT_EQ(panel.shift(), ShiftState::shift);
        panel.tapShift(10'000 + c.gapMs);
        EXPECT_EQ(panel.shift(), c.after) << c.gapMs;
    }
}

TEST_F(OnScreenKeyboardTest, TheRowsFollowTheModeAndTheShift) {
    FakeField field{keyboard};
    keyboard.attach(&field);
    field.setFocus(true);

    const QList<KeyboardRow> letters = keyboard.rows();
    ASSERT_EQ(letters.size(), 5);
    EXPECT_EQ(letters[0].size(), 10);
    EXPECT_EQ(letters[3].first().id, QStringLiteral("shift"));
    EXPECT_EQ(letters[3].last().id, QStringLiteral("backspace"));
    QStringList fifth;
    for (const KeyboardKey& key : letters[4]) {
        // Written as name/flex, with the id in place of the label for keys that have none, such as
        // hide and space.
        fifth << (key.label.isEmpty() ? key.id : key.label) + QLatin1Char('/') + QString::number(key.flex);
    }
    EXPECT_EQ(fifth, (QStringList{"?123/3", "hide/3", ",/2", "space/10", "./2", "Done/3"}));
    EXPECT_EQ(letters[4].last().background, AppColor::primaryColor());
    EXPECT_EQ(letters[3].first().background, AppColor::lightGreyColor());

    keyboard.press(QStringLiteral("shift"));
    EXPECT_EQ(keyboard.rows()[3].first().background, AppColor::secondaryColor());
    // Digits never change case; the shifted letters show as capitals.
    EXPECT_EQ(label(0, 0), QStringLiteral("1"));
    EXPECT_EQ(label(2, 0), QStringLiteral("A"));

    keyboard.press(QStringLiteral("symbols"));
    EXPECT_EQ(label(1, 0), QStringLiteral("!"));
    EXPECT_EQ(label(2, 8), QStringLiteral("\\"));
    EXPECT_EQ(label(3, 0), QStringLiteral("ABC"));
    EXPECT_EQ(label(4, 0), QStringLiteral("ABC"));
    type(QStringLiteral("#"));
    EXPECT_EQ(field.text(), QStringLiteral("#"));

    keyboard.press(QStringLiteral("letters"));
    // Lower case again: the shift tapped before the switch to symbols did not outlast it.
    EXPECT_EQ(label(1, 0), QStringLiteral("q"));
}

TEST_F(OnScreenKeyboardTest, ServingAnotherFieldStartsAFreshPanel) {
    FakeField first{keyboard};
    FakeField second{keyboard};
    keyboard.attach(&first);
    keyboard.attach(&second);
    first.setFocus(true);
    // Both settings are changed first, so the checks below cannot pass on the defaults alone.
    keyboard.press(QStringLiteral("shift"));
    keyboard.press(QStringLiteral("symbols"));

    first.setFocus(false);
    second.setFocus(true);
    EXPECT_EQ(keyboard.panel().shift(), ShiftState::off);
    EXPECT_FALSE(keyboard.panel().symbols());
}

TEST_F(OnScreenKeyboardTest, HideKeepsTheFocusDoneSubmitsWithoutIt) {
    FakeField field{keyboard};
    int submits = 0;
    bool visibleAtSubmit = true;
    // Records whether the panel is still up when the handler runs. It must be closed by then, so
    // that no later hide undoes what the handler does.
    keyboard.attach(&field, {.onSubmit = [&] {
        ++submits;
        visibleAtSubmit = keyboard.isVisible();
    }});
    field.setFocus(true);

    keyboard.press(QStringLiteral("hide"));
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(submits, 0);

    // The hide key left the focus in place, and setFocus reports only changes, so the focus has to
    // go before it can come back.
    field.setFocus(false);
    field.setFocus(true);
    keyboard.press(QStringLiteral("done"));
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_FALSE(field.hasFocus());
    EXPECT_EQ(submits, 1);
    EXPECT_FALSE(visibleAtSubmit);
}

TEST_F(OnScreenKeyboardTest, AnEditThatFailsHidesTheKeyboard) {
    FakeField field{keyboard};
    keyboard.attach(&field);
    field.setFocus(true);
    field.gone = true;
    // The exception thrown by setValue must not leave press; the keyboard answers it by hiding.
    type(QStringLiteral("a"));
    EXPECT_FALSE(keyboard.isVisible());
}

TEST_F(OnScreenKeyboardTest, LeavingAScreenHidesItPushingOneDoesNot) {
    NavigationService navigation;
    OnScreenKeyboardRouteObserver observer(keyboard);
    navigation.addObserver(&observer);
    FakeField field{keyboard};
    keyboard.attach(&field);

    const struct {
        const char* change;
        void (NavigationService::*report)();
        bool hides;
    } cases[] = {{"push", &NavigationService::didPush, false},
                 {"pop", &NavigationService::didPop, true},
                 {"remove", &NavigationService::didRemove, true},
                 {"replace", &NavigationService::didReplace, true}};
    for (const auto& c : cases) {
        // Each round must start with the panel shown. A field still focused from the round before
        // would ignore setFocus(true), so the focus is dropped first.
        field.setFocus(false);
        field.setFocus(true);
        (navigation.*c.report)();
        EXPECT_EQ(keyboard.isVisible(), !c.hides) << c.change;
    }
    // The observer is declared after navigation and so destroyed before it; removing it leaves no
    // pointer to a dead object behind.
    navigation.removeObserver(&observer);
}

}  // namespace
}  // namespace kds
