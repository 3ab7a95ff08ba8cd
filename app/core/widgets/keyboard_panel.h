#pragma once

// The on-screen keyboard's panel as data: which keys it shows in which rows, with what
// labels and colours, and what its shift key does over time. OnScreenKeyboard owns one for
// the field being served and turns key presses into edits; the QML panel only draws the
// rows it is given.

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kds {

enum class ShiftState { off, shift, capsLock };

// What pressing a key does.
enum class KeyAction { character, shift, backspace, symbols, letters, hide, done };

struct KeyboardKey {
    // Unique within the panel: the character for character keys (" " for the space bar),
    // else "shift", "backspace", "symbols", "letters", "hide" or "done".
    QString id;
    KeyAction action = KeyAction::character;
    // What the key types, as shown (upper case while shifted).
    QString typed;
    // The text on the key; empty for icon keys.
    QString label;
    // Icon file in assets/icons; empty for text keys.
    QString icon;
    // Width in flex units within its row: characters 2, actions 3, the space bar 10.
    int flex = 2;
    // The font of the label: characters 20/500, the space bar 15/500, actions 15/600.
    int fontSize = 20;
    int fontWeight = 500;
    QColor background;
    QColor foreground;

    bool operator==(const KeyboardKey&) const = default;
};

using KeyboardRow = QList<KeyboardKey>;

class KeyboardPanelState final {
public:
    static constexpr int flexCharacter = 2;
    static constexpr int flexAction = 3;
    static constexpr int flexSpace = 10;
    // Two shift taps closer than this lock the capitals.
    static constexpr qint64 doubleTapMs = 400;

    [[nodiscard]] ShiftState shift() const { return m_shift; }
    [[nodiscard]] bool symbols() const { return m_symbols; }

    // A shift tap at nowMs (a monotonic time): a tap less than 400 ms after the previous
    // one locks capitals; otherwise off becomes shift, and shift or caps lock becomes off.
    void tapShift(qint64 nowMs);
    // After a character was typed: a one-shot shift is spent; caps lock stays.
    void characterTyped();
    void setSymbols(bool symbols) { m_symbols = symbols; }

    // The five rows as they show now.
    [[nodiscard]] QList<KeyboardRow> rows() const;

private:
    ShiftState m_shift = ShiftState::off;
    std::optional<qint64> m_lastShiftTapMs;
    bool m_symbols = false;
};

}  // namespace kds
