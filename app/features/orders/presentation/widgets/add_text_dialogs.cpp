/*
 * Holds the editing state behind two note dialogs until the cook saves. The simple one edits a
 * single text; the other splits the chosen items by ticket, keeps one text per item in lists
 * parallel to the groups, and shows them a page of tickets at a time. The view speaks in card
 * positions on the current page, while the stored texts, the last focus and the copy work on group
 * indexes across all pages. Saving passes on only the notes that differ from the items' own, then
 * asks the dialog to close.
 */
#include "features/orders/presentation/widgets/add_text_dialogs.h"

#include <QVariantMap>

namespace kds {

namespace {

QStringList presetNoteNames(const QList<NoteEntity>& notes) {
    QStringList names;
    for (const NoteEntity& note : notes) {
        names.append(note.name);
    }
    return names;
}

}  // namespace

// Puts a preset note on its own line at the end, unless the text ends with it already: "no salt"
// plus "spicy" gives two lines, and adding "spicy" again changes nothing. That unchanged text
// comes back untrimmed, while the other paths drop the outer white space. Only the end is checked,
// so a note further up can be added again.
QString appendNote(const QString& text, const QString& note) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return note;
    }
    if (!trimmed.endsWith(note)) {
        return trimmed + QLatin1Char('\n') + note;
    }
    return text;
}

// Groups keep the order in which their tickets first appear, and items keep their order within a
// group.
QList<ItemNoteGroup> groupItemsByTicket(const QList<OrderItemWithTicket>& items) {
    QList<ItemNoteGroup> groups;
    for (const auto& [item, ticket] : items) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const ItemNoteGroup& group) {
            // Tickets with an id match by id, even when they are separate objects. A ticket
            // without one matches only the same ticket handle, so two unsaved tickets are not
            // merged just because both lack an id.
            return ticket->id ? group.ticket->id == ticket->id : (!group.ticket->id && group.ticket == ticket);
        });
        if (same == groups.end()) {
            groups.append(ItemNoteGroup{ticket, {item}});
        } else {
            same->items.append(item);
        }
    }
    return groups;
}

// groups and texts are matched by position, and the shorter of the two ends each loop.
QList<OrderItemEditTextParams> changedItemNotes(const QList<ItemNoteGroup>& groups, const QList<QStringList>& texts) {
    QList<OrderItemEditTextParams> changed;
    for (qsizetype g = 0; g < groups.size() && g < texts.size(); ++g) {
        for (qsizetype i = 0; i < groups[g].items.size() && i < texts[g].size(); ++i) {
            const OrderItemEntity& item = groups[g].items[i];
            const QString text = texts[g][i].trimmed();
            // Both sides are compared trimmed and a missing note counts as empty, so added outer
            // spaces are no change, while clearing an existing note is one and yields an empty
            // text.
            if (text != item.note.value_or(QString()).trimmed()) {
                changed.append(OrderItemEditTextParams(item, text));
            }
        }
    }
    return changed;
}

// m_text reads m_input, not the moved-from parameter, so m_input must stay declared before it.
AddTextDialogPresenter::AddTextDialogPresenter(AddTextDialogInput input, QObject* parent)
    : QObject(parent), m_input(std::move(input)), m_text(m_input.initialText.value_or(QString())) {}

QStringList AddTextDialogPresenter::notes() const {
    return presetNoteNames(m_input.presetNotes);
}

void AddTextDialogPresenter::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        Q_EMIT textChanged();
    }
}

void AddTextDialogPresenter::appendNote(const QString& name) {
    // The qualified name is needed: inside the class, appendNote means this method and hides the
    // free function.
    setText(kds::appendNote(m_text, name));
}

void AddTextDialogPresenter::save() {
    // As typed: the ticket's save decides what an empty or unchanged note means.
    if (m_input.onSave) {
        m_input.onSave(m_text);
    }
    Q_EMIT closeRequested();
}

BistroAddTextDialogPresenter::BistroAddTextDialogPresenter(BistroAddTextDialogInput input,
                                                           std::function<void(const QString&, bool)> showMessage,
                                                           QObject* parent)
    : QObject(parent),
      m_input(std::move(input)),
      m_showMessage(std::move(showMessage)),
      m_groups(groupItemsByTicket(m_input.items)) {
    // Builds m_texts in the same shape as m_groups; the index pairs used below rely on the two
    // staying parallel.
    for (const ItemNoteGroup& group : m_groups) {
        QStringList texts;
        for (const OrderItemEntity& item : group.items) {
            texts.append(item.note.value_or(QString()));
        }
        m_itemCount += static_cast<int>(texts.size());
        m_texts.append(texts);
    }
}

int BistroAddTextDialogPresenter::pageCount() const {
    // Rounds up, so a part-filled last page counts: with 3 tickets a page, 7 tickets would give (7
    // + 2) / 3 = 3. No tickets give 0 pages.
    return static_cast<int>((m_groups.size() + kNoteTicketsPerPage - 1) / kNoteTicketsPerPage);
}

QStringList BistroAddTextDialogPresenter::notes() const {
    return presetNoteNames(m_input.presetNotes);
}

QVariantList BistroAddTextDialogPresenter::cards() const {
    QVariantList cards;
    const int first = m_page * kNoteTicketsPerPage;
    for (int g = first; g < std::min<int>(first + kNoteTicketsPerPage, static_cast<int>(m_groups.size())); ++g) {
        QVariantList items;
        for (qsizetype i = 0; i < m_groups[g].items.size(); ++i) {
            const OrderItemEntity& item = m_groups[g].items[i];
            // The joined form serves only to test for choices; the view gets the multi-line form,
            // or an empty text when there are none.
            const QString choices = OrderItemChoiceEntity::getConcatenatedChoicesString(item.choices).isEmpty()
                                        ? QString()
                                        : OrderItemChoiceEntity::getMultilineChoicesString(item.choices);
            // The name is filled in last, so a percent sign in it is not taken for a placeholder.
            items.append(QVariantMap{
                {QStringLiteral("title"), QStringLiteral("%1x %2").arg(item.quantity).arg(item.menuName)},
                {QStringLiteral("choices"), choices},
                {QStringLiteral("text"), m_texts[g][i]},
            });
        }
        // Numbered by the group's place in the whole list, so the count runs on across pages.
        cards.append(QVariantMap{{QStringLiteral("header"), QStringLiteral("#%1").arg(g + 1)},
                                 {QStringLiteral("items"), items}});
    }
    return cards;
}

bool BistroAddTextDialogPresenter::isField(int group, int item) const {
    return group >= 0 && group < m_texts.size() && item >= 0 && item < m_texts[group].size();
}

// Callers must pass a valid field, as nothing is checked here. The signal carries the card's
// position on the page and is sent only for a shown card; a text on another page is just stored,
// and cards() reads it when that page is built.
void BistroAddTextDialogPresenter::replaceText(int group, int item, const QString& text) {
    m_texts[group][item] = text;
    const int card = group - m_page * kNoteTicketsPerPage;
    if (card >= 0 && card < kNoteTicketsPerPage) {
        Q_EMIT fieldTextChanged(card, item, text);
    }
}

void BistroAddTextDialogPresenter::setText(int card, int item, const QString& text) {
    // Typing changes no layout: the view already shows the text.
    if (isField(groupAt(card), item)) {
        m_texts[groupAt(card)][item] = text;
    }
}

void BistroAddTextDialogPresenter::focused(int card, int item) {
    if (isField(groupAt(card), item)) {
        // Kept as a group index rather than a card position, so it still names the same item after
        // a page change.
        m_lastFocused = std::pair(groupAt(card), item);
    }
}

void BistroAddTextDialogPresenter::appendNote(const QString& name) {
    const int first = m_page * kNoteTicketsPerPage;
    // The note goes to the last focused field if that is on the current page, else to the page's
    // first item. With no tickets that field does not exist, and the check below ends the call.
    std::pair<int, int> target{first, 0};
    if (m_lastFocused && m_lastFocused->first >= first && m_lastFocused->first < first + kNoteTicketsPerPage) {
        target = *m_lastFocused;
    }
    if (!isField(target.first, target.second)) {
        return;
    }
    replaceText(target.first, target.second, kds::appendNote(m_texts[target.first][target.second], name));
}

void BistroAddTextDialogPresenter::clearField(int card, int item) {
    if (isField(groupAt(card), item)) {
        replaceText(groupAt(card), item, QString());
    }
}

void BistroAddTextDialogPresenter::copyField(int card, int item) {
    if (isField(groupAt(card), item)) {
        m_copied = m_texts[groupAt(card)][item];
        if (m_showMessage) {
            m_showMessage(QStringLiteral("Copied"), false);
        }
    }
}

void BistroAddTextDialogPresenter::refuseEmptyPaste() {
    if (m_showMessage) {
        m_showMessage(QStringLiteral("No notes to paste. Please copy notes first."), true);
    }
}

void BistroAddTextDialogPresenter::pasteField(int card, int item) {
    if (!isField(groupAt(card), item)) {
        return;
    }
    // Tested after the field, so a wrong position gives no message at all.
    if (m_copied.isEmpty()) {
        refuseEmptyPaste();
        return;
    }
    replaceText(groupAt(card), item, m_copied);
    if (m_showMessage) {
        m_showMessage(QStringLiteral("Pasted"), false);
    }
}

// The copied text is kept, so it can still be pasted afterwards.
void BistroAddTextDialogPresenter::deleteAll() {
    replaceAll(QString());
}

// Covers the tickets of every page, not just the shown one.
void BistroAddTextDialogPresenter::replaceAll(const QString& text) {
    for (int group = 0; group < m_texts.size(); ++group) {
        for (int item = 0; item < m_texts[group].size(); ++item) {
            replaceText(group, item, text);
        }
    }
}

void BistroAddTextDialogPresenter::pasteAll() {
    if (m_copied.isEmpty()) {
        refuseEmptyPaste();
        return;
    }
    replaceAll(m_copied);
    if (m_showMessage) {
        m_showMessage(QStringLiteral("Pasted to all"), false);
    }
}

void BistroAddTextDialogPresenter::back() {
    if (canGoBack()) {
        --m_page;
        Q_EMIT pageChanged();
    }
}

void BistroAddTextDialogPresenter::forward() {
    if (canGoForward()) {
        ++m_page;
        Q_EMIT pageChanged();
    }
}

// onSave is called even when nothing changed, with an empty list.
void BistroAddTextDialogPresenter::save() {
    if (m_input.onSave) {
        m_input.onSave(changedItemNotes(m_groups, m_texts));
    }
    Q_EMIT closeRequested();
}

}  // namespace kds
