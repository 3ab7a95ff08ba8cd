// The note dialogs: adding a preset note, grouping items by ticket, the pages, copy and
// paste over every page, and what Save hands back.

#include "features/orders/presentation/widgets/add_text_dialogs.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// Checks the note dialogs' text rules as plain functions first, then the two presenters that apply
// them, without drawing anything. Items paired with tickets are grouped into one card per ticket,
// the presenter holds a text for every field, and save() reports the notes that differ from the
// ones the items came with. Results come back through callbacks and a close signal that write into
// local variables, so each check can follow directly on the call that caused it.
TEST(AddTextRules, AppendingAPresetNote) {
    struct Case {
        const char* name;
        QString text;
        QString note;
        QString expected;
    };
    // A note counts as present when the text, blanks at its ends aside, already ends with it; the
    // text is then returned untouched. That is why "Make it extra hot" does not take "hot" again.
    // Otherwise the text is trimmed and the note goes on a new line: "  No salt  " plus "Extra
    // hot" gives "No salt\nExtra hot".
    const QList<Case> cases = {
        {"empty field", "", "Extra hot", "Extra hot"},
        {"blanks only", "   \n ", "Extra hot", "Extra hot"},
        {"the same chip twice", "Extra hot", "Extra hot", "Extra hot"},
        {"the tail of the last word counts", "Make it extra hot", "hot", "Make it extra hot"},
        {"already at the end keeps the blanks", "  No salt  ", "No salt", "  No salt  "},
        {"another chip trims and adds a line", "  No salt  ", "Extra hot", "No salt\nExtra hot"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appendNote(c.text, c.note), c.expected) << c.name;
    }
}

// The quantity is fixed at 2, which is where the "2x" in the expected title comes from.
OrderItemEntity line(qint64 id, const char* name, std::optional<QString> note = std::nullopt) {
    OrderItemEntity item;
    item.id = id;
    item.quantity = 2;
    item.menuName = QString::fromLatin1(name);
    item.note = std::move(note);
    return item;
}

OrderEntity ticket(std::optional<qint64> id) {
    OrderEntity order;
    order.edit().id = id;
    return order;
}

TEST(AddTextRules, GroupsAndChangedNotes) {
    // Ticket 10 comes twice with ticket 20 in between, so grouping has to match on the ticket and
    // not merely on neighbours: items 1 and 3 end up together.
    const QList<OrderItemWithTicket> items = {
        {line(1, "Soup"), ticket(10)}, {line(2, "Salad"), ticket(20)}, {line(3, "Bread"), ticket(10)}};
    const QList<ItemNoteGroup> groups = groupItemsByTicket(items);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].ticket->id, 10);
    EXPECT_EQ(groups[0].items.size(), 2);
    EXPECT_EQ(groups[0].items[1].id, 3);

    // Both items belong to ticket 10 and form one group, which is why the edited texts are one
    // inner list with two entries.
    const QList<ItemNoteGroup> noted = groupItemsByTicket({{line(1, "Soup", QStringLiteral("No salt")), ticket(10)},
                                                           {line(2, "Salad", QStringLiteral("Dressing")), ticket(10)}});
    // Blanks alone change nothing; a deleted note comes back empty.
    const QList<OrderItemEditTextParams> changed = changedItemNotes(noted, {{"No salt  ", ""}});
    // "No salt  " differs from "No salt" by blanks alone and is left out; "Dressing" edited to an
    // empty text is a real change and is reported.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].item.id, 2);
    // Qt compares a null and an empty QString as equal, so this accepts either.
    EXPECT_EQ(changed[0].text, QString());
}

TEST(BistroAddTextPresenter, OneItemHasNoCopyPasteNorHeader) {
    BistroAddTextDialogPresenter presenter(BistroAddTextDialogInput{.items = {{line(1, "Soup"), ticket(10)}}}, {});
    EXPECT_FALSE(presenter.multiple());
    EXPECT_FALSE(presenter.headed());
    EXPECT_FALSE(presenter.paged());
    const QVariantMap item = presenter.cards()[0].toMap()["items"].toList()[0].toMap();
    EXPECT_EQ(item["title"].toString(), QStringLiteral("2x Soup"));
}

TEST(BistroAddTextPresenter, PagesCopyPasteAndSave) {
    QList<OrderItemWithTicket> items;
    // Four tickets with one item each; ticket t has item t * 10, so the item ids are 10, 20, 30
    // and 40.
    for (qint64 t = 1; t <= 4; ++t) {
        items.append({line(t * 10, "Soup"), ticket(t)});
    }
    QList<OrderItemEditTextParams> saved;
    bool closed = false;
    QList<std::pair<QString, bool>> messages;
    BistroAddTextDialogPresenter presenter(
        BistroAddTextDialogInput{.items = items, .onSave = [&](const QList<OrderItemEditTextParams>& c) { saved = c; }},
        [&](const QString& text, bool failure) {
            messages.append({text, failure});
        });
    // Declared after the variables its callbacks write to, the presenter is destroyed before them.
    QObject::connect(&presenter, &BistroAddTextDialogPresenter::closeRequested, [&] { closed = true; });

    EXPECT_TRUE(presenter.paged());
    // A page holds three tickets, so four tickets make one full page and a second with one card.
    EXPECT_EQ(presenter.pageCount(), 2);
    EXPECT_EQ(presenter.cards().size(), 3);

    // Paste with nothing copied is refused.
    presenter.pasteAll();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], std::pair(QStringLiteral("No notes to paste. Please copy notes first."), true));

    // Puts the focus on ticket 2, which matters after the page turn below.
    presenter.focused(1, 0);
    presenter.setText(1, 0, QStringLiteral("Gluten free"));
    presenter.copyField(1, 0);
    presenter.forward();
    EXPECT_FALSE(presenter.canGoForward());
    EXPECT_TRUE(presenter.canGoBack());
    const QList<QVariant> second = presenter.cards();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].toMap()["header"].toString(), QStringLiteral("#4"));

    // The focused field is on the other page: a chip goes to this page's first field.
    presenter.appendNote(QStringLiteral("Extra hot"));
    // texts() counts tickets over all pages, so index 3 is ticket 4, the only one on the second
    // page.
    EXPECT_EQ(presenter.texts()[3][0], QStringLiteral("Extra hot"));

    // Paste All reaches the fields of the page not shown.
    presenter.pasteAll();
    EXPECT_EQ(presenter.texts()[0][0], QStringLiteral("Gluten free"));
    EXPECT_EQ(messages.last().first, QStringLiteral("Pasted to all"));
    // Card indexes in calls such as this one count from the start of the page shown. On the second
    // page (0, 0) is ticket 4, item 40. It began without a note, so clearing it leaves no change
    // and only items 10, 20 and 30 are saved.
    presenter.clearField(0, 0);
    presenter.save();
    EXPECT_TRUE(closed);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].item.id, 10);
    EXPECT_EQ(saved.last().item.id, 30);

    presenter.deleteAll();
    presenter.save();
    // The list held three entries after the first save, so finding it empty shows that the save
    // callback runs even when nothing changed.
    EXPECT_TRUE(saved.isEmpty());
}

TEST(AddTextPresenter, SavesTheTextAsTyped) {
    // A start value no step can produce, so a callback that never ran would be noticed.
    QString saved = QStringLiteral("unset");
    AddTextDialogPresenter presenter(AddTextDialogInput{.onSave = [&](const QString& text) { saved = text; },
                                                        .initialText = QStringLiteral("No salt")});
    EXPECT_EQ(presenter.text(), QStringLiteral("No salt"));
    presenter.appendNote(QStringLiteral("Extra hot"));
    EXPECT_EQ(presenter.text(), QStringLiteral("No salt\nExtra hot"));
    presenter.setText(QStringLiteral("  "));
    presenter.save();
    // The single-note dialog hands blanks back as typed, unlike the item notes, where a difference
    // in blanks alone is dropped.
    EXPECT_EQ(saved, QStringLiteral("  "));
}

}  // namespace
}  // namespace kds
