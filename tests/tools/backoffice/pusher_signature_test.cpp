// Channel signatures and socket ids, on known values.

#include "pusher_signature.h"

#include <gtest/gtest.h>

namespace kds::backoffice {
namespace {

// Checks the three functions behind channel authorisation without any network: making a signature,
// comparing two of them, and telling whether a text is a socket id. The signature is held against
// one fixed value, and each of the other tests runs a table of accepted and refused inputs.
const SocketAppCredentials kSigningApp{QStringLiteral("app-key"), QStringLiteral("app-secret")};
// Belongs to exactly the key and secret above, socket 1001.123456 and the channel ending in dev-1.
const QString kKnownSignature =
    QStringLiteral("app-key:c414acb43664664dca9d2c80d8274e72c4dc0c535405409cbacb635c723c543b");

TEST(PusherSignatureTest, SignsSocketAndChannelWithTheSecretAsAKnownVectorSays) {
    EXPECT_EQ(
        channelSignature(kSigningApp, QStringLiteral("1001.123456"), QStringLiteral("private-kitchen-display.5.dev-1")),
        kKnownSignature);
    // Each part counts: another socket, channel or secret gives another signature.
    EXPECT_NE(
        channelSignature(kSigningApp, QStringLiteral("1001.123457"), QStringLiteral("private-kitchen-display.5.dev-1")),
        kKnownSignature);
    EXPECT_NE(
        channelSignature(kSigningApp, QStringLiteral("1001.123456"), QStringLiteral("private-kitchen-display.5.dev-2")),
        kKnownSignature);
    // The key stays the same, so the part before the colon does too, and only the digits can make
    // the difference.
    EXPECT_NE(channelSignature({kSigningApp.key, QStringLiteral("other-secret")}, QStringLiteral("1001.123456"),
                               QStringLiteral("private-kitchen-display.5.dev-1")),
              kKnownSignature);
}

TEST(PusherSignatureTest, MatchesOnlyTheWholeSignature) {
    struct Case {
        QString given;
        bool matches;
    };
    QString lastDigitChanged = kKnownSignature;
    // The known signature ends in 9, so this differs in one digit and keeps length and form.
    lastDigitChanged.back() = u'8';
    // Near misses: one character short, one too many, upper case, empty, and the digits without
    // "app-key:" in front.
    const Case cases[] = {
        {kKnownSignature, true},
        {lastDigitChanged, false},
        {kKnownSignature.chopped(1), false},
        {kKnownSignature + u'9', false},
        {kKnownSignature.toUpper(), false},
        {QString(), false},
        {kKnownSignature.sliced(kKnownSignature.indexOf(u':') + 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signaturesMatch(kKnownSignature, c.given), c.matches) << c.given.toStdString();
    }
}

TEST(PusherSignatureTest, SocketIdsAreTwoRunsOfDigitsJoinedByAPoint) {
    struct Case {
        const char* text;
        bool valid;
    };
    // One point with digits on both sides is required: "1001." and ".123" lack a side, "1.2.3" has
    // a point too many, and a space, a letter or a sign is refused.
    const Case cases[] = {
        {"1001.123456", true}, {"1.2", true},  {"1001", false}, {"1001.", false}, {".123", false},
        {"1.2.3", false},      {"a.1", false}, {"1 .2", false}, {"", false},      {"-1.2", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSocketId(QString::fromLatin1(c.text)), c.valid) << c.text;
    }
}

}  // namespace
}  // namespace kds::backoffice
