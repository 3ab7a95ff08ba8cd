#include "broadcast_auth_route.h"

#include "auth_store.h"
#include "json_text.h"
#include "route_table.h"

#include "core/json/json.h"

#include <optional>
#include <string_view>

namespace kds::backoffice {

namespace {

struct ChannelRequest {
    std::optional<QString> socketId;
    std::optional<QString> channel;
};

bool isJson(const RecordedRequest& request) {
    return request.header("content-type").value_or(QByteArray()).toLower().contains("json");
}

std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QString> jsonText(const JsonValue& object, const char* key) {
    const auto text = asString(object[key]);
    return text ? nonEmpty(*text) : std::nullopt;
}

std::optional<QString> queryText(const QUrlQuery& query, const QString& key) {
    return nonEmpty(query.queryItemValue(key, QUrl::FullyDecoded));
}

ChannelRequest readChannelRequest(const RecordedRequest& request) {
    static const QString kSocketId = QStringLiteral("socket_id");
    static const QString kChannel = QStringLiteral("channel_name");
    ChannelRequest read;
    if (!request.body.isEmpty() && isJson(request)) {
        const auto document = parseJson(QByteArrayView(request.body));
        if (document && document->root().is_object()) {
            read.socketId = jsonText(document->root(), "socket_id");
            read.channel = jsonText(document->root(), "channel_name");
        }
    } else if (!request.body.isEmpty()) {
        // A form body: '+' stands for a blank there.
        QByteArray form = request.body;
        form.replace('+', "%20");
        const QUrlQuery body(QString::fromUtf8(form));
        read.socketId = queryText(body, kSocketId);
        read.channel = queryText(body, kChannel);
    }
    if (!read.socketId) {
        read.socketId = queryText(request.query, kSocketId);
    }
    if (!read.channel) {
        read.channel = queryText(request.query, kChannel);
    }
    return read;
}

HttpAnswer authorise(const RecordedRequest& request, const AuthStore& store, const SocketAppCredentials& app) {
    const auto token = bearerToken(request.header("authorization").value_or(QByteArray()));
    if (!token || !store.acceptsAccessToken(*token)) {
        return HttpAnswer::error(401, QStringLiteral("Unauthenticated."));
    }
    const ChannelRequest asked = readChannelRequest(request);
    if (!asked.socketId || !isSocketId(*asked.socketId)) {
        return HttpAnswer::error(400, QStringLiteral("A socket_id of the form N.N is required"));
    }
    if (!asked.channel) {
        return HttpAnswer::error(400, QStringLiteral("A channel_name is required"));
    }
    if (!asked.channel->startsWith(u"private-")) {
        return HttpAnswer::error(403, QStringLiteral("Only private channels are authorised here"));
    }
    const QByteArray auth = jsonString(channelSignature(app, *asked.socketId, *asked.channel));
    return HttpAnswer::json(200, "{\"auth\":" + auth + ",\"status\":\"SUCCESS\",\"message\":"
                                     + jsonString(QStringLiteral("Channel authorised"))
                                     + ",\"result\":{\"auth\":" + auth + "}}");
}

}  // namespace

void addBroadcastAuthRoutes(RouteTable& routes, const AuthStore& store, const SocketAppCredentials& app) {
    for (const char* method : {"GET", "POST"}) {
        routes.add(method, QStringLiteral("broadcasting/auth"),
                   [&store, app](const RecordedRequest& request) { return authorise(request, store, app); });
    }
}

}  // namespace kds::backoffice
