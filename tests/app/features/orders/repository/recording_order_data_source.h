/*
 * Each operation turns its parameters into text with an argumentText overload and passes them,
 * with its own name, the token and a prepared value, to the private answer coroutine. That
 * coroutine adds to calls before it looks at error, so a call that fails is recorded too. A test
 * therefore fills ticket, tickets, tables or error first, runs the code under test, and then
 * compares calls or lastCall() with the DataSourceCall it expects. Answers depend on the result
 * type and not on the arguments: single-ticket operations share ticket, and ticket-list operations
 * share tickets.
 */
#pragma once

// A ticket data source that writes down every call (operation, arguments, token) and then
// answers with the value the test set, or throws the error the test set. Shared by the
// repository, use-case and wiring tests.

#include "features/orders/data/datasources/order_remote_data_source.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace kds::test {

// One call as it reached the data source. `token` is none only for a fetch sent without a
// stored token; every other call carries a text, possibly empty.
struct DataSourceCall {
    // The name of the overridden method, such as markCookOrderItem.
    QString operation;
    // One text per parameter other than the token, in declaration order; the list is empty for the
    // fetches.
    QStringList arguments;
    std::optional<QString> token;

    // Compares member by member, so a call without a token differs from one whose token is an
    // empty text.
    bool operator==(const DataSourceCall&) const = default;
};

[[nodiscard]] inline QString argumentText(qint64 value) {
    return QString::number(value);
}
// A missing id becomes the bare word null, which no number can produce. Moving ticket 7 to no
// table in area 4 is recorded as 7, null, 4.
[[nodiscard]] inline QString argumentText(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}
// The quotes keep a missing text apart from a text that spells null, and an empty text shows as
// two quotes with nothing between them.
[[nodiscard]] inline QString argumentText(const std::optional<QString>& value) {
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("null");
}
// The whole list becomes one argument: ids 3 and 5 give [3,5], and an empty list gives []. Order
// and duplicates stay as passed.
[[nodiscard]] inline QString argumentText(const QList<qint64>& values) {
    QStringList parts;
    for (qint64 value : values) {
        parts.append(QString::number(value));
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

class RecordingOrderDataSource final : public OrderRemoteDataSource {
public:
    // What the calls answer with, and the error they throw instead when one is set.
    OrderModel ticket;
    QList<OrderModel> tickets;
    QList<TableModel> tables;
    // Nothing here clears it after a throw, so later calls fail as well until the test sets it
    // back to null.
    std::exception_ptr error;

    // In order of arrival. Entries pile up for the life of the object unless the test clears them.
    QList<DataSourceCall> calls;

    QCoro::Task<QList<OrderModel>> fetchCurrentOrders(std::optional<QString> token) override {
        return answer(QStringLiteral("fetchCurrentOrders"), {}, std::move(token), tickets);
    }
    QCoro::Task<QList<OrderModel>> fetchHoldOrders(std::optional<QString> token) override {
        return answer(QStringLiteral("fetchHoldOrders"), {}, std::move(token), tickets);
    }
    QCoro::Task<QList<OrderModel>> fetchRecentOrders(std::optional<QString> token) override {
        return answer(QStringLiteral("fetchRecentOrders"), {}, std::move(token), tickets);
    }
    // The token is a plain text here and is wrapped in the optional on its way to answer, so the
    // recorded token is set even when it is empty.
    QCoro::Task<QList<TableModel>> fetchAvailableTables(QString token) override {
        return answer(QStringLiteral("fetchAvailableTables"), {}, std::move(token), tables);
    }

// Four stage operations of one action: ticket, one item, several items, bistro group.
#define KDS_RECORDED_STAGE(Action)                                                                           \
    QCoro::Task<OrderModel> Action##Order(qint64 id, QString token) override {                               \
        return answer(QStringLiteral(#Action "Order"), {argumentText(id)}, std::move(token), ticket);        \
    }                                                                                                        \
    QCoro::Task<OrderModel> Action##OrderItem(qint64 id, QString token) override {                           \
        return answer(QStringLiteral(#Action "OrderItem"), {argumentText(id)}, std::move(token), ticket);    \
    }                                                                                                        \
    QCoro::Task<QList<OrderModel>> Action##OrderItems(QList<qint64> ids, QString token) override {           \
        return answer(QStringLiteral(#Action "OrderItems"), {argumentText(ids)}, std::move(token), tickets); \
    }                                                                                                        \
    QCoro::Task<QList<OrderModel>> Action##BistroGroup(qint64 id, QString token) override {                  \
        return answer(QStringLiteral(#Action "BistroGroup"), {argumentText(id)}, std::move(token), tickets); \
    }

    // Gives markCookOrder, markCookOrderItem, markCookOrderItems and markCookBistroGroup; the
    // first two answer with ticket, the last two with tickets. The name is pasted into both the
    // method and the recorded text, so the two cannot drift apart.
    KDS_RECORDED_STAGE(markCook)
    KDS_RECORDED_STAGE(markReady)
    KDS_RECORDED_STAGE(markDone)
    KDS_RECORDED_STAGE(markHold)
    KDS_RECORDED_STAGE(markVoidNotice)
    KDS_RECORDED_STAGE(revertMarkCook)
    KDS_RECORDED_STAGE(revertMarkReady)
    KDS_RECORDED_STAGE(revertMarkDone)
    KDS_RECORDED_STAGE(revertMarkHold)
    KDS_RECORDED_STAGE(revertMarkVoidNotice)
#undef KDS_RECORDED_STAGE

    QCoro::Task<OrderModel> orderEditText(qint64 ticketId, std::optional<QString> note, QString token) override {
        return answer(QStringLiteral("orderEditText"), {argumentText(ticketId), argumentText(note)}, std::move(token),
                      ticket);
    }
    QCoro::Task<OrderModel> orderItemEditText(qint64 itemId, std::optional<QString> note, QString token) override {
        return answer(QStringLiteral("orderItemEditText"), {argumentText(itemId), argumentText(note)}, std::move(token),
                      ticket);
    }
    QCoro::Task<OrderModel> orderChangeTable(qint64 ticketId, std::optional<qint64> tableId,
                                             std::optional<qint64> areaId, QString token) override {
        return answer(QStringLiteral("orderChangeTable"),
                      {argumentText(ticketId), argumentText(tableId), argumentText(areaId)}, std::move(token), ticket);
    }
    QCoro::Task<QList<OrderModel>> bistroGroupChangeTable(qint64 bistroGroupId, std::optional<qint64> tableId,
                                                          std::optional<qint64> areaId, QString token) override {
        return answer(QStringLiteral("bistroGroupChangeTable"),
                      {argumentText(bistroGroupId), argumentText(tableId), argumentText(areaId)}, std::move(token),
                      tickets);
    }
    QCoro::Task<OrderModel> orderChangeTableStick(qint64 ticketId, std::optional<qint64> areaId,
                                                  std::optional<QString> stickText, QString token) override {
        return answer(QStringLiteral("orderChangeTableStick"),
                      {argumentText(ticketId), argumentText(areaId), argumentText(stickText)}, std::move(token),
                      ticket);
    }
    QCoro::Task<QList<OrderModel>> bistroGroupChangeTableStick(qint64 bistroGroupId, std::optional<qint64> areaId,
                                                               std::optional<QString> stickText,
                                                               QString token) override {
        return answer(QStringLiteral("bistroGroupChangeTableStick"),
                      {argumentText(bistroGroupId), argumentText(areaId), argumentText(stickText)}, std::move(token),
                      tickets);
    }
    QCoro::Task<OrderModel> markPickUpPreparing(qint64 ticketId, QString token) override {
        return answer(QStringLiteral("markPickUpPreparing"), {argumentText(ticketId)}, std::move(token), ticket);
    }
    QCoro::Task<OrderModel> markPickUpReady(qint64 ticketId, QString token) override {
        return answer(QStringLiteral("markPickUpReady"), {argumentText(ticketId)}, std::move(token), ticket);
    }
    QCoro::Task<OrderModel> markPickUpClosed(qint64 ticketId, QString token) override {
        return answer(QStringLiteral("markPickUpClosed"), {argumentText(ticketId)}, std::move(token), ticket);
    }

    // Before the first call this gives an entry with an empty operation, so a comparison simply
    // fails where last() on an empty list would be invalid.
    [[nodiscard]] DataSourceCall lastCall() const {
        return calls.isEmpty() ? DataSourceCall{} : calls.last();
    }

private:
    // Writes the call down, then throws the set error or answers with value.
    template <class T>
    QCoro::Task<T> answer(QString operation, QStringList arguments, std::optional<QString> token, T value) {
        // A QCoro task starts running when it is created, so the entry is there as soon as the
        // operation is called, even if the task is not awaited yet.
        calls.append(DataSourceCall{std::move(operation), std::move(arguments), std::move(token)});
        // Thrown inside the coroutine, the error is kept in the task and comes out where the task
        // is awaited, not at the call itself.
        if (error) {
            std::rethrow_exception(error);
        }
        // The value was copied when the operation was called, so changing ticket or tickets
        // afterwards does not alter this answer.
        co_return value;
    }
};

}  // namespace kds::test
