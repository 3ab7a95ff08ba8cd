#pragma once

// The note dialogs: the ticket's (AddTextDialogContent.qml) and the per-item one grouped
// by ticket (BistroAddTextDialogContent.qml). The rules are pure functions (appendNote,
// groupItemsByTicket, changedItemNotes); the presenters hold the texts so that every field
// of every page keeps its text while only the current page's fields are drawn.
//
// Ticket note, QML reads: text, notes (the preset notes' names); calls setText(text),
// appendNote(name) (the view then puts the caret at the end) and save().
//
// Item notes, QML reads:
//   cards        the current page: {number, header, items: [{title, choices, text}]}
//   notes        the preset notes' names
//   multiple     more than one item: Delete All, Paste All, copy and paste are shown
//   headed       more than one ticket: each card shows "#<number>"
//   paged        more than three tickets: the arrows beside Save
//   canGoBack, canGoForward
// and calls setText(card, item, text), focused(card, item), appendNote(name),
// clearField(card, item), copyField(card, item), pasteField(card, item), deleteAll(),
// pasteAll(), back(), forward(), save(). Only paging draws the cards anew (pageChanged): a
// control that changes a shown field's text says so with fieldTextChanged, and the view
// updates that field in place, so the cook's field keeps its focus (and the on-screen
// keyboard) and the caret goes to the end of the new text. Both ask their view to close
// with closeRequested.

#include "core/widgets/modal_utils.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace kds {

// The field's text after a preset note is added: the note alone on a blank field; the
// trimmed text, a line break and the note unless the trimmed text already ends with it;
// else the field as it was.
[[nodiscard]] QString appendNote(const QString& text, const QString& note);

struct ItemNoteGroup {
    OrderEntity ticket;
    QList<OrderItemEntity> items;
};

// By ticket (its id, or the ticket itself without one), in order of first appearance.
[[nodiscard]] QList<ItemNoteGroup> groupItemsByTicket(const QList<OrderItemWithTicket>& items);

// The (item, trimmed text) of each item whose trimmed text differs from its trimmed note,
// in group and item order; texts is shaped like groups.
[[nodiscard]] QList<OrderItemEditTextParams> changedItemNotes(const QList<ItemNoteGroup>& groups,
                                                              const QList<QStringList>& texts);

inline constexpr int kNoteTicketsPerPage = 3;

class AddTextDialogPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QStringList notes READ notes CONSTANT)

public:
    explicit AddTextDialogPresenter(AddTextDialogInput input, QObject* parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QStringList notes() const;

    Q_INVOKABLE void setText(const QString& text);
    Q_INVOKABLE void appendNote(const QString& name);
    Q_INVOKABLE void save();

Q_SIGNALS:
    void textChanged();
    void closeRequested();

private:
    AddTextDialogInput m_input;
    QString m_text;
};

class BistroAddTextDialogPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList cards READ cards NOTIFY pageChanged)
    Q_PROPERTY(QStringList notes READ notes CONSTANT)
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    Q_PROPERTY(bool headed READ headed CONSTANT)
    Q_PROPERTY(bool paged READ paged CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pageChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY pageChanged)

public:
    // showMessage(text, failure) shows a snack bar above the dialog.
    BistroAddTextDialogPresenter(BistroAddTextDialogInput input, std::function<void(const QString&, bool)> showMessage,
                                 QObject* parent = nullptr);

    [[nodiscard]] QVariantList cards() const;
    [[nodiscard]] QStringList notes() const;
    [[nodiscard]] bool multiple() const { return m_itemCount > 1; }
    [[nodiscard]] bool headed() const { return m_groups.size() > 1; }
    [[nodiscard]] bool paged() const { return m_groups.size() > kNoteTicketsPerPage; }
    [[nodiscard]] int pageCount() const;
    [[nodiscard]] bool canGoBack() const { return m_page > 0; }
    [[nodiscard]] bool canGoForward() const { return m_page < pageCount() - 1; }
    [[nodiscard]] const QList<QStringList>& texts() const { return m_texts; }

    // card counts on the current page.
    Q_INVOKABLE void setText(int card, int item, const QString& text);
    Q_INVOKABLE void focused(int card, int item);
    Q_INVOKABLE void appendNote(const QString& name);
    Q_INVOKABLE void clearField(int card, int item);
    Q_INVOKABLE void copyField(int card, int item);
    Q_INVOKABLE void pasteField(int card, int item);
    Q_INVOKABLE void deleteAll();
    Q_INVOKABLE void pasteAll();
    Q_INVOKABLE void back();
    Q_INVOKABLE void forward();
    Q_INVOKABLE void save();

Q_SIGNALS:
    void pageChanged();
    // The field of this card and item of the page shown now holds this text.
    void fieldTextChanged(int card, int item, const QString& text);
    void closeRequested();

private:
    [[nodiscard]] int groupAt(int card) const { return m_page * kNoteTicketsPerPage + card; }
    void replaceText(int group, int item, const QString& text);
    void replaceAll(const QString& text);
    [[nodiscard]] bool isField(int group, int item) const;
    void refuseEmptyPaste();

    BistroAddTextDialogInput m_input;
    std::function<void(const QString&, bool)> m_showMessage;
    QList<ItemNoteGroup> m_groups;
    QList<QStringList> m_texts;
    int m_itemCount = 0;
    QString m_copied;
    std::optional<std::pair<int, int>> m_lastFocused;
    int m_page = 0;
};

}  // namespace kds
