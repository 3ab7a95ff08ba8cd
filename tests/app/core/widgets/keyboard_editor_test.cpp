/*
 * Checks the editing steps behind the keyboard on plain before and after values, with no field or
 * panel involved. Insert and backspace turn one KeyboardValue, text plus selection, into the next;
 * a formatter then gets the current and the proposed value and returns the one to keep. The last
 * test chains formatters and limit through apply.
 */
#include "core/widgets/keyboard_editor.h"

#include <gtest/gtest.h>

namespace kds {

// Found by gtest through the value's namespace.
void PrintTo(const KeyboardValue& value, std::ostream* os) {
    *os << '"' << value.text.toStdString() << "\" [" << value.selectionStart << ", " << value.selectionEnd << ']';
}

namespace {

struct EditCase {
    const char* name;
    KeyboardValue before;
    KeyboardValue after;
};

TEST(KeyboardEditor, InsertReplacesTheSelectionAndPutsTheCaretAfterIt) {
    // A selection counts when both ends are valid; otherwise the key goes to the end, so "ab" with
    // [1, -1] gives "abc" and not "acb". The ends may come in either order.
    const EditCase cases[] = {
        {"caret inside", KeyboardValue::withCaret("abd", 2), KeyboardValue::withCaret("abcd", 3)},
        {"caret at the start", KeyboardValue::withCaret("bc", 0), {"cbc", 1, 1}},
        {"no valid selection appends", {"ab", -1, -1}, KeyboardValue::withCaret("abc", 3)},
        {"one end negative counts as none", {"ab", 1, -1}, KeyboardValue::withCaret("abc", 3)},
        {"a range is replaced", {"hello world", 0, 5}, KeyboardValue::withCaret("c world", 1)},
        {"a backwards range too", {"hello world", 5, 0}, KeyboardValue::withCaret("c world", 1)},
    };
    for (const EditCase& c : cases) {
        EXPECT_EQ(KeyboardEditor::insert(c.before, QStringLiteral("c")), c.after) << c.name;
    }
}

TEST(KeyboardEditor, BackspaceDeletesBeforeTheCaretOrTheRange) {
    // A range loses just its own characters: [1, 4] in "abcdef" takes "bcd" and leaves the caret
    // at 1. Empty text keeps its -1 ends.
    const EditCase cases[] = {
        {"empty text", {"", -1, -1}, {"", -1, -1}},
        {"caret at the start", KeyboardValue::withCaret("abc", 0), KeyboardValue::withCaret("abc", 0)},
        {"no valid selection deletes the last", {"abc", -1, -1}, KeyboardValue::withCaret("ab", 2)},
        {"caret inside", KeyboardValue::withCaret("abc", 2), KeyboardValue::withCaret("ac", 1)},
        {"caret at the end", KeyboardValue::withCaret("abc", 3), KeyboardValue::withCaret("ab", 2)},
        {"a range", {"abcdef", 1, 4}, KeyboardValue::withCaret("aef", 1)},
    };
    for (const EditCase& c : cases) {
        EXPECT_EQ(KeyboardEditor::backspace(c.before), c.after) << c.name;
    }
}

TEST(KeyboardEditor, LengthLimitKeepsAFullFieldAsItIs) {
    const InputFormatter limit = KeyboardEditor::lengthLimit(3);
    const KeyboardValue full = KeyboardValue::atEnd("abc");
    // The old value comes back whole. Cutting the proposal instead would lose the last character
    // when typing inside a full field: x after the a of "abc" would give "axb".
    EXPECT_EQ(limit(full, KeyboardValue::atEnd("abcd")), full);
    // Within the limit the proposal passes.
    EXPECT_EQ(limit(KeyboardValue::atEnd("ab"), KeyboardValue::atEnd("abc")), KeyboardValue::atEnd("abc"));
    // From below the limit a longer proposal is cut, the caret kept inside the text.
    EXPECT_EQ(limit(KeyboardValue::atEnd("a"), KeyboardValue::atEnd("abcdef")), KeyboardValue::withCaret("abc", 3));
    // A character outside the basic plane is never cut in half.
    const QString pair = QString::fromUtf8("ab\xF0\x9F\x8D\x95");  // "ab" and a pizza slice
    // The slice takes two UTF-16 units, so the text has length 4 and a cut at 3 would split them;
    // the result stops at 2.
    EXPECT_EQ(limit(KeyboardValue::atEnd("a"), KeyboardValue::atEnd(pair)).text, QStringLiteral("ab"));
}

TEST(KeyboardEditor, AllowCharactersDropsTheRestAndKeepsTheCaretInPlace) {
    const InputFormatter filter = KeyboardEditor::allowCharacters(QRegularExpression(QStringLiteral("[a-zA-Z0-9 ]")));
    // "é" and "!" go; the caret after "b!" moves back by the one dropped before it.
    const KeyboardValue proposed{QString::fromUtf8("a\xC3\xA9"
                                                   "b!c"),
                                 4, 4};
    // Caret 4 has a, é, b and ! before it; two of them stay, so it lands at 2.
    EXPECT_EQ(filter({}, proposed), KeyboardValue::withCaret("abc", 2));
}

TEST(KeyboardEditor, ApplyRunsTheFormattersInOrderThenTheLimit) {
    const QList<InputFormatter> formatters{
        KeyboardEditor::allowCharacters(QRegularExpression(QStringLiteral("[a-z]"))),
        [](const KeyboardValue&, const KeyboardValue& proposed) {
            // Run before the filter, this would leave it only capitals to drop. In order, "ab1cde"
            // becomes "abcde", then "ABCDE", and the limit of 4 leaves "ABCD".
            return KeyboardValue::atEnd(proposed.text.toUpper());
        },
    };
    const KeyboardValue current = KeyboardValue::atEnd("ab");
    EXPECT_EQ(KeyboardEditor::apply(current, KeyboardValue::atEnd("ab1cde"), formatters, 4),
              KeyboardValue::withCaret("ABCD", 4));
    EXPECT_EQ(KeyboardEditor::apply(current, KeyboardValue::atEnd("ab1cde"), formatters, std::nullopt).text,
              QStringLiteral("ABCDE"));
}

}  // namespace
}  // namespace kds
