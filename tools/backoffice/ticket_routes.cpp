#include "ticket_routes.h"

#include "auth_store.h"
#include "pusher_socket_server.h"
#include "route_table.h"
#include "ticket_store.h"

#include "core/json/json.h"

#include <expected>
#include <functional>
#include <string_view>

namespace kds::backoffice {

namespace {

using Element = JsonValue;
template <typename T>
using BodyValue = std::expected<T, HttpAnswer>;

HttpAnswer badBody(const QString& message) {
    return HttpAnswer::error(400, message);
}

QString quoted(const char* key) {
    return u'"' + QString::fromLatin1(key) + u'"';
}

BodyValue<JsonDocument> parseObject(const QByteArray& body) {
    auto document = parseJson(QByteArrayView(body));
    if (!document || !document->root().is_object()) {
        return std::unexpected(badBody(QStringLiteral("The request body must be a JSON object")));
    }
    return std::move(*document);
}

BodyValue<Element> required(Element body, const char* key) {
    const auto value = body.get_object()->find(key);
    if (!value) {
        return std::unexpected(badBody(quoted(key) + QStringLiteral(" is required")));
    }
    return *value;
}

BodyValue<qint64> idOf(Element body, const char* key) {
    const auto value = required(body, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    const auto id = value->get_int64();
    if (!id) {
        return std::unexpected(badBody(quoted(key) + QStringLiteral(" must be an integer id")));
    }
    return *id;
}

BodyValue<std::optional<qint64>> nullableIdOf(Element body, const char* key) {
    const auto value = required(body, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (value->is_null()) {
        return std::optional<qint64>();
    }
    const auto id = value->get_int64();
    if (!id) {
        return std::unexpected(badBody(quoted(key) + QStringLiteral(" must be an integer id or null")));
    }
    return std::optional<qint64>(*id);
}

BodyValue<std::optional<QString>> nullableTextOf(Element body, const char* key) {
    const auto value = required(body, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (value->is_null()) {
        return std::optional<QString>();
    }
    auto text = asString(*value);
    if (!text) {
        return std::unexpected(badBody(quoted(key) + QStringLiteral(" must be a text or null")));
    }
    return text;
}

BodyValue<QList<qint64>> idListOf(Element body, const char* key) {
    const auto value = required(body, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    const auto list = value->get_array();
    if (!list) {
        return std::unexpected(badBody(quoted(key) + QStringLiteral(" must be a list of integer ids")));
    }
    QList<qint64> ids;
    for (const Element element : *list) {
        const auto id = element.get_int64();
        if (!id) {
            return std::unexpected(badBody(quoted(key) + QStringLiteral(" must be a list of integer ids")));
        }
        ids.append(*id);
    }
    if (ids.isEmpty()) {
        return std::unexpected(badBody(quoted(key) + QStringLiteral(" must hold at least one id")));
    }
    return ids;
}

BodyValue<QList<qint64>> outcome(const TicketOutcome& changed) {
    if (!changed) {
        return std::unexpected(HttpAnswer::error(changed.error().status, changed.error().message));
    }
    return *changed;
}

std::optional<HttpAnswer> refuseUnauthenticated(const RecordedRequest& request, const AuthStore& auth) {
    const auto token = bearerToken(request.header("authorization").value_or(QByteArray()));
    if (!token || !auth.acceptsAccessToken(*token)) {
        return HttpAnswer::error(401, QStringLiteral("Unauthenticated."));
    }
    return std::nullopt;
}

using Action = std::function<BodyValue<QList<qint64>>(TicketStore&, Element)>;

struct ActionRoute {
    QString path;
    Action action;
};

struct StageRoute {
    const char* segment;
    TicketStage stage;
    bool revert;
};

constexpr StageRoute kStages[] = {
    {"mark-as-cooking", TicketStage::cook, false},
    {"mark-as-ready", TicketStage::ready, false},
    {"mark-as-done", TicketStage::done, false},
    {"mark-as-hold", TicketStage::hold, false},
    {"mark-void-notice", TicketStage::voidNotice, false},
    {"revert-cooking", TicketStage::cook, true},
    {"revert-ready", TicketStage::ready, true},
    {"revert-done", TicketStage::done, true},
    {"revert-hold", TicketStage::hold, true},
    {"revert-void-notice", TicketStage::voidNotice, true},
};

using MarkMany = TicketOutcome (TicketStore::*)(const QList<qint64>&, TicketStage, bool);

struct StageTarget {
    const char* prefix;
    const char* key;
    MarkMany mark;
};

constexpr StageTarget kTargets[] = {
    {"ticket", "ticket_id_", &TicketStore::markTickets},
    {"ticket-item", "ticket_item_id_", &TicketStore::markItems},
    {"bistro-group", "bistro_group_id_", &TicketStore::markBistroGroups},
};

using TableChange = TicketOutcome (TicketStore::*)(qint64, std::optional<qint64>, std::optional<qint64>);
using StickChange = TicketOutcome (TicketStore::*)(qint64, std::optional<qint64>, const std::optional<QString>&);
using NoteChange = TicketOutcome (TicketStore::*)(qint64, const std::optional<QString>&);

Action noteAction(const char* idKey, NoteChange change) {
    return [idKey, change](TicketStore& store, Element body) -> BodyValue<QList<qint64>> {
        const auto id = idOf(body, idKey);
        if (!id) {
            return std::unexpected(id.error());
        }
        const auto text = nullableTextOf(body, "text");
        if (!text) {
            return std::unexpected(text.error());
        }
        return outcome((store.*change)(*id, *text));
    };
}

Action tableAction(const char* idKey, TableChange change) {
    return [idKey, change](TicketStore& store, Element body) -> BodyValue<QList<qint64>> {
        const auto id = idOf(body, idKey);
        if (!id) {
            return std::unexpected(id.error());
        }
        const auto table = nullableIdOf(body, "fk_table");
        if (!table) {
            return std::unexpected(table.error());
        }
        const auto area = nullableIdOf(body, "fk_area");
        if (!area) {
            return std::unexpected(area.error());
        }
        return outcome((store.*change)(*id, *table, *area));
    };
}

Action stickAction(const char* idKey, StickChange change) {
    return [idKey, change](TicketStore& store, Element body) -> BodyValue<QList<qint64>> {
        const auto id = idOf(body, idKey);
        if (!id) {
            return std::unexpected(id.error());
        }
        const auto area = nullableIdOf(body, "fk_area");
        if (!area) {
            return std::unexpected(area.error());
        }
        const auto name = nullableTextOf(body, "table_name");
        if (!name) {
            return std::unexpected(name.error());
        }
        return outcome((store.*change)(*id, *area, *name));
    };
}

Action pickUpAction(PickUpStage stage) {
    return [stage](TicketStore& store, Element body) -> BodyValue<QList<qint64>> {
        const auto ids = idListOf(body, "ticket_id_");
        if (!ids) {
            return std::unexpected(ids.error());
        }
        return outcome(store.markPickUp(*ids, stage));
    };
}

QList<ActionRoute> actionRoutes() {
    QList<ActionRoute> routes;
    for (const StageTarget& target : kTargets) {
        for (const StageRoute& stage : kStages) {
            routes.append(ActionRoute{QString::fromLatin1(target.prefix) + u'/' + QString::fromLatin1(stage.segment),
                                      [target, stage](TicketStore& store, Element body) -> BodyValue<QList<qint64>> {
                                          const auto ids = idListOf(body, target.key);
                                          if (!ids) {
                                              return std::unexpected(ids.error());
                                          }
                                          return outcome((store.*target.mark)(*ids, stage.stage, stage.revert));
                                      }});
        }
    }
    routes.append({QStringLiteral("ticket/edit-text"), noteAction("ticket_id", &TicketStore::editTicketNote)});
    routes.append({QStringLiteral("ticket-item/edit-text"), noteAction("ticket_item_id", &TicketStore::editItemNote)});
    routes.append({QStringLiteral("ticket/edit-table"), tableAction("ticket_id", &TicketStore::changeTicketTable)});
    routes.append({QStringLiteral("bistro-group/edit-table"),
                   tableAction("bistro_group_id", &TicketStore::changeBistroGroupTable)});
    routes.append(
        {QStringLiteral("ticket/edit-table-stick"), stickAction("ticket_id", &TicketStore::changeTicketStick)});
    routes.append({QStringLiteral("bistro-group/edit-table-stick"),
                   stickAction("bistro_group_id", &TicketStore::changeBistroGroupStick)});
    routes.append({QStringLiteral("ticket/mark-preparing-at"), pickUpAction(PickUpStage::preparing)});
    routes.append({QStringLiteral("ticket/mark-ready-at"), pickUpAction(PickUpStage::ready)});
    routes.append({QStringLiteral("ticket/mark-closed-at"), pickUpAction(PickUpStage::closed)});
    return routes;
}

HttpAnswer act(const RecordedRequest& request, const AuthStore& auth, TicketStore& store, TicketFeed& feed,
               const Action& action) {
    if (auto refusal = refuseUnauthenticated(request, auth)) {
        return *refusal;
    }
    const auto body = parseObject(request.body);
    if (!body) {
        return body.error();
    }
    const auto changed = action(store, body->root());
    if (!changed) {
        return changed.error();
    }
    feed.publish(*changed);
    return HttpAnswer::success(
        "{\"Ticket_\":" + store.ticketMapJson(*changed) + '}',
        changed->size() == 1 ? QStringLiteral("Ticket updated") : QStringLiteral("Tickets updated"));
}

}  // namespace

TicketFeed::TicketFeed(const TicketStore& store, PusherSocketServer& socket) : m_store(store), m_socket(socket) {}

QStringList TicketFeed::channels() const {
    const QString prefix = QStringLiteral("private-kitchen-display.%1.").arg(m_store.branch().id);
    QStringList channels = m_socket.subscribedChannels();
    channels.removeIf([&](const QString& channel) { return !channel.startsWith(prefix); });
    return channels;
}

int TicketFeed::publish(const QList<qint64>& ticketIds) const {
    if (ticketIds.isEmpty()) {
        return 0;
    }
    const QByteArray tickets = m_store.ticketMapJson(ticketIds);
    int delivered = 0;
    for (const QString& channel : channels()) {
        delivered += m_socket.pushKitchenData(channel, tickets);
    }
    return delivered;
}

QStringList ticketActionPaths() {
    QStringList paths;
    for (const ActionRoute& route : actionRoutes()) {
        paths.append(route.path);
    }
    return paths;
}

void addTicketRoutes(RouteTable& routes, const AuthStore& auth, TicketStore& store, TicketFeed& feed) {
    struct Fetch {
        const char* path;
        QByteArray (TicketStore::*payload)() const;
    };
    static constexpr Fetch kFetches[] = {
        {"ticket/by-order", &TicketStore::currentJson},
        {"ticket/hold", &TicketStore::holdJson},
        {"ticket/history", &TicketStore::historyJson},
        {"table/get-list-available", &TicketStore::availableTablesJson},
    };
    for (const Fetch& fetch : kFetches) {
        routes.add("GET", QString::fromLatin1(fetch.path),
                   [&auth, &store, payload = fetch.payload](const RecordedRequest& request) {
                       if (auto refusal = refuseUnauthenticated(request, auth)) {
                           return *refusal;
                       }
                       return HttpAnswer::success((store.*payload)());
                   });
    }
    for (ActionRoute& route : actionRoutes()) {
        routes.add("PUT", route.path,
                   [&auth, &store, &feed, action = std::move(route.action)](const RecordedRequest& request) {
                       return act(request, auth, store, feed, action);
                   });
    }
}

}  // namespace kds::backoffice
