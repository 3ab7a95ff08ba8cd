#include "signin_routes.h"

#include "auth_store.h"
#include "json_text.h"
#include "reference_data_routes.h"
#include "route_table.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/json/json.h"

namespace kds::backoffice {

namespace {

constexpr qint64 kAccessTokenSeconds = 3600;

QByteArray tokenResult(const AuthStore::TokenPair& pair) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const QByteArray access = pair.accessToken.toUtf8();
    const QByteArray refresh = pair.refreshToken.toUtf8();
    writer.StartObject();
    writer.Key("access_token");
    writer.String(access.constData(), static_cast<rapidjson::SizeType>(access.size()));
    writer.Key("refresh_token");
    writer.String(refresh.constData(), static_cast<rapidjson::SizeType>(refresh.size()));
    writer.Key("token_type");
    writer.String("Bearer");
    writer.Key("expires_in");
    writer.Int64(kAccessTokenSeconds);
    writer.EndObject();
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

// The branch a sign-in body asks for: {"branch": 12} (a numeric text is taken too). None
// when the body names none; an error answer when it is not a usable request.
struct BranchRequest {
    std::optional<qint64> branchId;
    std::optional<HttpAnswer> rejection;
};

BranchRequest requestedBranch(const QByteArray& body) {
    if (body.trimmed().isEmpty()) {
        return {};
    }
    const auto parsed = parseJson(QByteArrayView(body));
    if (parsed && parsed->root().is_null()) {
        return {};  // a client that writes its absent parameters as null
    }
    if (!parsed || !parsed->root().is_object()) {
        return {std::nullopt, HttpAnswer::error(400, QStringLiteral("The request body is not valid JSON"))};
    }
    const JsonValue value = parsed->root()["branch"];
    if (value.is_null()) {
        return {};
    }
    if (const auto id = value.get_int64()) {
        return {*id, std::nullopt};
    }
    if (const auto text = asString(value)) {
        bool ok = false;
        const qint64 id = text->trimmed().toLongLong(&ok);
        if (ok) {
            return {id, std::nullopt};
        }
    }
    return {std::nullopt, HttpAnswer::error(422, QStringLiteral("The branch field must be an integer."))};
}

HttpAnswer signIn(SignInState& state, AuthStore& store, const RecordedRequest& request) {
    const auto credentials = basicCredentials(request.header("authorization").value_or(QByteArray()));
    if (!credentials) {
        return HttpAnswer::error(401, QStringLiteral("Unauthenticated."));
    }
    const SignInAccount* account = state.fixture.account(credentials->username, credentials->password);
    if (account == nullptr) {
        return HttpAnswer::error(401, QStringLiteral("Invalid username or password"));
    }
    const BranchRequest asked = requestedBranch(request.body);
    if (asked.rejection) {
        return *asked.rejection;
    }

    std::optional<qint64> branchId = asked.branchId;
    if (!branchId) {
        QList<SampleBranch> choices;
        for (const qint64 id : account->branchIds) {
            if (const SampleBranch* branch = state.fixture.branch(id)) {
                choices.append(*branch);
            }
        }
        if (choices.isEmpty()) {
            return HttpAnswer::error(403, QStringLiteral("No branch is assigned to this account"));
        }
        if (choices.size() > 1) {
            return HttpAnswer::success("{\"branch_\":" + branchListJson(choices) + '}',
                                       QStringLiteral("Please select a branch"));
        }
        branchId = choices.constFirst().id;
    }
    if (!account->branchIds.contains(*branchId) || state.fixture.branch(*branchId) == nullptr) {
        return HttpAnswer::error(403, QStringLiteral("You do not have access to this branch"));
    }
    const AuthStore::TokenPair pair = store.issue();
    state.sessions.add(pair.accessToken, pair.refreshToken, *branchId);
    return HttpAnswer::success(tokenResult(pair), QStringLiteral("Login successful"));
}

}  // namespace

const SampleBranch* SignInFixture::branch(qint64 id) const {
    for (const SampleBranch& candidate : branches) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

const SignInAccount* SignInFixture::account(const QString& username, const QString& password) const {
    for (const SignInAccount& candidate : accounts) {
        if (candidate.username.compare(username.trimmed(), Qt::CaseInsensitive) == 0
            && candidate.password == password) {
            return &candidate;
        }
    }
    return nullptr;
}

void SignInSessions::add(const QString& accessToken, const QString& refreshToken, qint64 branchId) {
    m_byAccessToken.insert(accessToken, branchId);
    m_byRefreshToken.insert(refreshToken, branchId);
}

void SignInSessions::refreshed(const QString& oldRefreshToken, const QString& accessToken,
                               const QString& refreshToken) {
    const auto branch = m_byRefreshToken.constFind(oldRefreshToken);
    if (branch == m_byRefreshToken.constEnd()) {
        return;
    }
    const qint64 branchId = *branch;
    m_byRefreshToken.remove(oldRefreshToken);
    add(accessToken, refreshToken, branchId);
}

std::optional<qint64> SignInSessions::branchOfAccessToken(const QString& accessToken) const {
    const auto branch = m_byAccessToken.constFind(accessToken);
    if (branch == m_byAccessToken.constEnd()) {
        return std::nullopt;
    }
    return *branch;
}

const SampleBranch* SignInState::branchFor(const QString& accessToken) const {
    if (const auto id = sessions.branchOfAccessToken(accessToken)) {
        if (const SampleBranch* branch = fixture.branch(*id)) {
            return branch;
        }
    }
    return fixture.branches.isEmpty() ? nullptr : &fixture.branches.constFirst();
}

std::optional<BasicCredentials> basicCredentials(const QByteArray& authorization) {
    static constexpr QByteArrayView kScheme = "Basic ";
    if (authorization.size() <= kScheme.size()
        || authorization.first(kScheme.size()).compare(kScheme, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(authorization.sliced(kScheme.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (colon < 0) {
        return std::nullopt;
    }
    return BasicCredentials{QString::fromUtf8(decoded.decoded.first(colon)),
                            QString::fromUtf8(decoded.decoded.sliced(colon + 1))};
}

void addSignInRoutes(RouteTable& routes, AuthStore& store, SignInFixture fixture) {
    auto state = std::make_shared<SignInState>();
    state->fixture = std::move(fixture);

    routes.add("POST", QStringLiteral("auth/login"),
               [&store, state](const RecordedRequest& request) { return signIn(*state, store, request); });

    // The same answer as the plain refresh route, remembering the branch of the session.
    routes.add("POST", QStringLiteral("auth/refresh"), [&store, state](const RecordedRequest& request) {
        const auto token = bearerToken(request.header("authorization").value_or(QByteArray()));
        const auto pair = token ? store.refresh(*token) : std::nullopt;
        if (!pair) {
            return HttpAnswer::error(401, QStringLiteral("Invalid or expired refresh token"));
        }
        state->sessions.refreshed(*token, pair->accessToken, pair->refreshToken);
        return HttpAnswer::success(
            jsonTextObject({{"access_token", pair->accessToken}, {"refresh_token", pair->refreshToken}}),
            QStringLiteral("Token refreshed"));
    });

    addReferenceDataRoutes(routes, store, state);
}

}  // namespace kds::backoffice
