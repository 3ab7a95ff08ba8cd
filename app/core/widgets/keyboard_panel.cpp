#include "core/widgets/keyboard_panel.h"

#include "core/theme/app_color.h"

namespace kds {
namespace {

KeyboardKey panelActionKey(QString id, KeyAction action, QString label, QString icon = {})
{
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

KeyboardKey panelCharacterKey(const QString& character, bool upper)
{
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

KeyboardRow panelCharacterRow(QStringView keys, bool upper)
{
    KeyboardRow row;
    for (const QChar c : keys) {
        row.append(panelCharacterKey(QString(c), upper));
    }
    return row;
}

KeyboardKey panelKeyWithColours(KeyboardKey key, QColor background, QColor foreground)
{
    key.background = background;
    key.foreground = foreground;
    return key;
}

} // namespace

void KeyboardPanelState::tapShift(qint64 nowMs)
{
    const std::optional<qint64> previous = m_lastShiftTapMs;
    m_lastShiftTapMs = nowMs;
    if (previous && nowMs - *previous < doubleTapMs) {
        m_shift = ShiftState::capsLock;
        return;
    }
    m_shift = m_shift == ShiftState::off ? ShiftState::shift : ShiftState::off;
}

void KeyboardPanelState::characterTyped()
{
    if (m_shift == ShiftState::shift) {
        m_shift = ShiftState::off;
    }
}

QList<KeyboardRow> KeyboardPanelState::rows() const
{
    // Symbols and digits never change case.
    const bool upper = !m_symbols && m_shift != ShiftState::off;
    QList<KeyboardRow> rows;
    rows.append(panelCharacterRow(u"1234567890", false));
    if (m_symbols) {
        rows.append(panelCharacterRow(u"!@#$%^&*()", false));
        rows.append(panelCharacterRow(u"-_=+[]{}\\", false));
        KeyboardRow fourth{panelActionKey(QStringLiteral("letters"), KeyAction::letters, QStringLiteral("ABC"))};
        fourth.append(panelCharacterRow(u";:'\"/?`", false));
        fourth.append(panelActionKey(QStringLiteral("backspace"), KeyAction::backspace, {}, QStringLiteral("backspace_icon.svg")));
        rows.append(fourth);
    } else {
        rows.append(panelCharacterRow(u"qwertyuiop", upper));
        rows.append(panelCharacterRow(u"asdfghjkl", upper));
        KeyboardKey shiftKey = panelActionKey(QStringLiteral("shift"), KeyAction::shift, {},
                                         m_shift == ShiftState::capsLock ? QStringLiteral("caps_lock_icon.svg")
                                                                         : QStringLiteral("shift_icon.svg"));
        if (m_shift == ShiftState::capsLock) {
            shiftKey = panelKeyWithColours(shiftKey, AppColor::primaryColor(), AppColor::whiteTextColor());
        } else if (m_shift == ShiftState::shift) {
            shiftKey = panelKeyWithColours(shiftKey, AppColor::secondaryColor(), AppColor::whiteTextColor());
        }
        KeyboardRow fourth{shiftKey};
        fourth.append(panelCharacterRow(u"zxcvbnm", upper));
        fourth.append(panelActionKey(QStringLiteral("backspace"), KeyAction::backspace, {}, QStringLiteral("backspace_icon.svg")));
        rows.append(fourth);
    }

    KeyboardKey space = panelCharacterKey(QStringLiteral(" "), false);
    space.label = QStringLiteral("space");
    space.flex = flexSpace;
    space.fontSize = 15;
    KeyboardRow fifth{
        m_symbols ? panelActionKey(QStringLiteral("symbols"), KeyAction::symbols, QStringLiteral("ABC"))
                  : panelActionKey(QStringLiteral("symbols"), KeyAction::symbols, QStringLiteral("?123")),
        panelActionKey(QStringLiteral("hide"), KeyAction::hide, {}, QStringLiteral("keyboard_hide_icon.svg")),
        panelCharacterKey(QStringLiteral(","), false),
        space,
        panelCharacterKey(QStringLiteral("."), false),
        panelKeyWithColours(panelActionKey(QStringLiteral("done"), KeyAction::done, QStringLiteral("Done")), AppColor::primaryColor(),
                    AppColor::whiteTextColor()),
    };
    rows.append(fifth);
    return rows;
}

} // namespace kds
