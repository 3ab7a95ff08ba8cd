#pragma once

// A ticket as the fields the server and the board must agree on, and the fields two tickets
// disagree on.
//
// Compared: every field an action writes or a prediction must keep: statuses, the stage and
// pick-up stamps (as instants), notes, tables and sticks, bistro group statuses, and the
// lines' void flags and preparing times, down through set-menu course lines. Not compared,
// as the wire cannot carry them into a ticket: the ticket's update time (the server's
// bookkeeping), the bistro group's done time (never read from the server), the id of a
// table or stick (the server's own), and the difference between an absent note or area name
// and an empty one (the board makes one where the server's reading makes the other; neither
// shows).

#include "core/enums/enums.h"
#include "features/orders/domain/entities/order_entity.h"

#include <map>
#include <string>

namespace kds::test {

using Fields = std::map<std::string, std::string>;

inline std::string timeText(const std::optional<DateTime>& time) {
    return time ? std::to_string(time->msSinceEpoch()) : "-";
}

inline std::string text(const std::optional<QString>& value) {
    return value ? value->toStdString() : "-";
}

inline void addLine(Fields& fields, const std::string& at, const OrderItemEntity& line) {
    fields[at + ".id"] = std::to_string(line.id.value_or(-1));
    fields[at + ".status"] = enumName(line.status).toStdString();
    fields[at + ".cookingAt"] = timeText(line.cookingAt);
    fields[at + ".readyAt"] = timeText(line.readyAt);
    fields[at + ".holdAt"] = timeText(line.holdAt);
    fields[at + ".doneAt"] = timeText(line.doneAt);
    fields[at + ".voidNoticedAt"] = timeText(line.voidNoticedAt);
    fields[at + ".preparing"] = timeText(line.preparing);
    fields[at + ".note"] = line.note.value_or(QString()).toStdString();
    fields[at + ".isVoid"] = line.isVoid ? "yes" : "no";
    fields[at + ".isOrderVoided"] = line.isOrderVoided ? "yes" : "no";
    if (line.package) {
        for (qsizetype c = 0; c < line.package->courses.size(); ++c) {
            const auto& lines = line.package->courses[c].items;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                addLine(fields, at + ".course" + std::to_string(c) + "[" + std::to_string(i) + "]", lines[i]);
            }
        }
    }
}

inline Fields fieldsOf(const OrderEntity& ticket) {
    Fields fields;
    fields["status"] = enumName(ticket->status.value_or(OrderStatus::process)).toStdString();
    fields["cooking"] = timeText(ticket->cooking);
    fields["ready"] = timeText(ticket->ready);
    fields["hold"] = timeText(ticket->hold);
    fields["done"] = timeText(ticket->done);
    fields["voidNoticed"] = timeText(ticket->voidNoticed);
    fields["preparing"] = timeText(ticket->preparing);
    fields["pickUpPreparingAt"] = timeText(ticket->pickUpPreparingAt);
    fields["pickUpReadyAt"] = timeText(ticket->pickUpReadyAt);
    fields["pickUpClosedAt"] = timeText(ticket->pickUpClosedAt);
    fields["note"] = ticket->note.value_or(QString()).toStdString();
    fields["dailyNumber"] = ticket->dailyNumber.toStdString();
    fields["fkTable"] = ticket->fkTable ? std::to_string(*ticket->fkTable) : "-";
    fields["table.name"] = ticket->table ? ticket->table->name.toStdString() : "-";
    fields["table.areaId"] = ticket->table ? text(ticket->table->areaId) : "-";
    fields["table.areaName"] = ticket->table ? ticket->table->areaName.value_or(QString()).toStdString() : "-";
    fields["ticketTables"] = ticket.getTicketTableNamesLabel().toStdString();
    fields["fkBistroGroup"] = ticket->fkBistroGroup ? std::to_string(*ticket->fkBistroGroup) : "-";
    fields["bistroGroup.id"] = ticket->bistroGroup ? std::to_string(ticket->bistroGroup->id.value_or(-1)) : "-";
    fields["bistroGroup.code"] = ticket->bistroGroup ? ticket->bistroGroup->code.toStdString() : "-";
    fields["bistroGroup.status"] =
        ticket->bistroGroup && ticket->bistroGroup->status ? enumName(*ticket->bistroGroup->status).toStdString() : "-";
    fields["items"] = std::to_string(ticket->orderItems.size());
    for (qsizetype i = 0; i < ticket->orderItems.size(); ++i) {
        addLine(fields, "items[" + std::to_string(i) + "]", ticket->orderItems[i]);
    }
    return fields;
}

// "field: predicted X, server Y" (or the names given) for every field the two disagree on.
inline std::string fieldDifferences(const Fields& ours, const Fields& theirs, const std::string& ourName = "predicted",
                                    const std::string& theirName = "server") {
    std::string found;
    for (const auto& [field, value] : ours) {
        const auto other = theirs.find(field);
        const std::string theirValue = other == theirs.end() ? "<missing>" : other->second;
        if (theirValue != value) {
            found += "\n  " + field + ": " + ourName + " " + value + ", " + theirName + " " + theirValue;
        }
    }
    for (const auto& [field, value] : theirs) {
        if (!ours.contains(field)) {
            found += "\n  " + field + ": " + ourName + " <missing>, " + theirName + " " + value;
        }
    }
    return found;
}

inline std::string differences(const OrderEntity& predicted, const OrderEntity& server) {
    return fieldDifferences(fieldsOf(predicted), fieldsOf(server));
}

}  // namespace kds::test
