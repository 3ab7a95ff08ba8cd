#pragma once

#include "http_exchange.h"

#include <QAbstractHttpServer>

#include <functional>

class QTcpSocket;

namespace kds::backoffice {

// The HTTP layer: QtHttpServer parses requests; every answer is written to the socket by
// the back office itself, so that it can answer late, or not at all, on its own terms.
// QHttpServerResponder cannot outlive the request it was made for, which a held or delayed
// answer needs. WebSocket upgrades are left to the realtime socket.
class BackOfficeHttpServer final : public QAbstractHttpServer {
    Q_OBJECT

public:
    using RequestHandler = std::function<void(RecordedRequest, QTcpSocket*)>;

    explicit BackOfficeHttpServer(RequestHandler handler, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    RequestHandler m_handler;
};

}  // namespace kds::backoffice
