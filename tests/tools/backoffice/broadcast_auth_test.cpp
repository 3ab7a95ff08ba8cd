// "broadcasting/auth" over loopback HTTP: every way a client may ask, and every refusal.

#include "back_office.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>

#include "core/json/json.h"

#include <string>

namespace kds::backoffice {
namespace {

// Asks "broadcasting/auth" to sign a channel for a socket and checks the signature or the refusal
// that comes back. SetUp issues an access token, which send() puts on a request unless the caller
// passes another Authorization value. The accepted requests carry the same socket id and channel
// in different places, so one fixed signature is right for them all. The answers are parsed as
// JSON and read with text(), which turns a missing member into a marker instead of failing.
const SocketAppCredentials kAuthApp{QStringLiteral("app-key"), QStringLiteral("app-secret")};
const QString kSocketId = QStringLiteral("1001.123456");
const QString kAuthChannel = QStringLiteral("private-kitchen-display.5.dev-1");
// The key, a colon and 64 hex digits. The digits depend on the secret, the socket id and the
// channel above, so a change to any of these needs a new value here.
const QString kSignature = QStringLiteral("app-key:c414acb43664664dca9d2c80d8274e72c4dc0c535405409cbacb635c723c543b");

struct Answer {
    int status = 0;
    QByteArray body;
};

class BroadcastAuthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_backOffice.listen());
        // Issued by the office under test itself, so it is a token that office accepts.
        m_token = m_backOffice.auth().issue().accessToken.toUtf8();
    }

    Answer send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                const QByteArray& contentType = {}, std::optional<QByteArray> authorization = std::nullopt) {
        QNetworkRequest request(m_backOffice.baseUrl().resolved(QUrl(pathAndQuery)));
        // No value means the good token from SetUp. A value that is present but empty still
        // replaces it, which is how a case asks without a token.
        request.setRawHeader("Authorization", authorization.value_or("Bearer " + m_token));
        if (!contentType.isEmpty()) {
            request.setRawHeader("Content-Type", contentType);
        }
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        // Handles events while it waits, so the reply can finish without a handler of its own.
        // After 5 seconds it gives up, and the status read below is then 0.
        const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        EXPECT_TRUE(finished);
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    // No refresh tokens are configured, only the app whose key and secret sign the channels.
    BackOffice m_backOffice{BackOfficeConfig{{}, kAuthApp}};
    QNetworkAccessManager m_network;
    QByteArray m_token;
};

std::string text(const JsonValue& root, std::initializer_list<const char*> path) {
    JsonValue at = root;
    // Goes one member deeper per key: {"result", "auth"} first finds "result" and then looks for
    // "auth" inside it. A step into something that is not an object ends as "<missing>" too.
    for (const char* key : path) {
        const auto object = at.get_object();
        const auto member = object ? object->find(key) : std::nullopt;
        if (!member) {
            return "<missing>";
        }
        at = *member;
    }
    // Returned as a copy, so the text stays valid after the parsed document is gone.
    const auto value = at.get_string();
    return value ? std::string(*value) : "<not text>";
}

TEST_F(BroadcastAuthTest, SignsThePrivateChannelHoweverTheClientAsks) {
    struct Case {
        const char* name;
        QByteArray method;
        QString pathAndQuery;
        QByteArray body;
        QByteArray contentType;
    };
    // Both values go in as they stand; digits, points, hyphens and letters need no percent
    // encoding.
    const QString query = QStringLiteral("?socket_id=%1&channel_name=%2").arg(kSocketId, kAuthChannel);
    const Case cases[] = {
        // As the display asks.
        {"GET with a query", "GET", QStringLiteral("broadcasting/auth") + query, {}, {}},
        // As socket clients ask.
        {"POST with a form", "POST", QStringLiteral("broadcasting/auth"),
         "socket_id=1001.123456&channel_name=private-kitchen-display.5.dev-1", "application/x-www-form-urlencoded"},
        {"POST with JSON", "POST", QStringLiteral("broadcasting/auth"),
         R"({"socket_id":"1001.123456","channel_name":"private-kitchen-display.5.dev-1"})", "application/json"},
        {"POST with a query", "POST", QStringLiteral("broadcasting/auth") + query, {}, {}},
        // The body wins over the query.
        {"POST with both", "POST", QStringLiteral("broadcasting/auth?socket_id=9.9&channel_name=private-other"),
         "socket_id=1001.123456&channel_name=private-kitchen-display.5.dev-1", "application/x-www-form-urlencoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = send(c.method, c.pathAndQuery, c.body, c.contentType);
        // Fatal, with the body as message, because a refusal holds no signature to compare.
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        const auto document = parseJson(QByteArrayView(answer.body));
        ASSERT_TRUE(document);
        // The signature is expected twice, at the top level and inside "result", so both kinds of
        // reader find it.
        EXPECT_EQ(text(document->root(), {"auth"}), kSignature.toStdString());
        EXPECT_EQ(text(document->root(), {"result", "auth"}), kSignature.toStdString());
        EXPECT_EQ(text(document->root(), {"status"}), "SUCCESS");
    }
}

TEST_F(BroadcastAuthTest, RefusesStrangersBadSocketIdsAndChannelsThatAreNotPrivate) {
    struct Case {
        const char* name;
        QString query;
        // Three meanings: no value sends the good token, an empty one sends no credentials, and
        // other text is sent as it stands.
        std::optional<QByteArray> authorization;
        int status;
    };
    // Each case is wrong in one respect. The 401 cases have a well-formed query, and the 400 and
    // 403 cases come with the good token, so the status shows which check refused.
    const Case cases[] = {
        {"no token", QStringLiteral("socket_id=1.2&channel_name=private-a"), QByteArray(), 401},
        {"unknown token", QStringLiteral("socket_id=1.2&channel_name=private-a"), QByteArray("Bearer at-forged"), 401},
        {"not a bearer", QStringLiteral("socket_id=1.2&channel_name=private-a"), QByteArray("Basic dXNlcjpwdw=="), 401},
        {"no socket id", QStringLiteral("channel_name=private-a"), std::nullopt, 400},
        {"socket id not N.N", QStringLiteral("socket_id=12&channel_name=private-a"), std::nullopt, 400},
        {"no channel", QStringLiteral("socket_id=1.2"), std::nullopt, 400},
        {"public channel", QStringLiteral("socket_id=1.2&channel_name=kitchen"), std::nullopt, 403},
        {"presence channel", QStringLiteral("socket_id=1.2&channel_name=presence-a"), std::nullopt, 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = send("GET", QStringLiteral("broadcasting/auth?") + c.query, {}, {}, c.authorization);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_TRUE(answer.body.contains("\"status\":\"ERROR\"")) << answer.body.toStdString();
        // The quotes belong to the search: it looks for a member named "auth", which a refusal
        // must not have.
        EXPECT_FALSE(answer.body.contains("\"auth\"")) << answer.body.toStdString();
    }
}

}  // namespace
}  // namespace kds::backoffice
