/*
 * Carries ticket operations to the remote data source and hands back a Result: the ticket or list
 * on success, a Failure where the call threw. The usual path is bindCall, which packs a data
 * source operation with its arguments, then guarded, which reads the stored token, awaits the
 * call, turns models into entities and maps exceptions. The note edits and undos write that path
 * out themselves, because they also have to keep OrderNoteHistory in step with the server. No
 * ticket or token is kept here between calls.
 */
#include "features/orders/data/repositories/order_repository_impl.h"

#include "core/enums/enums.h"
#include "core/errors/failure_mapping.h"
#include "core/services/shared_preferences_service.h"
#include "features/orders/data/datasources/order_note_history.h"

#include <QLoggingCategory>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace kds {

namespace {

// Used by the two void notice methods that log; the quoted name is what Qt's logging rules match
// to switch these lines on or off.
Q_LOGGING_CATEGORY(lcOrderRepository, "kds.orders.repository")

// The data source's models are entities already; the repository hands them on as they are
// (a model keeps its kind).
OrderEntity toEntity(OrderModel model) {
    return OrderEntity(std::move(model));
}

QList<OrderEntity> toEntity(QList<OrderModel> models) {
    return toOrderEntities(std::move(models));
}

// Builds a new list by converting one element at a time, because a QList of one type does not
// convert to a QList of another.
QList<TableEntity> toEntity(const QList<TableModel>& models) {
    return QList<TableEntity>(models.cbegin(), models.cend());
}

// The stored access token; none when it is not stored or the preferences are not open.
std::optional<QString> storedToken(const SharedPreferencesService& preferences) {
    return preferences.getValue<QString>(QString::fromLatin1(OrderRepositoryImpl::kAccessTokenKey));
}

// The entity type is whatever the matching toEntity overload returns, so a new model type needs
// only a new overload. That overload must stand above this line: functions in an unnamed namespace
// are not found later through the argument's type.
template <class Model>
using EntityOf = decltype(toEntity(std::declval<Model>()));

// The type a call yields once awaited: a call returning Task<OrderModel> gives OrderModel, which
// EntityOf then turns into OrderEntity. Call is taken as an lvalue because guarded invokes its own
// stored copy.
template <class Token, class Call>
using ModelOf = typename std::invoke_result_t<Call&, Token>::value_type;

// A data-source operation with its arguments bound; the token is given last, when the
// guarded section has read it.
template <class Operation, class... Args>
auto bindCall(OrderRemoteDataSourcePtr remote, Operation operation, Args... args) {
    // The closure owns copies of the data source pointer and of the arguments, so nothing refers
    // back to the caller's variables when it finally runs. It is not mutable, so the bound
    // arguments reach the operation as const values and are left unchanged, while the token is
    // moved through. Token is deduced from the caller, which lets one closure serve both token
    // forms.
    return [remote = std::move(remote), operation, ... args = std::move(args)]<class Token>(Token token) {
        return std::invoke(operation, *remote, args..., std::move(token));
    };
}

// Every operation's skeleton: read the token, make the call, wrap its value or map what it
// threw. Token is std::optional<QString> for "as stored" and QString for "stored or empty".
template <class Token, class Call>
QCoro::Task<Result<EntityOf<ModelOf<Token, Call>>>> guarded(std::shared_ptr<SharedPreferencesService> preferences,
                                                            FailureMapping mapping, Call call) {
    using Value = EntityOf<ModelOf<Token, Call>>;
    // Set only in the catch block. The success path returns from inside the try, so the last line
    // is reached only after a catch and may dereference this without a check.
    std::optional<Failure> failure;
    try {
        // Read anew for each operation, so a token stored or replaced since the last call is used
        // by the next one without rebuilding the repository.
        std::optional<QString> stored = storedToken(*preferences);
        Token token;
        // With QString a missing token becomes an empty text, and the data source cannot tell the
        // two apart. With an optional it receives none and can.
        if constexpr (std::same_as<Token, QString>) {
            token = stored.value_or(QString());
        } else {
            token = std::move(stored);
        }
        // The call object and the preferences are parameters taken by value, so they live in this
        // coroutine's frame and stay valid while it is suspended here.
        auto model = co_await call(std::move(token));
        co_return Result<Value>(toEntity(std::move(model)));
    } catch (...) {
        // Works on the exception being handled, so it has to run inside the catch block. Besides
        // the call itself, a throw while reading the token or converting the model also ends up
        // here.
        failure = failureOfCurrentException(mapping);
    }
    co_return std::unexpected(*failure);
}

// The text form of a ticket in log lines: what identifies it and where it stands, never its
// customer or notes.
QString textForm(const OrderEntity& order) {
    // A ticket without an id or status still gives a full line. For example, id 5, daily number
    // 12, no status and three items read "OrderEntity(id: 5, dailyNumber: 12, status: null, items:
    // 3)". The three texts are filled in by one arg call, and the item count then takes the marker
    // that is left.
    const QString id = order->id ? QString::number(*order->id) : QStringLiteral("null");
    const QString status = order->status ? enumName(*order->status) : QStringLiteral("null");
    return QStringLiteral("OrderEntity(id: %1, dailyNumber: %2, status: %3, items: %4)")
        .arg(id, order->dailyNumber, status)
        .arg(order->orderItems.size());
}

}  // namespace

// The remote must not be null, as the operations dereference it without a check. The preferences
// may be null, in which case preferences() finds the shared instance.
OrderRepositoryImpl::OrderRepositoryImpl(OrderRemoteDataSourcePtr remote,
                                         std::shared_ptr<SharedPreferencesService> preferences)
    : m_remote(std::move(remote)), m_preferences(std::move(preferences)) {}

// The fallback is looked up on each call instead of being stored by the constructor, so a
// repository built without preferences follows whatever instance is shared at the time. Callers
// dereference the result directly, so one of the two has to exist by then.
std::shared_ptr<SharedPreferencesService> OrderRepositoryImpl::preferences() const {
    return m_preferences ? m_preferences : SharedPreferencesService::sharedInstance();
}

// --- Fetches ----------------------------------------------------------------------------

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::fetchCurrentOrders() {
    // The optional token form lets the data source see that no token is stored. This method is not
    // a coroutine itself: it hands guarded its own copies of the preferences and data source
    // pointers, so the returned task does not refer to this repository. The other methods that
    // simply return guarded work the same way.
    return guarded<std::optional<QString>>(preferences(), FailureMapping::standard,
                                           bindCall(m_remote, &OrderRemoteDataSource::fetchCurrentOrders));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::fetchHoldOrders() {
    return guarded<std::optional<QString>>(preferences(), FailureMapping::standard,
                                           bindCall(m_remote, &OrderRemoteDataSource::fetchHoldOrders));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::fetchRecentOrders() {
    return guarded<std::optional<QString>>(preferences(), FailureMapping::standard,
                                           bindCall(m_remote, &OrderRemoteDataSource::fetchRecentOrders));
}

QCoro::Task<Result<QList<TableEntity>>> OrderRepositoryImpl::fetchAvailableTables() {
    // Takes the stored-or-empty token form, unlike the three ticket fetches above: with no token
    // stored the data source gets an empty text. The result passes through the table overload of
    // toEntity.
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::fetchAvailableTables));
}

// --- Stage actions ----------------------------------------------------------------------
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markCookOrder(qint64 orderId) {
    // The stage methods from here through the reverts and void notices share one shape: a
    // stored-or-empty token, the standard failure mapping, and ids passed on unchecked. What
    // differs is the data source operation and whether one ticket or a list comes back.
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markCookOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markCookOrderItem(qint64 itemId) {
    // An item id goes in, but a whole ticket comes back, so the caller replaces the ticket and not
    // just the item.
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markCookOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markCookOrderItems(QList<qint64> itemIds) {
    // The list is a by-value parameter and is moved on into the bound call. It is not filtered
    // here: an empty list still leads to a call, and duplicates and order are kept.
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markCookOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markCookBistroGroup(qint64 bistroGroupId) {
    // One group id stands for several tickets, which is why a single argument yields a list.
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markCookBistroGroup, bistroGroupId));
}

// No stage order is enforced on this side. The ticket is sent on whether or not markCookOrder was
// called for it before, and a refusal can only show up as a Failure from the data source.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markReadyOrder(qint64 orderId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markReadyOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markReadyOrderItem(qint64 itemId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markReadyOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markReadyOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markReadyOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markReadyBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markReadyBistroGroup, bistroGroupId));
}

// Success means that the data source call returned a ticket; nothing in this class changes state
// when a ticket is marked done, so the returned ticket is the only trace of the change here.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markDoneOrder(qint64 orderId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markDoneOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markDoneOrderItem(qint64 itemId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markDoneOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markDoneOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markDoneOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markDoneBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markDoneBistroGroup, bistroGroupId));
}

// Hold follows the same path as the cook, ready and done marks, and has its own revert operations
// further down instead of being lifted by another mark.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markHoldOrder(qint64 orderId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markHoldOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markHoldOrderItem(qint64 itemId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markHoldOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markHoldOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markHoldOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markHoldBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markHoldBistroGroup, bistroGroupId));
}

// Writes no log line, unlike markVoidNoticeOrder and markVoidNoticeOrderItem, so it can return
// guarded's task directly without awaiting it.
QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markVoidNoticeOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markVoidNoticeOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::markVoidNoticeBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::markVoidNoticeBistroGroup, bistroGroupId));
}

// A revert is a data source operation of its own, not a replay of remembered state. Nothing is
// recorded when a ticket is marked, so a revert can be asked for at any time and whether it
// applies is not decided here.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkCookOrder(qint64 orderId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkCookOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkCookOrderItem(qint64 itemId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkCookOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkCookOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkCookOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkCookBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkCookBistroGroup, bistroGroupId));
}

// Each stage has a separate revert, so the caller has to pick the one that matches the stage to be
// undone; none is worked out from the ticket.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkReadyOrder(qint64 orderId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkReadyOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkReadyOrderItem(qint64 itemId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkReadyOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkReadyOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkReadyOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkReadyBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkReadyBistroGroup, bistroGroupId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkDoneOrder(qint64 orderId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkDoneOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkDoneOrderItem(qint64 itemId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkDoneOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkDoneOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkDoneOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkDoneBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkDoneBistroGroup, bistroGroupId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkHoldOrder(qint64 orderId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkHoldOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkHoldOrderItem(qint64 itemId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkHoldOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkHoldOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkHoldOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkHoldBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkHoldBistroGroup, bistroGroupId));
}

// This name says Noticed while the data source operation says Notice. The single-ticket,
// single-item and group reverts differ in this way, whereas the item list revert is spelled alike
// on both sides, so a search for one spelling misses some of them.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkVoidNoticedOrder(qint64 orderId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkVoidNoticeOrder, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::revertMarkVoidNoticedOrderItem(qint64 itemId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkVoidNoticeOrderItem, itemId));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkVoidNoticeOrderItems(QList<qint64> itemIds) {
    return guarded<QString>(
        preferences(), FailureMapping::standard,
        bindCall(m_remote, &OrderRemoteDataSource::revertMarkVoidNoticeOrderItems, std::move(itemIds)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::revertMarkVoidNoticedBistroGroup(qint64 bistroGroupId) {
    return guarded<QString>(preferences(), FailureMapping::standard,
                            bindCall(m_remote, &OrderRemoteDataSource::revertMarkVoidNoticeBistroGroup, bistroGroupId));
}

// The void notices of a ticket and of one item leave a trace of the ticket they changed.

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markVoidNoticeOrder(qint64 orderId) {
    // Goes through guarded like the other stage actions, but awaits the task here so that the
    // finished ticket can be logged. That makes this method a coroutine of its own.
    auto task = guarded<QString>(preferences(), FailureMapping::standard,
                                 bindCall(m_remote, &OrderRemoteDataSource::markVoidNoticeOrder, orderId));
    auto result = co_await task;
    // guarded has already turned exceptions into a Failure, so a test of the result is enough.
    // Dereferencing it is valid only on success, and a failed call leaves no log line. Without
    // noquote, Qt would put the text in quotation marks.
    if (result)
        qCInfo(lcOrderRepository).noquote() << QStringLiteral("this notice order ") + textForm(*result);
    co_return result;
}

// Logs the whole ticket that came back and not the item, since the item id appears nowhere in
// textForm; only the wording of the prefix tells this line from the one for a ticket.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markVoidNoticeOrderItem(qint64 itemId) {
    auto task = guarded<QString>(preferences(), FailureMapping::standard,
                                 bindCall(m_remote, &OrderRemoteDataSource::markVoidNoticeOrderItem, itemId));
    auto result = co_await task;
    if (result)
        qCInfo(lcOrderRepository).noquote() << QStringLiteral("this notice order item ") + textForm(*result);
    co_return result;
}

// --- Pick-up stages ---------------------------------------------------------------------

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markPickUpStage(TicketCall call) {
    // The one place that fixes the token form and failure mapping for the pick-up stages, so the
    // three methods below cannot drift apart. They use the apiMessage mapping where the other
    // stage actions use the standard one. The call has to accept a QString token.
    return guarded<QString>(preferences(), FailureMapping::apiMessage, std::move(call));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markPickUpPreparing(qint64 orderId) {
    // The closure from bindCall is converted to TicketCall here, which gives the three pick-up
    // operations one common parameter type and lets markPickUpStage be an ordinary method instead
    // of a template.
    return markPickUpStage(bindCall(m_remote, &OrderRemoteDataSource::markPickUpPreparing, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markPickUpReady(qint64 orderId) {
    return markPickUpStage(bindCall(m_remote, &OrderRemoteDataSource::markPickUpReady, orderId));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::markPickUpClosed(qint64 orderId) {
    return markPickUpStage(bindCall(m_remote, &OrderRemoteDataSource::markPickUpClosed, orderId));
}

// --- Tables -----------------------------------------------------------------------------

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::orderChangeTable(OrderEntity order, std::optional<qint64> fkTable,
                                                                       std::optional<qint64> fkArea) {
    // Only the id is taken from the ticket; its other members are not sent. A ticket without an id
    // goes out as 0, so the call is still made. Table and area are passed as given, including
    // none.
    return guarded<QString>(
        preferences(), FailureMapping::standard,
        bindCall(m_remote, &OrderRemoteDataSource::orderChangeTable, order->id.value_or(0), fkTable, fkArea));
}

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::orderChangeTableStick(OrderEntity order,
                                                                            std::optional<qint64> fkArea,
                                                                            std::optional<QString> tableName) {
    // Names the table by text instead of by id, and maps failures with apiMessage where
    // orderChangeTable uses the standard mapping. Here too a missing ticket id is sent as 0.
    return guarded<QString>(preferences(), FailureMapping::apiMessage,
                            bindCall(m_remote, &OrderRemoteDataSource::orderChangeTableStick, order->id.value_or(0),
                                     fkArea, std::move(tableName)));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::bistroGroupChangeTable(qint64 bistroGroupId,
                                                                                    std::optional<qint64> fkTable,
                                                                                    std::optional<qint64> fkArea) {
    // The group id is a plain number, so there is no missing case to replace by 0. As in the other
    // group operations, the result is a list of tickets.
    return guarded<QString>(
        preferences(), FailureMapping::standard,
        bindCall(m_remote, &OrderRemoteDataSource::bistroGroupChangeTable, bistroGroupId, fkTable, fkArea));
}

QCoro::Task<Result<QList<OrderEntity>>> OrderRepositoryImpl::bistroGroupChangeTableStick(
    qint64 bistroGroupId, std::optional<qint64> fkArea, std::optional<QString> tableName) {
    // The group form of orderChangeTableStick, with the same apiMessage mapping; a change of
    // mapping in one should be weighed for the other.
    return guarded<QString>(preferences(), FailureMapping::apiMessage,
                            bindCall(m_remote, &OrderRemoteDataSource::bistroGroupChangeTableStick, bistroGroupId,
                                     fkArea, std::move(tableName)));
}

// --- Notes ------------------------------------------------------------------------------
// The history moves only after the server has taken the call: a failed edit remembers
// nothing (an earlier remembered note stays), a failed undo forgets nothing.

QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::orderEditText(OrderEntity order, QString text) {
    // guarded is not used because the history has to be updated between the server's answer and
    // the return. Its pattern is repeated: a failure filled only by the catch, and a success that
    // returns from inside the try.
    std::optional<Failure> failure;
    try {
        const QString token = storedToken(*preferences()).value_or(QString());
        // This is the note as the caller's copy of the ticket has it, and it is what a later undo
        // will send back. If that copy was out of date, the undo restores the out-of-date text.
        const std::optional<QString> oldNote = order->note;
        const std::optional<qint64> orderId = order->id;
        // Awaited before the history is touched: a throw here skips remember, which is what keeps
        // an earlier remembered note in place. Editing "A" to "B" sends "B" and, once that has
        // succeeded, remembers "A".
        auto updated = co_await m_remote->orderEditText(orderId.value_or(0), std::move(text), token);
        co_await OrderNoteHistory::remember(OrderNoteHistory::orderKey(orderId), oldNote);
        co_return Result<OrderEntity>(toEntity(std::move(updated)));
    } catch (...) {
        failure = failureOfCurrentException(FailureMapping::standard);
    }
    co_return std::unexpected(*failure);
}

// The same steps as orderEditText, but the old note is the item's and is filed under an item key,
// so item and ticket notes are undone separately. The server's answer is still the whole ticket.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::orderItemEditText(OrderItemEntity item, QString text) {
    std::optional<Failure> failure;
    try {
        const QString token = storedToken(*preferences()).value_or(QString());
        const std::optional<QString> oldNote = item.note;
        const std::optional<qint64> itemId = item.id;
        // An item without an id is sent as 0, while the history key is built from the optional id
        // itself.
        auto updated = co_await m_remote->orderItemEditText(itemId.value_or(0), std::move(text), token);
        co_await OrderNoteHistory::remember(OrderNoteHistory::itemKey(itemId), oldNote);
        co_return Result<OrderEntity>(toEntity(std::move(updated)));
    } catch (...) {
        failure = failureOfCurrentException(FailureMapping::standard);
    }
    co_return std::unexpected(*failure);
}

// Has three outcomes: the ticket as given when there is nothing to undo, which counts as success
// and makes no server call; the updated ticket when the old note was restored; or a Failure.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::orderUndoText(OrderEntity order) {
    std::optional<Failure> failure;
    try {
        const QString token = storedToken(*preferences()).value_or(QString());
        // A ticket without an id has no history of its own to read.
        if (!order->id)
            co_return Result<OrderEntity>(std::as_const(order));
        const QString key = OrderNoteHistory::orderKey(order->id);
        // Whether anything was remembered is told by found and not by the note, so an old note
        // that was empty or missing can still be restored.
        const OrderNoteRecall previous = co_await OrderNoteHistory::recall(key);
        if (!previous.found)
            co_return Result<OrderEntity>(std::as_const(order));
        // Calls the data source directly and not this class's orderEditText, which would remember
        // the note being undone. After an edit from "A" to "B", this sends "A" and then forgets
        // the key. m_remote is read after a suspension, so the repository must still exist when
        // recall finishes.
        auto updated = co_await m_remote->orderEditText(*order->id, previous.note, token);
        co_await OrderNoteHistory::forget(key);
        co_return Result<OrderEntity>(toEntity(std::move(updated)));
    } catch (...) {
        failure = failureOfCurrentException(FailureMapping::standard);
    }
    co_return std::unexpected(*failure);
}

// The item supplies the history key and the id to edit; the ticket is needed only to have
// something to return when no note was remembered.
QCoro::Task<Result<OrderEntity>> OrderRepositoryImpl::orderItemUndoText(OrderEntity order, OrderItemEntity item) {
    std::optional<Failure> failure;
    try {
        const QString token = storedToken(*preferences()).value_or(QString());
        const QString key = OrderNoteHistory::itemKey(item.id);
        const OrderNoteRecall previous = co_await OrderNoteHistory::recall(key);
        if (!previous.found)
            co_return Result<OrderEntity>(std::as_const(order));
        // The remembered note goes out as an ordinary item edit. The entry is forgotten only after
        // this has succeeded, so a failed undo can be tried again with the same note.
        auto updated = co_await m_remote->orderItemEditText(item.id.value_or(0), previous.note, token);
        co_await OrderNoteHistory::forget(key);
        co_return Result<OrderEntity>(toEntity(std::move(updated)));
    } catch (...) {
        failure = failureOfCurrentException(FailureMapping::standard);
    }
    co_return std::unexpected(*failure);
}

}  // namespace kds
