#include "auth_store.h"

#include "json_text.h"
#include "route_table.h"

#include <QUuid>

namespace kds::backoffice {

namespace {

QString newToken(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace

AuthStore::AuthStore(const QStringList& refreshTokens)
    : m_refreshTokens(refreshTokens.cbegin(), refreshTokens.cend())
{
}

std::optional<AuthStore::TokenPair> AuthStore::refresh(const QString& refreshToken)
{
    if (!m_refreshTokens.remove(refreshToken)) {
        return std::nullopt;
    }
    ++m_refreshCount;
    return issue();
}

AuthStore::TokenPair AuthStore::issue()
{
    TokenPair pair{newToken("at-"), newToken("rt-")};
    m_accessTokens.insert(pair.accessToken);
    m_refreshTokens.insert(pair.refreshToken);
    m_lastIssued = pair;
    return pair;
}

std::optional<QString> bearerToken(const QByteArray& authorization)
{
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

void addAuthRoutes(RouteTable& routes, AuthStore& store)
{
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
