#pragma once

// The ticket side of the back office, over a TicketStore:
//
// GET "ticket/by-order", "ticket/hold", "ticket/history": the current, held and recent
// tickets; GET "table/get-list-available": the tables no open ticket sits at. Each answers
// the success envelope with the ticket (or table) map, keyed by id with its "ordinal" list,
// as "result".
//
// PUT, each answering the success envelope with "result" {"Ticket_": map of the changed
// tickets}:
// - "ticket/<stage>" {"ticket_id_": [ids]}, "ticket-item/<stage>" {"ticket_item_id_": [ids]},
//   "bistro-group/<stage>" {"bistro_group_id_": [ids]}, where <stage> is one of
//   mark-as-cooking, mark-as-ready, mark-as-done, mark-as-hold, mark-void-notice,
//   revert-cooking, revert-ready, revert-done, revert-hold, revert-void-notice;
// - "ticket/edit-text" {"ticket_id", "text"}, "ticket-item/edit-text" {"ticket_item_id", "text"};
// - "ticket/edit-table" {"ticket_id", "fk_table", "fk_area"},
//   "bistro-group/edit-table" {"bistro_group_id", "fk_table", "fk_area"};
// - "ticket/edit-table-stick" {"ticket_id", "fk_area", "table_name"},
//   "bistro-group/edit-table-stick" {"bistro_group_id", "fk_area", "table_name"};
// - "ticket/mark-preparing-at", "ticket/mark-ready-at", "ticket/mark-closed-at" {"ticket_id_": [ids]}.
// Every key listed must be there (nullable ones as null); ids are JSON integers and the id
// lists hold at least one. After a change the changed tickets also go out as the
// kitchen-data event on the channels of the branch's displays (TicketFeed).
//
// Refusals, all in the error envelope: 401 without a bearer access token the AuthStore
// accepts; 400 for a body that is not a JSON object or lacks a key or has one of the wrong
// kind (the message names the key); 404 for an id the store does not have (nothing is
// changed); 422 for a value the action cannot take (a table outside the given area, a
// table stick given as a table, a stick name without "TABLE STICK ").

#include <QList>
#include <QString>
#include <QStringList>

namespace kds::backoffice {

class AuthStore;
class PusherSocketServer;
class RouteTable;
class TicketStore;

// Where changed tickets go: the kitchen-data event on every "private-kitchen-display.<branch
// id>.<device id>" channel of the branch that a display is subscribed to (a subscription
// to a private channel is authorised, so only signed-in displays are on one).
class TicketFeed {
public:
    TicketFeed(const TicketStore& store, PusherSocketServer& socket);

    [[nodiscard]] QStringList channels() const;
    // Pushes these tickets to every known display; returns how many connections got them.
    int publish(const QList<qint64>& ticketIds) const;

private:
    const TicketStore& m_store;
    PusherSocketServer& m_socket;
};

void addTicketRoutes(RouteTable& routes, const AuthStore& auth, TicketStore& store, TicketFeed& feed);

// The paths of the PUT actions, in the order listed above.
[[nodiscard]] QStringList ticketActionPaths();

}  // namespace kds::backoffice
