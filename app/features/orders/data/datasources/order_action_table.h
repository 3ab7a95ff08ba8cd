#pragma once

// The ticket actions as data: for each, the request it sends (method, path, body form) and
// how its answer is read. The ticket data source sends them, and the board's offline
// actions queue the very same requests for the offline queue to send later, so both build
// paths and bodies here and nowhere else.
//
//     OrderActionArguments arguments = OrderActionArguments::ofId(ticketId);
//     const OrderActionRequest request = orderActionRequest(OrderActionOperation::markDoneOrder, arguments);
//     // request.method == APIMethodType::put, request.path == "ticket/mark-as-done",
//     // request.body == R"({"ticket_id_":[42]})"
//
// Bodies keep their keys in a fixed order, write every id as a JSON integer and send an
// absent value as null rather than leaving its key out.

#include "core/enums/enums.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace kds {

// Every ticket action, named as the data source's operation.
enum class OrderActionOperation {
    markCookOrder,
    markCookOrderItem,
    markCookOrderItems,
    markCookBistroGroup,
    markReadyOrder,
    markReadyOrderItem,
    markReadyOrderItems,
    markReadyBistroGroup,
    markDoneOrder,
    markDoneOrderItem,
    markDoneOrderItems,
    markDoneBistroGroup,
    markHoldOrder,
    markHoldOrderItem,
    markHoldOrderItems,
    markHoldBistroGroup,
    markVoidNoticeOrder,
    markVoidNoticeOrderItem,
    markVoidNoticeOrderItems,
    markVoidNoticeBistroGroup,
    revertMarkCookOrder,
    revertMarkCookOrderItem,
    revertMarkCookOrderItems,
    revertMarkCookBistroGroup,
    revertMarkReadyOrder,
    revertMarkReadyOrderItem,
    revertMarkReadyOrderItems,
    revertMarkReadyBistroGroup,
    revertMarkDoneOrder,
    revertMarkDoneOrderItem,
    revertMarkDoneOrderItems,
    revertMarkDoneBistroGroup,
    revertMarkHoldOrder,
    revertMarkHoldOrderItem,
    revertMarkHoldOrderItems,
    revertMarkHoldBistroGroup,
    revertMarkVoidNoticeOrder,
    revertMarkVoidNoticeOrderItem,
    revertMarkVoidNoticeOrderItems,
    revertMarkVoidNoticeBistroGroup,
    orderEditText,
    orderItemEditText,
    orderChangeTable,
    bistroGroupChangeTable,
    orderChangeTableStick,
    bistroGroupChangeTableStick,
    markPickUpPreparing,
    markPickUpReady,
    markPickUpClosed,
};

inline constexpr int kOrderActionCount = 49;

// The body forms; keys in the order listed.
enum class OrderActionBody {
    ticketIdList,           // "ticket_id_": [ticket id]
    itemIdList,             // "ticket_item_id_": [item ids...]
    bistroGroupIdList,      // "bistro_group_id_": [group id]
    ticketNote,             // "ticket_id", "text"
    itemNote,               // "ticket_item_id", "text"
    ticketTable,            // "ticket_id", "fk_table", "fk_area"
    bistroGroupTable,       // "bistro_group_id", "fk_table", "fk_area"
    ticketTableStick,       // "ticket_id", "fk_area", "table_name"
    bistroGroupTableStick,  // "bistro_group_id", "fk_area", "table_name"
};

// How the answer's "result" is read: the first changed ticket, or all of them.
enum class OrderActionReading { oneTicket, ticketList };

// Which errors reach the caller as what.
enum class OrderActionErrors {
    // The project's own exceptions as they are, everything else through UnknownException::from.
    standard,
    // Also an error envelope in a 2xx answer, and the message of a refused answer, as
    // APIMessageException.
    tableStick,
    // The message of a refused answer as APIMessageException.
    pickUp,
};

// What the action writes to the developer log when it fails.
enum class OrderActionLog { none, errorText, voidNoticeItem };

struct OrderActionEntry {
    OrderActionOperation action;
    std::string_view name;  // the data source's operation
    APIMethodType method;
    std::string_view path;
    OrderActionBody body;
    OrderActionReading reading;
    // The ServerException message when the answer holds no ticket.
    std::string_view noTicketMessage;
    OrderActionErrors errors;
    OrderActionLog log;
};

// Every action, in the order of OrderActionOperation.
[[nodiscard]] const std::array<OrderActionEntry, kOrderActionCount>& orderActionTable();
[[nodiscard]] const OrderActionEntry& orderActionEntry(OrderActionOperation action);
// The action of an operation name ("markDoneOrder"); none for another name.
[[nodiscard]] std::optional<OrderActionOperation> orderActionNamed(std::string_view name);

// The one endpoint every action cancels a call in flight of: the current-orders fetch.
inline constexpr std::string_view kOrderActionCancelledEndpoint = "ticket/by-order";

// What an action is given besides the token. Only the fields its body form reads matter.
struct OrderActionArguments {
    // The ticket, item or bistro group id (the forms that take one id).
    qint64 id = 0;
    // The item ids of the item-id-list form, in the order given (ofId sets the one id).
    QList<qint64> ids;
    // The note text, or the stick text of a table stick.
    std::optional<QString> text;
    std::optional<qint64> tableId;
    std::optional<qint64> areaId;

    [[nodiscard]] static OrderActionArguments ofId(qint64 id);
    [[nodiscard]] static OrderActionArguments ofIds(QList<qint64> ids);
    [[nodiscard]] static OrderActionArguments ofText(qint64 id, std::optional<QString> text);
    [[nodiscard]] static OrderActionArguments ofTable(qint64 id, std::optional<qint64> tableId,
                                                      std::optional<qint64> areaId);
    [[nodiscard]] static OrderActionArguments ofTableStick(qint64 id, std::optional<qint64> areaId,
                                                           std::optional<QString> stickText);

    bool operator==(const OrderActionArguments&) const = default;
};

// One request ready to send or to queue.
struct OrderActionRequest {
    OrderActionRequest(APIMethodType method, QString path, QByteArray body)
        : method(method), path(std::move(path)), body(std::move(body)) {}

    APIMethodType method;
    QString path;
    QByteArray body;  // the JSON body

    bool operator==(const OrderActionRequest&) const = default;
};

[[nodiscard]] OrderActionRequest orderActionRequest(OrderActionOperation action, const OrderActionArguments& arguments);
[[nodiscard]] QByteArray orderActionBody(OrderActionBody form, const OrderActionArguments& arguments);

// The body builders, one per form.
namespace OrderActionBodies {

[[nodiscard]] QByteArray ticketIdList(qint64 ticketId);
[[nodiscard]] QByteArray itemIdList(const QList<qint64>& itemIds);
[[nodiscard]] QByteArray bistroGroupIdList(qint64 bistroGroupId);
[[nodiscard]] QByteArray ticketNote(qint64 ticketId, const std::optional<QString>& text);
[[nodiscard]] QByteArray itemNote(qint64 itemId, const std::optional<QString>& text);
[[nodiscard]] QByteArray ticketTable(qint64 ticketId, std::optional<qint64> tableId, std::optional<qint64> areaId);
[[nodiscard]] QByteArray bistroGroupTable(qint64 bistroGroupId, std::optional<qint64> tableId,
                                          std::optional<qint64> areaId);
[[nodiscard]] QByteArray ticketTableStick(qint64 ticketId, std::optional<qint64> areaId,
                                          const std::optional<QString>& stickText);
[[nodiscard]] QByteArray bistroGroupTableStick(qint64 bistroGroupId, std::optional<qint64> areaId,
                                               const std::optional<QString>& stickText);

// "TABLE STICK " and the stick text as given; none when the text is none or blank.
[[nodiscard]] std::optional<QString> stickTableName(const std::optional<QString>& stickText);

}  // namespace OrderActionBodies

}  // namespace kds
