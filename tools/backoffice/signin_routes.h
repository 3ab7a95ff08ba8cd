#pragma once

// The sign-in side of the back office: "auth/login" (HTTP Basic credentials, then the
// branch), a branch-aware "auth/refresh", the nine reference-data endpoints a sign-in
// fetches and "service". Every endpoint but the sign-in needs a bearer access token the
// AuthStore accepts; without one it answers 401 in the error envelope, which is what
// makes the app refresh its token.

#include "sample_branch.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kds::backoffice {

class AuthStore;
class RouteTable;

struct SignInAccount {
    QString username;
    QString password;
    QList<qint64> branchIds;  // a single branch signs in at once, several ask for a choice
};

struct SignInFixture {
    QList<SampleBranch> branches;
    QList<SignInAccount> accounts;

    [[nodiscard]] const SampleBranch* branch(qint64 id) const;
    // The account with this user name (letter case ignored) and exactly this password.
    [[nodiscard]] const SignInAccount* account(const QString& username, const QString& password) const;
};

// The demo's branches and users: the only place the demo credentials live.
[[nodiscard]] SignInFixture demoSignInFixture();

// Which branch each handed-out token belongs to.
class SignInSessions {
public:
    void add(const QString& accessToken, const QString& refreshToken, qint64 branchId);
    // A refresh keeps the branch of the refresh token it used.
    void refreshed(const QString& oldRefreshToken, const QString& accessToken, const QString& refreshToken);
    [[nodiscard]] std::optional<qint64> branchOfAccessToken(const QString& accessToken) const;

private:
    QHash<QString, qint64> m_byAccessToken;
    QHash<QString, qint64> m_byRefreshToken;
};

// What the sign-in routes share with the reference-data routes.
struct SignInState {
    SignInFixture fixture;
    SignInSessions sessions;

    // The branch a request's access token was handed out for; the fixture's first branch
    // for a token of unknown origin; none when the fixture has no branch.
    [[nodiscard]] const SampleBranch* branchFor(const QString& accessToken) const;
};

// Registers the routes, replacing earlier ones of the same paths, so a test can install its
// own fixture over the demo's. A token the store accepts but no sign-in handed out (one of
// the configuration's refresh tokens, say) serves the fixture's first branch.
void addSignInRoutes(RouteTable& routes, AuthStore& store, SignInFixture fixture);

// The user name and password of an "authorization" header value "Basic <base64 of
// name:password>" (the scheme in any case); none for anything else.
struct BasicCredentials {
    QString username;
    QString password;
};
[[nodiscard]] std::optional<BasicCredentials> basicCredentials(const QByteArray& authorization);

}  // namespace kds::backoffice
