/*
 * Computes a field's next text and selection as new values and changes none of its inputs.
 * insert() and backspace() make a proposal, and apply() passes it, along with the value before the
 * edit, through the formatters and then the length limit. No state is held between calls.
 * Positions count QString's UTF-16 units, and the two edits clamp a selection that runs past the
 * text before using it.
 */
#include "core/widgets/keyboard_editor.h"

#include <algorithm>

namespace kds {
namespace {

// Half-open: end is the position just after the selection, so end - start is its length and equal
// ends are a caret.
struct SelectionRange {
    int start;
    int end;
};

// The selection in text order and within the text.
SelectionRange normalisedSelection(const KeyboardValue& value) {
    const auto length = static_cast<int>(value.text.size());
    const int a = std::clamp(value.selectionStart, 0, length);
    const int b = std::clamp(value.selectionEnd, 0, length);
    return {std::min(a, b), std::max(a, b)};
}

// A negative position passes through unchanged, so an invalid selection stays invalid instead of
// becoming a caret at 0.
int clampedPosition(int position, int length) {
    return position < 0 ? position : std::min(position, length);
}

}  // namespace

KeyboardValue KeyboardEditor::insert(const KeyboardValue& value, const QString& typed) {
    if (!value.hasValidSelection()) {
        return KeyboardValue::atEnd(value.text + typed);
    }
    // With "abcd" selected from 3 back to 1 and "X" typed, the range is 1 to 3, the text becomes
    // "aXd" and the caret 2.
    const SelectionRange range = normalisedSelection(value);
    QString text = value.text;
    text.replace(range.start, range.end - range.start, typed);
    return KeyboardValue::withCaret(std::move(text), range.start + static_cast<int>(typed.size()));
}

KeyboardValue KeyboardEditor::backspace(const KeyboardValue& value) {
    if (value.text.isEmpty()) {
        return value;
    }
    if (!value.hasValidSelection()) {
        return KeyboardValue::atEnd(value.text.chopped(1));
    }
    const SelectionRange range = normalisedSelection(value);
    if (range.start == range.end) {
        if (range.start == 0) {
            return value;
        }
        QString text = value.text;
        text.remove(range.start - 1, 1);
        return KeyboardValue::withCaret(std::move(text), range.start - 1);
    }
    QString text = value.text;
    text.remove(range.start, range.end - range.start);
    return KeyboardValue::withCaret(std::move(text), range.start);
}

KeyboardValue KeyboardEditor::apply(const KeyboardValue& current, const KeyboardValue& proposed,
                                    const QList<InputFormatter>& formatters, std::optional<int> maxLength) {
    KeyboardValue result = proposed;
    for (const InputFormatter& formatter : formatters) {
        result = formatter(current, result);
    }
    // The limit comes last so that it counts only what the formatters left in.
    if (maxLength) {
        result = lengthLimit(*maxLength)(current, result);
    }
    return result;
}

InputFormatter KeyboardEditor::allowCharacters(const QRegularExpression& allowed) {
    // Anchored once here so each character is tested whole.
    const QRegularExpression one(QRegularExpression::anchoredPattern(allowed.pattern()), allowed.patternOptions());
    return [one](const KeyboardValue&, const KeyboardValue& proposed) {
        QString kept;
        // The loop compares against the original ends and moves these copies. With letters
        // allowed, "a-b" and a caret at 2 give "ab" and a caret at 1; a negative end is never
        // moved.
        int start = proposed.selectionStart;
        int end = proposed.selectionEnd;
        for (int i = 0; i < proposed.text.size(); ++i) {
            const QChar c = proposed.text.at(i);
            if (one.match(QStringView(&c, 1)).hasMatch()) {
                kept.append(c);
                continue;
            }
            // A dropped character before a selection end moves that end back by one.
            if (i < proposed.selectionStart) {
                --start;
            }
            if (i < proposed.selectionEnd) {
                --end;
            }
        }
        return KeyboardValue{std::move(kept), start, end};
    };
}

InputFormatter KeyboardEditor::lengthLimit(int maxLength) {
    // A negative limit acts as 0.
    const int limit = std::max(0, maxLength);
    return [limit](const KeyboardValue& old, const KeyboardValue& proposed) {
        if (proposed.text.size() <= limit) {
            return proposed;
        }
        // The old selection comes back too, so a full field also refuses a longer text meant to
        // replace its selection.
        if (old.text.size() == limit) {
            return old;
        }
        // Cutting a surrogate pair in half would leave a broken character.
        int cut = limit;
        if (cut > 0 && proposed.text.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        QString text = proposed.text.left(cut);
        // Read before text is moved into the result. With a limit of 5, "abcd" becoming "abcdefg"
        // is cut to "abcde" and a caret at 7 lands on 5.
        const auto length = static_cast<int>(text.size());
        return KeyboardValue{std::move(text), clampedPosition(proposed.selectionStart, length),
                             clampedPosition(proposed.selectionEnd, length)};
    };
}

}  // namespace kds
