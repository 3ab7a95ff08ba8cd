// The official Pusher Channels client (pusher-js under Node, tests/pusher-peer) against
// the back office's socket and its "broadcasting/auth": the back office runs here, the
// client in a child process, and the client's exit code tells whether every step held.

#include "back_office.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace kds::backoffice {
namespace {

// The channel conformance.mjs subscribes to, and the tickets it expects on it.
const QString kChannel = QStringLiteral("private-kitchen-display.5.conformance");
constexpr QByteArrayView kTickets = R"({"ordinal":[41],"41":{"id":41,"status":"process","table":"T4"}})";
constexpr int kLimitMs = 40'000;

TEST(PusherPeerConformanceTest, TheOfficialClientConnectsPingsSubscribesAndReceivesKitchenData) {
    const QDir peerDir(QStringLiteral(KDS_PUSHER_PEER_DIR));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    ASSERT_FALSE(node.isEmpty()) << "Node.js is not installed; scripts/setup-deps installs it.";
    ASSERT_TRUE(QFileInfo::exists(peerDir.filePath(QStringLiteral("node_modules/pusher-js/package.json"))))
        << "pusher-js is not installed in " << peerDir.path().toStdString()
        << "; scripts/test installs it with `npm ci` before the tests, which needs the npm registry.";

    const SocketAppCredentials app{QStringLiteral("conformance-key"), QStringLiteral("conformance-secret")};
    BackOffice backOffice(BackOfficeConfig{{}, app});
    ASSERT_TRUE(backOffice.listen());
    const QString accessToken = backOffice.auth().issue().accessToken;

    QProcess peer;
    peer.setWorkingDirectory(peerDir.path());
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(node, {peerDir.filePath(QStringLiteral("conformance.mjs")), backOffice.baseUrl().toString(),
                      QStringLiteral("127.0.0.1"), QString::number(backOffice.port()), accessToken, app.key});
    ASSERT_TRUE(peer.waitForStarted(5'000)) << peer.errorString().toStdString();

    int pushed = 0;
    const bool ended = QTest::qWaitFor(
        [&] {
            // The client waits for the kitchen data once it is subscribed.
            if (pushed == 0 && backOffice.socket().subscriberCount(kChannel) > 0) {
                pushed = backOffice.pushKitchenData(kChannel, kTickets.toByteArray());
            }
            return peer.state() == QProcess::NotRunning;
        },
        kLimitMs);
    if (!ended) {
        peer.kill();
        peer.waitForFinished(2'000);
    }
    const std::string output = peer.readAll().toStdString();
    ASSERT_TRUE(ended) << "the client did not finish within " << kLimitMs << " ms:\n" << output;
    EXPECT_EQ(pushed, 1) << output;
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(peer.exitCode(), 0) << output;
    EXPECT_NE(output.find("conformance: ok"), std::string::npos) << output;

    // The client asked for the channel as socket clients do: a form POST with the bearer token.
    const auto asked = backOffice.requestsTo(QStringLiteral("broadcasting/auth"), "POST");
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(
        asked.first().header("content-type").value_or(QByteArray()).startsWith("application/x-www-form-urlencoded"));
    EXPECT_TRUE(asked.first().body.contains("channel_name=private-kitchen-display.5.conformance"));
}

}  // namespace
}  // namespace kds::backoffice
