#include "auth_store.h"

#include "json_text.h"
#include "route_table.h"

#include "core/json/json.h"

#include <QUuid>

namespace kds::backoffice {

namespace {

QString newToken(const char* prefix) {
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace

AuthStore::AuthStore(const QStringList& refreshTokens)
    : m_refreshTokens(refreshTokens.cbegin(), refreshTokens.cend()) {}

std::optional<AuthStore::TokenPair> AuthStore::refresh(const QString& refreshToken) {
    if (!m_refreshTokens.remove(refreshToken)) {
        return std::nullopt;
    }
    ++m_refreshCount;
    return issue();
}

AuthStore::TokenPair AuthStore::issue() {
    TokenPair pair{newToken("at-"), newToken("rt-")};
    m_accessTokens.insert(pair.accessToken);
    m_refreshTokens.insert(pair.refreshToken);
    m_lastIssued = pair;
    return pair;
}

void AuthStore::writeState(JsonWriter& writer) const {
    const auto tokens = [&writer](const char* key, const QSet<QString>& set) {
        // Sorted, so that the file does not change for nothing.
        QStringList sorted(set.cbegin(), set.cend());
        sorted.sort();
        writer.key(key);
        writer.startArray();
        for (const QString& token : sorted) {
            writer.value(token);
        }
        writer.endArray();
    };
    writer.startObject();
    tokens("accessTokens", m_accessTokens);
    tokens("refreshTokens", m_refreshTokens);
    writer.endObject();
}

bool AuthStore::readState(const JsonValue& state) {
    const auto access = asArray(state["accessTokens"]);
    const auto refresh = asArray(state["refreshTokens"]);
    if (!access || !refresh) {
        return false;
    }
    const auto read = [](const JsonArray& list) {
        QSet<QString> set;
        for (const JsonValue each : list) {
            if (const auto token = asString(each)) {
                set.insert(*token);
            }
        }
        return set;
    };
    m_accessTokens = read(*access);
    m_refreshTokens = read(*refresh);
    m_lastIssued.reset();
    return true;
}

std::optional<QString> bearerToken(const QByteArray& authorization) {
    static constexpr QByteArrayView kScheme = "Bearer ";
    if (authorization.size() <= kScheme.size()
        || authorization.first(kScheme.size()).compare(kScheme, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const QString token = QString::fromUtf8(authorization.sliced(kScheme.size())).trimmed();
    if (token.isEmpty()) {
        return std::nullopt;
    }
    return token;
}

void addAuthRoutes(RouteTable& routes, AuthStore& store) {
    routes.add("POST", QStringLiteral("auth/refresh"), [&store](const RecordedRequest& request) {
        const auto token = bearerToken(request.header("authorization").value_or(QByteArray()));
        const auto pair = token ? store.refresh(*token) : std::nullopt;
        if (!pair) {
            return HttpAnswer::error(401, QStringLiteral("Invalid or expired refresh token"));
        }
        return HttpAnswer::success(
            jsonTextObject({{"access_token", pair->accessToken}, {"refresh_token", pair->refreshToken}}),
            QStringLiteral("Token refreshed"));
    });
}

}  // namespace kds::backoffice
