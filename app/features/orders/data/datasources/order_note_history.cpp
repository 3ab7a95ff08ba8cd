/*
 * Keeps one earlier note per ticket or item in box storage and tells listeners when a stored key
 * changes. Callers build a key with orderKey or itemKey, store the old note with remember, read it
 * back with recall and drop it with forget. Both writers wait for the storage result and emit the
 * shared changed signal only on success; recall emits nothing. Exceptions from storage are logged
 * and end here.
 */
#include "features/orders/data/datasources/order_note_history.h"

#include "core/services/local_hive_service.h"

#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcNoteHistory, "kds.orders.notes")

QString noteIdText(std::optional<qint64> id) {
    return id ? QString::number(*id) : QStringLiteral("null");
}

}  // namespace

QString OrderNoteHistory::orderKey(std::optional<qint64> orderId) {
    // Id text is a number or "null", so a ticket key can never equal an item key. All tickets
    // without an id share "order_null_previous".
    return QStringLiteral("order_") + noteIdText(orderId) + QStringLiteral("_previous");
}

QString OrderNoteHistory::itemKey(std::optional<qint64> itemId) {
    return QStringLiteral("order_item_") + noteIdText(itemId) + QStringLiteral("_previous");
}

OrderNoteHistoryChanges& OrderNoteHistoryChanges::instance() {
    // Created on first use; as a QObject it belongs to the thread that makes that first call.
    static OrderNoteHistoryChanges changes;
    return changes;
}

// The box service is held for the whole call so that a replaced instance (tests) stays
// alive until its file work is done.

QCoro::Task<void> OrderNoteHistory::remember(QString key, std::optional<QString> note) {
    try {
        const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
        const bool written =
            co_await hive->putValueByKey(QString::fromLatin1(LocalHiveService::orderItemNotesBox), key, note);
        // A refused write is only logged, and listeners are not told because nothing new was
        // stored.
        if (!written) {
            qCWarning(lcNoteHistory).noquote() << "The previous note was not remembered under" << key;
            co_return;
        }
        // Sent after the awaited write, so a listener that asks storage again sees the new state.
        Q_EMIT OrderNoteHistoryChanges::instance().changed(key);
    } catch (const std::exception& error) {
        qCWarning(lcNoteHistory).noquote()
            << "The previous note was not remembered under" << key << ":" << error.what();
    } catch (...) {
        qCWarning(lcNoteHistory).noquote() << "The previous note was not remembered under" << key;
    }
}

QCoro::Task<OrderNoteRecall> OrderNoteHistory::recall(QString key) {
    OrderNoteRecall result;
    try {
        const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
        // Asked first because a missing key and a key holding no note would both read as no note.
        const bool present = co_await hive->hasKey(key);
        if (!present) {
            co_return result;
        }
        // Set before the read: if getValue throws, found stays true, whereas a throw from hasKey
        // leaves it false.
        result.found = true;
        auto note = co_await hive->getValue<QString>(QString::fromLatin1(LocalHiveService::orderItemNotesBox), key);
        result.note = std::move(note);
    } catch (const std::exception& error) {
        // Found but unreadable stays found: the key is there and undoing it clears the note.
        qCWarning(lcNoteHistory).noquote() << "The previous note under" << key << "could not be read:" << error.what();
        result.note.reset();
    } catch (...) {
        qCWarning(lcNoteHistory).noquote() << "The previous note under" << key << "could not be read";
        result.note.reset();
    }
    co_return result;
}

// Recall leaves the key in place, so a caller can hold back this call until the undo has
// succeeded.
QCoro::Task<void> OrderNoteHistory::forget(QString key) {
    try {
        const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
        const bool deleted = co_await hive->deleteValueByKey(key);
        if (!deleted) {
            qCWarning(lcNoteHistory).noquote() << "The previous note under" << key << "was not forgotten";
            co_return;
        }
        Q_EMIT OrderNoteHistoryChanges::instance().changed(key);
    } catch (const std::exception& error) {
        qCWarning(lcNoteHistory).noquote() << "The previous note under" << key << "was not forgotten:" << error.what();
    } catch (...) {
        qCWarning(lcNoteHistory).noquote() << "The previous note under" << key << "was not forgotten";
    }
}

}  // namespace kds
