/*
 * Turns a ticket action and its arguments into a PUT request with a JSON body. A constant table
 * holds one row per action; orderActionRequest finds the row by the action's numeric value, takes
 * method and path from it and has orderActionBody pick the builder for the row's body form. The
 * OrderActionArguments factories fill the fields the builders read, so the factory a caller uses
 * has to suit the action's form. The form builders in OrderActionBodies supply the key names, and
 * the helpers in the unnamed namespace write the objects. Nothing here sends a request or keeps
 * state between calls.
 */
#include "features/orders/data/datasources/order_action_table.h"

#include "core/json/json.h"

#include <utility>

namespace kds {

namespace {

using A = OrderActionOperation;
using B = OrderActionBody;
using R = OrderActionReading;
using E = OrderActionErrors;
using L = OrderActionLog;

// The table keeps string views, not copies, so names, paths and messages have to refer to text
// that lives as long as the program, as string literals do.
constexpr std::string_view kNoOrder = "No returned order";
constexpr std::string_view kNoOrders = "No returned orders";

// Fills in PUT for every row and lets a row leave out the error and log policies when it wants the
// standard errors and no log. The message is passed on its own rather than derived from the
// reading, because ticketList rows exist with either wording. Being constexpr, it lets the table
// be built and checked at compile time.
constexpr OrderActionEntry row(A action, std::string_view name, std::string_view path, B body, R reading,
                               std::string_view message, E errors = E::standard, L log = L::none) {
    return OrderActionEntry{action, name, APIMethodType::put, path, body, reading, message, errors, log};
}

// Stage actions come in fours: on a ticket, on one item, on several items (the same path as
// one item), on a bistro group.
constexpr std::array<OrderActionEntry, kOrderActionCount> kTable{{
    row(A::markCookOrder, "markCookOrder", "ticket/mark-as-cooking", B::ticketIdList, R::oneTicket, kNoOrder,
        E::standard, L::errorText),
    row(A::markCookOrderItem, "markCookOrderItem", "ticket-item/mark-as-cooking", B::itemIdList, R::oneTicket,
        kNoOrder),
    row(A::markCookOrderItems, "markCookOrderItems", "ticket-item/mark-as-cooking", B::itemIdList, R::ticketList,
        kNoOrders),
    row(A::markCookBistroGroup, "markCookBistroGroup", "bistro-group/mark-as-cooking", B::bistroGroupIdList,
        R::ticketList, kNoOrders),

    row(A::markReadyOrder, "markReadyOrder", "ticket/mark-as-ready", B::ticketIdList, R::oneTicket, kNoOrder,
        E::standard, L::errorText),
    row(A::markReadyOrderItem, "markReadyOrderItem", "ticket-item/mark-as-ready", B::itemIdList, R::oneTicket,
        kNoOrder),
    row(A::markReadyOrderItems, "markReadyOrderItems", "ticket-item/mark-as-ready", B::itemIdList, R::ticketList,
        kNoOrders),
    row(A::markReadyBistroGroup, "markReadyBistroGroup", "bistro-group/mark-as-ready", B::bistroGroupIdList,
        R::ticketList, kNoOrders),

    row(A::markDoneOrder, "markDoneOrder", "ticket/mark-as-done", B::ticketIdList, R::oneTicket, kNoOrder, E::standard,
        L::errorText),
    row(A::markDoneOrderItem, "markDoneOrderItem", "ticket-item/mark-as-done", B::itemIdList, R::oneTicket, kNoOrder),
    row(A::markDoneOrderItems, "markDoneOrderItems", "ticket-item/mark-as-done", B::itemIdList, R::ticketList,
        kNoOrders),
    row(A::markDoneBistroGroup, "markDoneBistroGroup", "bistro-group/mark-as-done", B::bistroGroupIdList, R::ticketList,
        kNoOrders),

    row(A::markHoldOrder, "markHoldOrder", "ticket/mark-as-hold", B::ticketIdList, R::oneTicket, kNoOrder, E::standard,
        L::errorText),
    row(A::markHoldOrderItem, "markHoldOrderItem", "ticket-item/mark-as-hold", B::itemIdList, R::oneTicket, kNoOrder),
    row(A::markHoldOrderItems, "markHoldOrderItems", "ticket-item/mark-as-hold", B::itemIdList, R::ticketList,
        kNoOrders),
    row(A::markHoldBistroGroup, "markHoldBistroGroup", "bistro-group/mark-as-hold", B::bistroGroupIdList, R::ticketList,
        kNoOrder),

    row(A::markVoidNoticeOrder, "markVoidNoticeOrder", "ticket/mark-void-notice", B::ticketIdList, R::oneTicket,
        kNoOrder),
    row(A::markVoidNoticeOrderItem, "markVoidNoticeOrderItem", "ticket-item/mark-void-notice", B::itemIdList,
        R::oneTicket, kNoOrder, E::standard, L::voidNoticeItem),
    row(A::markVoidNoticeOrderItems, "markVoidNoticeOrderItems", "ticket-item/mark-void-notice", B::itemIdList,
        R::ticketList, kNoOrders),
    row(A::markVoidNoticeBistroGroup, "markVoidNoticeBistroGroup", "bistro-group/mark-void-notice",
        B::bistroGroupIdList, R::ticketList, kNoOrder),

    row(A::revertMarkCookOrder, "revertMarkCookOrder", "ticket/revert-cooking", B::ticketIdList, R::oneTicket, kNoOrder,
        E::standard, L::errorText),
    row(A::revertMarkCookOrderItem, "revertMarkCookOrderItem", "ticket-item/revert-cooking", B::itemIdList,
        R::oneTicket, kNoOrder),
    row(A::revertMarkCookOrderItems, "revertMarkCookOrderItems", "ticket-item/revert-cooking", B::itemIdList,
        R::ticketList, kNoOrders),
    row(A::revertMarkCookBistroGroup, "revertMarkCookBistroGroup", "bistro-group/revert-cooking", B::bistroGroupIdList,
        R::ticketList, kNoOrder, E::standard, L::errorText),

    row(A::revertMarkReadyOrder, "revertMarkReadyOrder", "ticket/revert-ready", B::ticketIdList, R::oneTicket, kNoOrder,
        E::standard, L::errorText),
    row(A::revertMarkReadyOrderItem, "revertMarkReadyOrderItem", "ticket-item/revert-ready", B::itemIdList,
        R::oneTicket, kNoOrder),
    row(A::revertMarkReadyOrderItems, "revertMarkReadyOrderItems", "ticket-item/revert-ready", B::itemIdList,
        R::ticketList, kNoOrders),
    row(A::revertMarkReadyBistroGroup, "revertMarkReadyBistroGroup", "bistro-group/revert-ready", B::bistroGroupIdList,
        R::ticketList, kNoOrder, E::standard, L::errorText),

    row(A::revertMarkDoneOrder, "revertMarkDoneOrder", "ticket/revert-done", B::ticketIdList, R::oneTicket, kNoOrder),
    row(A::revertMarkDoneOrderItem, "revertMarkDoneOrderItem", "ticket-item/revert-done", B::itemIdList, R::oneTicket,
        kNoOrder),
    row(A::revertMarkDoneOrderItems, "revertMarkDoneOrderItems", "ticket-item/revert-done", B::itemIdList,
        R::ticketList, kNoOrders),
    row(A::revertMarkDoneBistroGroup, "revertMarkDoneBistroGroup", "bistro-group/revert-done", B::bistroGroupIdList,
        R::ticketList, kNoOrders, E::standard, L::errorText),

    row(A::revertMarkHoldOrder, "revertMarkHoldOrder", "ticket/revert-hold", B::ticketIdList, R::oneTicket, kNoOrder,
        E::standard, L::errorText),
    row(A::revertMarkHoldOrderItem, "revertMarkHoldOrderItem", "ticket-item/revert-hold", B::itemIdList, R::oneTicket,
        kNoOrder),
    row(A::revertMarkHoldOrderItems, "revertMarkHoldOrderItems", "ticket-item/revert-hold", B::itemIdList,
        R::ticketList, kNoOrders),
    row(A::revertMarkHoldBistroGroup, "revertMarkHoldBistroGroup", "bistro-group/revert-hold", B::bistroGroupIdList,
        R::ticketList, kNoOrders, E::standard, L::errorText),

    row(A::revertMarkVoidNoticeOrder, "revertMarkVoidNoticeOrder", "ticket/revert-void-notice", B::ticketIdList,
        R::oneTicket, kNoOrder),
    row(A::revertMarkVoidNoticeOrderItem, "revertMarkVoidNoticeOrderItem", "ticket-item/revert-void-notice",
        B::itemIdList, R::oneTicket, kNoOrder),
    row(A::revertMarkVoidNoticeOrderItems, "revertMarkVoidNoticeOrderItems", "ticket-item/revert-void-notice",
        B::itemIdList, R::ticketList, kNoOrders),
    row(A::revertMarkVoidNoticeBistroGroup, "revertMarkVoidNoticeBistroGroup", "bistro-group/revert-void-notice",
        B::bistroGroupIdList, R::ticketList, kNoOrders, E::standard, L::errorText),

    row(A::orderEditText, "orderEditText", "ticket/edit-text", B::ticketNote, R::oneTicket, kNoOrder),
    row(A::orderItemEditText, "orderItemEditText", "ticket-item/edit-text", B::itemNote, R::oneTicket, kNoOrder),
    row(A::orderChangeTable, "orderChangeTable", "ticket/edit-table", B::ticketTable, R::oneTicket, kNoOrder),
    row(A::bistroGroupChangeTable, "bistroGroupChangeTable", "bistro-group/edit-table", B::bistroGroupTable,
        R::ticketList, kNoOrders),
    row(A::orderChangeTableStick, "orderChangeTableStick", "ticket/edit-table-stick", B::ticketTableStick, R::oneTicket,
        kNoOrder, E::tableStick),
    row(A::bistroGroupChangeTableStick, "bistroGroupChangeTableStick", "bistro-group/edit-table-stick",
        B::bistroGroupTableStick, R::ticketList, kNoOrders, E::tableStick),
    row(A::markPickUpPreparing, "markPickUpPreparing", "ticket/mark-preparing-at", B::ticketIdList, R::oneTicket,
        kNoOrder, E::pickUp),
    row(A::markPickUpReady, "markPickUpReady", "ticket/mark-ready-at", B::ticketIdList, R::oneTicket, kNoOrder,
        E::pickUp),
    row(A::markPickUpClosed, "markPickUpClosed", "ticket/mark-closed-at", B::ticketIdList, R::oneTicket, kNoOrder,
        E::pickUp),
}};

// orderActionEntry indexes the table by the enumeration's value.
constexpr bool tableFollowsEnumeration() {
    // Compares each row's position with its action's numeric value: markCookOrderItems has the
    // value 2, so it must be the third row. Swapping two rows breaks the match at both positions.
    // A missing row is caught too, since the array fills its tail with zeroed entries whose action
    // reads as markCookOrder, value 0, at a later index.
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].action) != i) {
            return false;
        }
    }
    return true;
}
// Without this guarantee orderActionEntry would return another action's path and body form, so a
// wrong order stops the build instead.
static_assert(tableFollowsEnumeration(), "the action table must list the actions in enumeration order");
// Ties the hand-written count to the enumeration: markPickUpClosed is 48, and 48 + 1 = 49. The
// enumerator named here has to be the last one. Inserting an action before it moves it to 49 and
// fails the build until the count and the table grow as well.
static_assert(static_cast<int>(OrderActionOperation::markPickUpClosed) + 1 == kOrderActionCount);

// A string_view need not end in a null character, so the length is passed along. The result is a
// copy that owns its characters. Latin-1 is enough because the paths in the table are plain ASCII.
QString latin1Path(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Writes the key and its array into an object the caller has already opened and will close. Order
// and duplicates are kept as given, and an empty list still writes the key, with an empty array.
void writeIdList(JsonWriter& writer, const char* key, const QList<qint64>& ids) {
    writer.key(key);
    writer.startArray();
    for (const qint64 id : ids) {
        writer.value(id);
    }
    writer.endArray();
}

// The body is an object with this one key: the key "ticket_item_id_" with ids 7 and 9 gives
// {"ticket_item_id_":[7,9]}.
QByteArray idList(const char* key, const QList<qint64>& ids) {
    JsonWriter writer;
    writer.startObject();
    writeIdList(writer, key, ids);
    writer.endObject();
    return writer.toByteArray();
}

// Shared by ticket and item notes, which differ only in the id key. The text is handed on
// untrimmed, so an empty note stays distinct from an absent one: no text for ticket 42 gives
// {"ticket_id":42,"text":null}.
QByteArray note(const char* idKey, qint64 id, const std::optional<QString>& text) {
    JsonWriter writer;
    writer.startObject();
    // The order of the field calls is the order of the keys in the body, here and in the two
    // helpers below, so moving a call changes the bytes sent.
    writer.field(idKey, id);
    writer.field("text", text);
    writer.endObject();
    return writer.toByteArray();
}

// Table and area are independent, and either may be absent: ticket 42 with table 5 and no area
// gives {"ticket_id":42,"fk_table":5,"fk_area":null}.
QByteArray table(const char* idKey, qint64 id, std::optional<qint64> tableId, std::optional<qint64> areaId) {
    JsonWriter writer;
    writer.startObject();
    writer.field(idKey, id);
    writer.field("fk_table", tableId);
    writer.field("fk_area", areaId);
    writer.endObject();
    return writer.toByteArray();
}

// Unlike the table form, this body names the table by text and has no "fk_table" key at all.
QByteArray tableStick(const char* idKey, qint64 id, std::optional<qint64> areaId,
                      const std::optional<QString>& stickText) {
    JsonWriter writer;
    writer.startObject();
    writer.field(idKey, id);
    writer.field("fk_area", areaId);
    // The prefix and the blank test are applied here, so callers pass the raw stick text. Passing
    // text that already went through stickTableName would put the prefix in twice.
    writer.field("table_name", OrderActionBodies::stickTableName(stickText));
    writer.endObject();
    return writer.toByteArray();
}

}  // namespace

// The reference is to constant static data, so callers may keep it, or pointers to its rows, for
// as long as the program runs.
const std::array<OrderActionEntry, kOrderActionCount>& orderActionTable() {
    return kTable;
}

const OrderActionEntry& orderActionEntry(OrderActionOperation action) {
    // The value is used directly as the index, with no search and no range check. The action must
    // therefore be a declared enumerator, 0 to 48; a number cast to the enumeration has to be
    // checked before it gets here.
    return kTable[static_cast<std::size_t>(action)];
}

std::optional<OrderActionOperation> orderActionNamed(std::string_view name) {
    // A linear scan over the 49 rows that compares whole names and respects case, so
    // "markDoneOrder" does not match the "markDoneOrderItem" row. An empty name matches no row and
    // gives none.
    for (const OrderActionEntry& entry : kTable) {
        if (entry.name == name) {
            return entry.action;
        }
    }
    return std::nullopt;
}

// Sets both id and ids, so one factory serves the ticket and bistro group forms, which read id,
// and the item list form, which reads ids.
OrderActionArguments OrderActionArguments::ofId(qint64 id) {
    OrderActionArguments arguments;
    arguments.id = id;
    // The item-id-list form of an action on one item carries the one id.
    arguments.ids = {id};
    return arguments;
}

// Leaves id at 0, so it suits only the item list form; any other form would write 0 as its id.
OrderActionArguments OrderActionArguments::ofIds(QList<qint64> ids) {
    OrderActionArguments arguments;
    arguments.ids = std::move(ids);
    return arguments;
}

// For the two note forms. The ids list stays empty, so these arguments would give an item list
// body with an empty array.
OrderActionArguments OrderActionArguments::ofText(qint64 id, std::optional<QString> text) {
    OrderActionArguments arguments;
    arguments.id = id;
    arguments.text = std::move(text);
    return arguments;
}

// For the ticket and bistro group table forms. An absent table or area is kept absent here and
// becomes null only when the body is written.
OrderActionArguments OrderActionArguments::ofTable(qint64 id, std::optional<qint64> tableId,
                                                   std::optional<qint64> areaId) {
    OrderActionArguments arguments;
    arguments.id = id;
    arguments.tableId = tableId;
    arguments.areaId = areaId;
    return arguments;
}

// The stick text travels in the same field as a note text, still without its prefix. tableId stays
// unset because the table-stick forms do not read it.
OrderActionArguments OrderActionArguments::ofTableStick(qint64 id, std::optional<qint64> areaId,
                                                        std::optional<QString> stickText) {
    OrderActionArguments arguments;
    arguments.id = id;
    arguments.areaId = areaId;
    arguments.text = std::move(stickText);
    return arguments;
}

QByteArray orderActionBody(OrderActionBody form, const OrderActionArguments& arguments) {
    // There is no default case, so a compiler with switch warnings on can point out a body form
    // added to the enumeration but not handled here.
    switch (form) {
    case OrderActionBody::ticketIdList:
        return OrderActionBodies::ticketIdList(arguments.id);
    case OrderActionBody::itemIdList:
        // The one form that reads ids; the others read id. Arguments made by ofIds belong here,
        // and those made by ofId work as well because they carry the id in both fields.
        return OrderActionBodies::itemIdList(arguments.ids);
    case OrderActionBody::bistroGroupIdList:
        return OrderActionBodies::bistroGroupIdList(arguments.id);
    case OrderActionBody::ticketNote:
        return OrderActionBodies::ticketNote(arguments.id, arguments.text);
    case OrderActionBody::itemNote:
        return OrderActionBodies::itemNote(arguments.id, arguments.text);
    case OrderActionBody::ticketTable:
        return OrderActionBodies::ticketTable(arguments.id, arguments.tableId, arguments.areaId);
    case OrderActionBody::bistroGroupTable:
        return OrderActionBodies::bistroGroupTable(arguments.id, arguments.tableId, arguments.areaId);
    case OrderActionBody::ticketTableStick:
        return OrderActionBodies::ticketTableStick(arguments.id, arguments.areaId, arguments.text);
    case OrderActionBody::bistroGroupTableStick:
        return OrderActionBodies::bistroGroupTableStick(arguments.id, arguments.areaId, arguments.text);
    }
    // Reached only for a value that is none of the enumerators. The result is an empty byte array,
    // not an empty JSON object.
    return {};
}

// Example: markDoneOrderItem with ofId(7) finds the row with path "ticket-item/mark-as-done" and
// form itemIdList, which gives a PUT with the body {"ticket_item_id_":[7]}. The request owns its
// path and body, so it can be queued after the arguments are gone.
OrderActionRequest orderActionRequest(OrderActionOperation action, const OrderActionArguments& arguments) {
    const OrderActionEntry& entry = orderActionEntry(action);
    return OrderActionRequest(entry.method, latin1Path(entry.path), orderActionBody(entry.body, arguments));
}

namespace OrderActionBodies {

QByteArray ticketIdList(qint64 ticketId) {
    // The braces make a one-element list, since this endpoint form takes an array even for a
    // single ticket. The list keys end in an underscore, while the single-id keys used by the note
    // and table forms do not.
    return idList("ticket_id_", {ticketId});
}

QByteArray itemIdList(const QList<qint64>& itemIds) {
    // One item and several items share this builder and differ only in the length of the list.
    return idList("ticket_item_id_", itemIds);
}

QByteArray bistroGroupIdList(qint64 bistroGroupId) {
    return idList("bistro_group_id_", {bistroGroupId});
}

QByteArray ticketNote(qint64 ticketId, const std::optional<QString>& text) {
    return note("ticket_id", ticketId, text);
}

QByteArray itemNote(qint64 itemId, const std::optional<QString>& text) {
    return note("ticket_item_id", itemId, text);
}

QByteArray ticketTable(qint64 ticketId, std::optional<qint64> tableId, std::optional<qint64> areaId) {
    // Ticket and bistro group variants go through the same helper, so a change to the field order
    // there affects both.
    return table("ticket_id", ticketId, tableId, areaId);
}

QByteArray bistroGroupTable(qint64 bistroGroupId, std::optional<qint64> tableId, std::optional<qint64> areaId) {
    return table("bistro_group_id", bistroGroupId, tableId, areaId);
}

QByteArray ticketTableStick(qint64 ticketId, std::optional<qint64> areaId, const std::optional<QString>& stickText) {
    return tableStick("ticket_id", ticketId, areaId, stickText);
}

QByteArray bistroGroupTableStick(qint64 bistroGroupId, std::optional<qint64> areaId,
                                 const std::optional<QString>& stickText) {
    return tableStick("bistro_group_id", bistroGroupId, areaId, stickText);
}

// Gives none for absent, empty or whitespace-only text, which tableStick then writes as null.
std::optional<QString> stickTableName(const std::optional<QString>& stickText) {
    // Only the blank test trims; the text itself goes out as typed.
    if (!stickText || stickText->trimmed().isEmpty()) {
        return std::nullopt;
    }
    // Spaces around the text survive: " 7" becomes "TABLE STICK  7", with two spaces before the
    // digit.
    return QStringLiteral("TABLE STICK ") + *stickText;
}

}  // namespace OrderActionBodies

}  // namespace kds
