#pragma once

#include "http_exchange.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace kds::backoffice {

using RouteHandler = std::function<HttpAnswer(const RecordedRequest&)>;

// The back office's endpoints: one handler per method and path. A path the table does not
// know is answered 404, a known path asked with another method 405, both in the error
// envelope.
class RouteTable {
public:
    // Adds the route, replacing one already there for the same method and path.
    void add(QByteArray method, QString path, RouteHandler handler);
    void remove(const QByteArray& method, const QString& path);

    [[nodiscard]] bool has(const QByteArray& method, const QString& path) const;
    [[nodiscard]] HttpAnswer dispatch(const RecordedRequest& request) const;

private:
    struct Route {
        QByteArray method;
        QString path;
        RouteHandler handler;
    };

    QList<Route> m_routes;
};

}  // namespace kds::backoffice
