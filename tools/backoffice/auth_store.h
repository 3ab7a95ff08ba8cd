#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kds {
class JsonValue;
class JsonWriter;
}  // namespace kds

namespace kds::backoffice {

class RouteTable;

// The tokens the back office has handed out and still accepts. It starts from the refresh
// tokens of its configuration; each refresh swaps the refresh token used for a new pair,
// and the old refresh token stops being accepted.
class AuthStore {
public:
    struct TokenPair {
        QString accessToken;
        QString refreshToken;

        bool operator==(const TokenPair&) const = default;
    };

    explicit AuthStore(const QStringList& refreshTokens = {});

    [[nodiscard]] bool acceptsRefreshToken(const QString& token) const { return m_refreshTokens.contains(token); }
    [[nodiscard]] bool acceptsAccessToken(const QString& token) const { return m_accessTokens.contains(token); }

    // A new pair for a refresh token that is accepted; none otherwise.
    [[nodiscard]] std::optional<TokenPair> refresh(const QString& refreshToken);
    // A new pair, as a sign-in hands out.
    TokenPair issue();

    // The pair handed out last, if any.
    [[nodiscard]] const std::optional<TokenPair>& lastIssued() const { return m_lastIssued; }
    [[nodiscard]] int refreshCount() const { return m_refreshCount; }

    // The tokens handed out and accepted, for a back office that keeps its sign-ins across
    // runs; readState replaces them by a document written so, or gives false and changes
    // nothing.
    void writeState(JsonWriter& writer) const;
    bool readState(const JsonValue& state);

private:
    QSet<QString> m_refreshTokens;
    QSet<QString> m_accessTokens;
    std::optional<TokenPair> m_lastIssued;
    int m_refreshCount = 0;
};

// The bearer token of an "authorization" header value ("Bearer <token>", the scheme in any
// case); none for any other value.
[[nodiscard]] std::optional<QString> bearerToken(const QByteArray& authorization);

// POST "auth/refresh": the refresh token comes as the bearer token and no body; the answer
// is the success envelope with "result" {"access_token", "refresh_token"}, or 401 in the
// error envelope for a token the store does not accept.
void addAuthRoutes(RouteTable& routes, AuthStore& store);

}  // namespace kds::backoffice
