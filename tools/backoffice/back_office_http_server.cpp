#include "back_office_http_server.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

namespace kds::backoffice {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    using Method = QHttpServerRequest::Method;
    switch (method) {
    case Method::Get:
        return "GET";
    case Method::Put:
        return "PUT";
    case Method::Delete:
        return "DELETE";
    case Method::Post:
        return "POST";
    case Method::Head:
        return "HEAD";
    case Method::Options:
        return "OPTIONS";
    case Method::Patch:
        return "PATCH";
    case Method::Connect:
        return "CONNECT";
    case Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

bool isWebSocketUpgrade(const QHttpServerRequest& request) {
    for (const auto& [name, value] : request.headers()) {
        if (name.compare("upgrade", Qt::CaseInsensitive) == 0
            && value.trimmed().compare("websocket", Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

BackOfficeHttpServer::BackOfficeHttpServer(RequestHandler handler, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)) {}

bool BackOfficeHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // A WebSocket upgrade is shown here first and then handed over as a connection of
    // its own (newWebSocketConnection); answering it here would put an HTTP answer in
    // front of the handshake.
    if (isWebSocketUpgrade(request)) {
        return true;
    }
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    QString path = request.url().path();
    while (path.startsWith(u'/')) {
        path.remove(0, 1);
    }
    recorded.path = path;
    recorded.query = request.query();
    const auto headers = request.headers();
    recorded.headers.reserve(headers.size());
    for (const auto& [name, value] : headers) {
        recorded.headers.append({name, value});
    }
    recorded.body = request.body();
    m_handler(std::move(recorded), socket);
    return true;
}

void BackOfficeHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {
    // Unreachable: handleRequest takes every request.
}

}  // namespace kds::backoffice
