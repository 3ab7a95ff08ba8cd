#include "route_table.h"

#include <algorithm>

namespace kds::backoffice {

void RouteTable::add(QByteArray method, QString path, RouteHandler handler) {
    remove(method, path);
    m_routes.append(Route{std::move(method), std::move(path), std::move(handler)});
}

void RouteTable::remove(const QByteArray& method, const QString& path) {
    m_routes.removeIf([&](const Route& route) { return route.method == method && route.path == path; });
}

bool RouteTable::has(const QByteArray& method, const QString& path) const {
    return std::ranges::any_of(m_routes,
                               [&](const Route& route) { return route.method == method && route.path == path; });
}

HttpAnswer RouteTable::dispatch(const RecordedRequest& request) const {
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        if (route.path != request.path) {
            continue;
        }
        if (route.method == request.method) {
            return route.handler(request);
        }
        pathKnown = true;
    }
    if (pathKnown) {
        return HttpAnswer::error(405, QStringLiteral("Method not allowed"));
    }
    return HttpAnswer::error(404, QStringLiteral("Not found"));
}

}  // namespace kds::backoffice
