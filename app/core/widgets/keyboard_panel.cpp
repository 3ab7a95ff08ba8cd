/*
 * Builds the keyboard's rows from two pieces of state, the shift state and the symbols flag.
 * rows() makes fresh keys on each call and stores nothing, so a change made by tapShift(),
 * characterTyped() or setSymbols() shows only when rows() is called again. The helpers set the
 * common look of action and character keys, and rows() then overrides the few keys that differ.
 */
#include "core/widgets/keyboard_panel.h"

#include "core/theme/app_color.h"

namespace kds {
// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::keyboard_panel {

// `typed` stays empty, since such a key acts through its action and not through text. Callers give
// either a label or an icon.
KeyboardKey actionKey(QString id, KeyAction action, QString label, QString icon = {}) {
    return KeyboardKey{
        .id = std::move(id),
        .action = action,
        .typed = {},
        .label = std::move(label),
        .icon = std::move(icon),
        .flex = KeyboardPanelState::flexAction,
        .fontSize = 15,
        .fontWeight = 600,
        .background = AppColor::lightGreyColor(),
        .foreground = AppColor::blackTextColor(),
    };
}

// The id keeps the character as passed in while the typed text and label follow the case: a
// shifted "q" has the id "q" and types "Q". The key can therefore be recognised across shift
// changes.
KeyboardKey characterKey(const QString& character, bool upper) {
    const QString shown = upper ? character.toUpper() : character;
    return KeyboardKey{
        .id = character,
        .action = KeyAction::character,
        .typed = shown,
        .label = shown,
        .icon = {},
        .flex = KeyboardPanelState::flexCharacter,
        .fontSize = 20,
        .fontWeight = 500,
        .background = AppColor::whiteTextColor(),
        .foreground = AppColor::blackTextColor(),
    };
}

KeyboardRow characterRow(QStringView keys, bool upper) {
    KeyboardRow row;
    for (const QChar c : keys) {
        row.append(characterKey(QString(c), upper));
    }
    return row;
}

// Works on its own copy of the key, so the caller has to use the returned one.
KeyboardKey keyWithColours(KeyboardKey key, QColor background, QColor foreground) {
    key.background = background;
    key.foreground = foreground;
    return key;
}

}  // namespace detail::keyboard_panel

void KeyboardPanelState::tapShift(qint64 nowMs) {
    const std::optional<qint64> previous = m_lastShiftTapMs;
    // Recorded before the early return, so each tap is measured from the one just before it. Taps
    // at 1000, 1300 and 1600 give shift, caps lock and caps lock again, while taps at 1000 and
    // 1400 give shift and then off, as a gap of exactly 400 is too long.
    m_lastShiftTapMs = nowMs;
    if (previous && nowMs - *previous < doubleTapMs) {
        m_shift = ShiftState::capsLock;
        return;
    }
    m_shift = m_shift == ShiftState::off ? ShiftState::shift : ShiftState::off;
}

void KeyboardPanelState::characterTyped() {
    if (m_shift == ShiftState::shift) {
        m_shift = ShiftState::off;
    }
}

QList<KeyboardRow> KeyboardPanelState::rows() const {
    using namespace detail::keyboard_panel;
    // Symbols and digits never change case.
    const bool upper = !m_symbols && m_shift != ShiftState::off;
    QList<KeyboardRow> rows;
    rows.append(characterRow(u"1234567890", false));
    if (m_symbols) {
        rows.append(characterRow(u"!@#$%^&*()", false));
        rows.append(characterRow(u"-_=+[]{}\\", false));
        // Seven characters at 2 and two actions at 3 add up to 20 flex units, the same as a row of
        // ten characters. The letter layout's fourth row adds up the same way.
        KeyboardRow fourth{actionKey(QStringLiteral("letters"), KeyAction::letters, QStringLiteral("ABC"))};
        fourth.append(characterRow(u";:'\"/?`", false));
        fourth.append(
            actionKey(QStringLiteral("backspace"), KeyAction::backspace, {}, QStringLiteral("backspace_icon.svg")));
        rows.append(fourth);
    } else {
        rows.append(characterRow(u"qwertyuiop", upper));
        rows.append(characterRow(u"asdfghjkl", upper));
        KeyboardKey shiftKey = actionKey(
            QStringLiteral("shift"), KeyAction::shift, {},
            m_shift == ShiftState::capsLock ? QStringLiteral("caps_lock_icon.svg") : QStringLiteral("shift_icon.svg"));
        // Caps lock and one-shot shift differ in colour, and caps lock has its own icon as well;
        // when shift is off the key keeps the plain action colours.
        if (m_shift == ShiftState::capsLock) {
            shiftKey = keyWithColours(shiftKey, AppColor::primaryColor(), AppColor::whiteTextColor());
        } else if (m_shift == ShiftState::shift) {
            shiftKey = keyWithColours(shiftKey, AppColor::secondaryColor(), AppColor::whiteTextColor());
        }
        KeyboardRow fourth{shiftKey};
        fourth.append(characterRow(u"zxcvbnm", upper));
        fourth.append(
            actionKey(QStringLiteral("backspace"), KeyAction::backspace, {}, QStringLiteral("backspace_icon.svg")));
        rows.append(fourth);
    }

    // Only the label, width and font size are changed, so the key still types a blank and not the
    // word "space".
    KeyboardKey space = characterKey(QStringLiteral(" "), false);
    space.label = QStringLiteral("space");
    space.flex = flexSpace;
    space.fontSize = 15;
    KeyboardRow fifth{
        m_symbols ? actionKey(QStringLiteral("symbols"), KeyAction::symbols, QStringLiteral("ABC"))
                  : actionKey(QStringLiteral("symbols"), KeyAction::symbols, QStringLiteral("?123")),
        actionKey(QStringLiteral("hide"), KeyAction::hide, {}, QStringLiteral("keyboard_hide_icon.svg")),
        characterKey(QStringLiteral(","), false),
        space,
        characterKey(QStringLiteral("."), false),
        keyWithColours(actionKey(QStringLiteral("done"), KeyAction::done, QStringLiteral("Done")),
                       AppColor::primaryColor(), AppColor::whiteTextColor()),
    };
    rows.append(fifth);
    return rows;
}

}  // namespace kds
