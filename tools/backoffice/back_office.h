#pragma once

// The project's own back office, run as a program (kds-backoffice) for the demo and inside
// test processes for integration tests. It listens on the loopback interface only.
//
// Every request is recorded, then looked up in the fault scripts and finally answered by
// the route table. Delays run on the back office's own timers: in a test they are real
// time on the server side, so tests keep them short or hold answers and release them.
//
// WebSocket upgrades on the same port go to the realtime socket (PusherSocketServer),
// which has fault scripts of its own.

#include "auth_store.h"
#include "back_office_config.h"
#include "fault_script.h"
#include "http_exchange.h"
#include "pusher_socket_server.h"
#include "route_table.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QTcpSocket;

namespace kds::backoffice {

class BackOfficeHttpServer;
class TicketFeed;
class TicketStore;

class BackOffice : public QObject {
    Q_OBJECT

public:
    explicit BackOffice(BackOfficeConfig config = {}, QObject* parent = nullptr);
    ~BackOffice() override;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port cannot be taken.
    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    [[nodiscard]] QUrl baseUrl() const;
    // "ws://127.0.0.1:<port>/app/<key>?protocol=7&client=kds&flash=false"
    [[nodiscard]] QUrl socketUrl() const;

    [[nodiscard]] PusherSocketServer& socket() { return *m_socket; }
    // The kitchen-data event on a channel (PusherSocketServer::pushKitchenData).
    int pushKitchenData(const QString& channel, const QByteArray& ticketsJson) {
        return m_socket->pushKitchenData(channel, ticketsJson);
    }

    [[nodiscard]] RouteTable& routes() { return m_routes; }
    // The sample branch's tickets (ticket_routes.h), seeded with the sample tickets, and
    // where their changes are pushed.
    [[nodiscard]] TicketStore& tickets() { return *m_tickets; }
    [[nodiscard]] TicketFeed& ticketFeed() { return *m_ticketFeed; }
    [[nodiscard]] AuthStore& auth() { return m_auth; }

    // The tokens handed out and the tickets, as one document, for an office kept across
    // runs (the demo's). restoreState takes such a document in place of what the office
    // holds; one that is not such a document changes nothing and gives false.
    [[nodiscard]] QByteArray stateJson() const;
    bool restoreState(QByteArrayView json);

    // Scripts a route; method empty for every method. Scripts for one route apply in the
    // order they were added.
    void script(QByteArray method, QString path, FaultScript script);
    void clearScripts() { m_scripts.clear(); }

    // The office as if its machine dropped off the network: while set, every request's
    // connection is dropped unanswered (as a dropConnection script would), the open sockets
    // are closed and new ones are cut at once. Requests that arrive meanwhile are not
    // recorded, as none of them reached it. What it holds stays as it is, so a test can
    // bring it back with its tickets.
    void setUnreachable(bool unreachable);
    [[nodiscard]] bool isUnreachable() const { return m_unreachable; }

    // Requests waiting under a hold script whose client is still connected, for one path
    // or, with an empty path, for all.
    [[nodiscard]] int heldCount(const QString& path = {}) const;
    // Answers the held requests of a path (all with an empty path) as their scripts say;
    // returns how many were still waiting.
    int release(const QString& path = {});

    // Every request received, in arrival order.
    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString& path, const QByteArray& method = {}) const;
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived(const QString& path);

private:
    struct Pending {
        QPointer<QTcpSocket> socket;
        RecordedRequest request;
        std::optional<FaultScript> script;
    };

    void onRequest(RecordedRequest request, QTcpSocket* socket);
    void complete(const Pending& pending);

    AuthStore m_auth;
    RouteTable m_routes;
    FaultScriptRegistry m_scripts;
    QList<RecordedRequest> m_requests;
    QList<Pending> m_held;
    std::unique_ptr<BackOfficeHttpServer> m_server;
    // After the server: its connections close before the server goes.
    std::unique_ptr<PusherSocketServer> m_socket;
    std::unique_ptr<TicketStore> m_tickets;
    std::unique_ptr<TicketFeed> m_ticketFeed;
    quint16 m_port = 0;
    bool m_unreachable = false;
};

}  // namespace kds::backoffice
