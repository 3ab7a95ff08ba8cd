#pragma once

// The editing rules of the on-screen keyboard, on plain values so they can be checked
// without a view: what a typed character or a backspace does to a field's text and
// selection, and how the field's formatters and length limit shape the result.

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>

namespace kds {

// A field's text and selection. The selection runs from selectionStart to selectionEnd
// (start ≤ end once normalised); a collapsed selection is the caret. Either end negative
// means the field has no valid selection, as with a field that was never focused.
struct KeyboardValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    [[nodiscard]] static KeyboardValue withCaret(QString text, int caret) { return {std::move(text), caret, caret}; }
    [[nodiscard]] static KeyboardValue atEnd(QString text) {
        const auto end = static_cast<int>(text.size());
        return {std::move(text), end, end};
    }

    [[nodiscard]] bool hasValidSelection() const { return selectionStart >= 0 && selectionEnd >= 0; }

    bool operator==(const KeyboardValue&) const = default;
};

// Shapes a proposed value. It receives the field's current value and the value proposed
// so far (the previous formatter's result) and returns the value to propose next.
using InputFormatter = std::function<KeyboardValue(const KeyboardValue& oldValue, const KeyboardValue& newValue)>;

class KeyboardEditor final {
public:
    KeyboardEditor() = delete;

    // The typed text replaces the selection, or is appended when the selection is invalid;
    // the caret goes just after it.
    [[nodiscard]] static KeyboardValue insert(const KeyboardValue& value, const QString& typed);
    // Deletes the selected range, or the character before a collapsed caret, or the last
    // character when the selection is invalid; the caret goes where the deletion started.
    // Empty text and a caret at 0 are left as they are.
    [[nodiscard]] static KeyboardValue backspace(const KeyboardValue& value);
    // Runs the formatters in order, then the length limit when there is one; each step gets
    // `current` as the old value.
    [[nodiscard]] static KeyboardValue apply(const KeyboardValue& current, const KeyboardValue& proposed,
                                             const QList<InputFormatter>& formatters, std::optional<int> maxLength);

    // Keeps only the characters that match `allowed`, a pattern for one character such as
    // "[a-zA-Z0-9 ]". The caret keeps its place among the characters kept.
    [[nodiscard]] static InputFormatter allowCharacters(const QRegularExpression& allowed);
    // At most maxLength characters: a proposal within the limit passes; when the field is
    // already full the old value stays (so nothing changes); otherwise the proposal is cut
    // to the limit.
    [[nodiscard]] static InputFormatter lengthLimit(int maxLength);
};

}  // namespace kds
