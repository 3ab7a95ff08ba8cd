#include "back_office.h"

#include "back_office_http_server.h"
#include "broadcast_auth_route.h"
#include "signin_routes.h"
#include "ticket_routes.h"
#include "ticket_samples.h"
#include "ticket_store.h"

#include "core/json/json.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketProtocol>

namespace kds::backoffice {

namespace {

bool isConnected(const QPointer<QTcpSocket>& socket) {
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

}  // namespace

BackOffice::BackOffice(BackOfficeConfig config, QObject* parent)
    : QObject(parent),
      m_auth(config.refreshTokens),
      m_server(std::make_unique<BackOfficeHttpServer>(
          [this](RecordedRequest request, QTcpSocket* socket) { onRequest(std::move(request), socket); })),
      m_socket(std::make_unique<PusherSocketServer>(config.socketApp)),
      m_tickets(std::make_unique<TicketStore>(sampleBranches().constFirst())),
      m_ticketFeed(std::make_unique<TicketFeed>(*m_tickets, *m_socket)) {
    addAuthRoutes(m_routes, m_auth);
    addSignInRoutes(m_routes, m_auth, demoSignInFixture());
    addBroadcastAuthRoutes(m_routes, m_auth, m_socket->app());
    addSampleTickets(*m_tickets);
    addTicketRoutes(m_routes, m_auth, *m_tickets, *m_ticketFeed);
    connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (m_server->hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket = m_server->nextPendingWebSocketConnection();
            if (m_unreachable) {
                socket->abort();
                continue;
            }
            m_socket->accept(std::move(socket));
        }
    });
}

BackOffice::~BackOffice() = default;

bool BackOffice::listen(quint16 port) {
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl BackOffice::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QUrl BackOffice::socketUrl() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/app/%2?protocol=7&client=kds&flash=false")
                    .arg(m_port)
                    .arg(QString::fromUtf8(QUrl::toPercentEncoding(m_socket->app().key))));
}

QByteArray BackOffice::stateJson() const {
    JsonWriter writer;
    writer.startObject();
    writer.field("version", 1);
    writer.key("auth");
    m_auth.writeState(writer);
    writer.key("tickets");
    m_tickets->writeState(writer);
    writer.endObject();
    return writer.toByteArray();
}

bool BackOffice::restoreState(QByteArrayView json) {
    const auto document = parseJson(json);
    if (!document || document->root()["version"].get_int64() != 1) {
        return false;
    }
    // Both parts or neither, so each is tried on a scratch store first: an office restored
    // by half would accept the tokens of one run and hold the tickets of another.
    const JsonValue auth = document->root()["auth"];
    const JsonValue tickets = document->root()["tickets"];
    if (!AuthStore().readState(auth) || !TicketStore(m_tickets->branch()).readState(tickets)) {
        return false;
    }
    m_auth.readState(auth);
    m_tickets->readState(tickets);
    return true;
}

void BackOffice::setUnreachable(bool unreachable) {
    m_unreachable = unreachable;
    if (unreachable) {
        m_socket->closeConnections(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

void BackOffice::script(QByteArray method, QString path, FaultScript script) {
    m_scripts.add(std::move(method), std::move(path), std::move(script));
}

int BackOffice::heldCount(const QString& path) const {
    int count = 0;
    for (const Pending& pending : m_held) {
        if ((path.isEmpty() || pending.request.path == path) && isConnected(pending.socket)) {
            ++count;
        }
    }
    return count;
}

int BackOffice::release(const QString& path) {
    QList<Pending> released;
    m_held.removeIf([&](const Pending& pending) {
        if (!path.isEmpty() && pending.request.path != path) {
            return false;
        }
        released.append(pending);
        return true;
    });
    int count = 0;
    for (const Pending& pending : released) {
        if (isConnected(pending.socket)) {
            ++count;
            complete(pending);
        }
    }
    return count;
}

QList<RecordedRequest> BackOffice::requestsTo(const QString& path, const QByteArray& method) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path && (method.isEmpty() || request.method == method)) {
            matching.append(request);
        }
    }
    return matching;
}

void BackOffice::onRequest(RecordedRequest request, QTcpSocket* socket) {
    if (m_unreachable) {
        // On the next turn, as a scripted drop: the HTTP layer is still handling the socket.
        QTimer::singleShot(0, this, [socket = QPointer<QTcpSocket>(socket)] {
            if (isConnected(socket)) {
                socket->abort();
            }
        });
        return;
    }
    m_requests.append(request);
    Pending pending{socket, std::move(request), m_scripts.take(m_requests.last().method, m_requests.last().path)};
    const QString path = pending.request.path;

    if (pending.script && pending.script->hold) {
        m_held.append(std::move(pending));
    } else if (pending.script && (pending.script->delayMs > 0 || pending.script->drop)) {
        // A drop waits for the next turn even without a delay: the HTTP layer is still
        // inside its handling of this socket.
        QTimer::singleShot(pending.script->delayMs, this, [this, pending] { complete(pending); });
    } else {
        complete(pending);
    }
    Q_EMIT requestReceived(path);
}

void BackOffice::complete(const Pending& pending) {
    if (!isConnected(pending.socket)) {
        return;
    }
    if (pending.script && pending.script->drop) {
        pending.socket->abort();
        return;
    }
    const HttpAnswer answer = pending.script && pending.script->overridesAnswer() ? pending.script->scriptedAnswer()
                                                                                  : m_routes.dispatch(pending.request);
    pending.socket->write(serializeAnswer(answer));
}

}  // namespace kds::backoffice
