#pragma once

// The one-step history of ticket and item notes: for each ticket and each item, the note
// as it was before its last successful edit, so a cook can undo that edit. It lives in box
// storage ("order_item_notes_box") and so outlives restarts, sign-outs and branch changes;
// nothing here ever clears the box.
//
// Keys are shared with the action rows, which show "UNDO TEXT" while
// LocalHiveService::hasKey finds one:
//     ticket 42 -> "order_42_previous", item 42 -> "order_item_42_previous",
//     an absent id is written as "null".
// A key holding no note still counts as remembered: undoing it restores "no note".
//
//     const QString key = OrderNoteHistory::orderKey(order.id);
//     co_await OrderNoteHistory::remember(key, order.note);    // after the server took the edit
//     auto previous = co_await OrderNoteHistory::recall(key);
//     if (previous.found) { ...send previous.note...; co_await OrderNoteHistory::forget(key); }
//
// Storage errors never fail a call: remember and forget swallow them (the history may then
// lag behind), and a recall whose storage question fails reads as nothing remembered. Call
// from the UI thread; every call completes once the box's file work is done.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace kds {

// What recall found under a key.
struct OrderNoteRecall {
    // The key is present (also when it holds no note).
    bool found = false;
    // The remembered note; none when the key holds nothing, holds something other than a
    // text, or could not be read.
    std::optional<QString> note{};

    bool operator==(const OrderNoteRecall&) const = default;
};

// Says that a key was remembered or forgotten, once its file work is done, for whoever
// shows what the history holds: an action row selected before the write (the server's push
// of the new note can beat its own answer) asks again.
class OrderNoteHistoryChanges final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // The one that remember and forget report to.
    static OrderNoteHistoryChanges& instance();

Q_SIGNALS:
    void changed(const QString& key);
};

class OrderNoteHistory {
public:
    OrderNoteHistory() = delete;

    // "order_<id>_previous".
    [[nodiscard]] static QString orderKey(std::optional<qint64> orderId);
    // "order_item_<id>_previous".
    [[nodiscard]] static QString itemKey(std::optional<qint64> itemId);

    // Stores note (none as nothing) under key, replacing what was there. On a storage
    // error the key keeps what it held before.
    static QCoro::Task<void> remember(QString key, std::optional<QString> note);
    // Whether key is remembered, and its note.
    static QCoro::Task<OrderNoteRecall> recall(QString key);
    // Removes key.
    static QCoro::Task<void> forget(QString key);
};

}  // namespace kds
