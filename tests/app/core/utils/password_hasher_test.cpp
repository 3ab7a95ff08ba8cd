/*
 * Compares password hashes with fixed PBKDF2 vectors and with a separate calculation built from
 * Qt's HMAC, then checks verification, salt creation and the strict base64 decoder. Salts go into
 * the hasher as base64 text and hashes come back the same way, so the tests encode raw bytes
 * before a call and before a comparison. Results can carry an error instead of a value, and the
 * tests keep that apart from a successful verification whose answer is false.
 */
#include "core/utils/password_hasher.h"
#include "core/utils/strict_base64.h"

#include <QMessageAuthenticationCode>
#include <QSet>

#include <gtest/gtest.h>

namespace kds {
namespace {

QString base64Of(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// A failed hash is reported with its message but does not stop the test; the caller then goes on
// with an empty string. The error is read only when the expectation fails, because gtest evaluates
// the streamed text only then.
QString hashOrFail(const QString& password, int iterations, const QString& salt) {
    const auto result = PasswordHasher::hash(password, iterations, salt);
    EXPECT_TRUE(result.has_value()) << qPrintable(result.error().message);
    return result.value_or(QString());
}

// PBKDF2 with one block written out from its definition on Qt's HMAC, so the library
// path is checked against something that shares no code with it.
QByteArray referenceBlock(const QByteArray& password, const QByteArray& salt, int iterations) {
    const auto hmac = [&](const QByteArray& message) {
        return QMessageAuthenticationCode::hash(message, password, QCryptographicHash::Sha256);
    };
    // The four bytes are the block index 1 in big-endian order, which PBKDF2 appends to the salt.
    // The length must be given, since the literal starts with a zero byte and would otherwise be
    // taken as empty.
    QByteArray u = hmac(salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray result = u;
    // The first HMAC above is already round one, so counting starts at 2. With 3 iterations the
    // loop runs twice and the result is u1 ^ u2 ^ u3; with 1 it does not run.
    for (int i = 2; i <= iterations; ++i) {
        u = hmac(u);
        for (qsizetype j = 0; j < result.size(); ++j)
            result[j] = char(result[j] ^ u[j]);
    }
    return result;
}

TEST(PasswordHasherTest, MatchesThePublishedPbkdf2HmacSha256Vectors) {
    // RFC 7914, section 11; one block is the first 32 of the 64 bytes listed there.
    struct Vector {
        const char* password;
        const char* salt;
        int iterations;
        const char* firstBlockHex;
    };
    const Vector vectors[] = {
        {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        {"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
    };
    for (const auto& v : vectors) {
        const auto hash = hashOrFail(QString::fromLatin1(v.password), v.iterations, base64Of(v.salt));
        EXPECT_EQ(hash, base64Of(QByteArray::fromHex(v.firstBlockHex))) << v.password;
        // 32 bytes make ten full groups of three and two bytes over: 40 characters, then a last
        // group of four with one padding sign.
        EXPECT_EQ(hash.size(), 44);
    }
}

TEST(PasswordHasherTest, CountsBelowOneGiveTheFirstRoundAlone) {
    const auto salt = base64Of("salt");
    const auto one = hashOrFail(QStringLiteral("passwd"), 1, salt);
    // Zero and negative counts are not errors: they must give the hash of count 1.
    EXPECT_EQ(hashOrFail(QStringLiteral("passwd"), 0, salt), one);
    EXPECT_EQ(hashOrFail(QStringLiteral("passwd"), -5, salt), one);
    EXPECT_EQ(hashOrFail(QString(), 0, salt), base64Of(referenceBlock({}, "salt", 1)));
}

TEST(PasswordHasherTest, AgreesWithTheDefinitionForUtf8AndEmptyInputs) {
    struct Case {
        QString password;
        QByteArray salt;
        int iterations;
    };
    // The 200-character password exceeds SHA-256's 64-byte block, so HMAC hashes the key first.
    // The non-ASCII rows fail if the password is not taken as UTF-8, and counts 2 and 3 show that
    // the rounds are chained.
    const Case cases[] = {
        {QString(), QByteArray(16, '\x07'), 1},
        {QStringLiteral("pässwörd 密码 🍕"), "NaCl", 2},
        {QStringLiteral("pässwörd 密码 🍕"), "NaCl", 3},
        {QStringLiteral("x"), QByteArray(), 5},
        {QString(200, QLatin1Char('k')), "a longer salt than one block of the hash", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hashOrFail(c.password, c.iterations, base64Of(c.salt)),
                  base64Of(referenceBlock(c.password.toUtf8(), c.salt, c.iterations)))
            << c.iterations;
    }
}

TEST(PasswordHasherTest, VerifyAcceptsOnlyTheSamePasswordSaltAndCount) {
    const auto salt = PasswordHasher::newSalt().value();
    const auto otherSalt = PasswordHasher::newSalt().value();
    const auto password = QStringLiteral("Secret 1");
    const auto stored = hashOrFail(password, 10000, salt);
    EXPECT_EQ(hashOrFail(password, 10000, salt), stored);

    struct Case {
        QString password;
        int iterations;
        QString salt;
        bool accepted;
    };
    // Each refused row changes a single input of the accepted one, so a hasher that ignored the
    // letter case, the count or the salt would fail on its own row.
    const Case cases[] = {
        {password, 10000, salt, true},       {QStringLiteral("secret 1"), 10000, salt, false},
        {QString(), 10000, salt, false},     {password, 9999, salt, false},
        {password, 10000, otherSalt, false},
    };
    for (const auto& c : cases) {
        const auto verdict = PasswordHasher::verify(c.password, stored, c.iterations, c.salt);
        // A mismatch is a value of false, not an error. The assertion must stop the test here, as
        // the next line dereferences the result.
        ASSERT_TRUE(verdict.has_value());
        EXPECT_EQ(*verdict, c.accepted) << qPrintable(c.password) << ' ' << c.iterations;
    }
}

TEST(PasswordHasherTest, VerifyRefusesTextsThatAreNotBase64AndRejectsOtherLengths) {
    const auto salt = base64Of("0123456789abcdef");
    const auto stored = hashOrFail(QStringLiteral("pw"), 3, salt);

    const auto notBase64Hash = PasswordHasher::verify(QStringLiteral("pw"), QStringLiteral("not base64!"), 3, salt);
    ASSERT_FALSE(notBase64Hash.has_value());
    EXPECT_EQ(notBase64Hash.error().message, QStringLiteral("Invalid base64 text"));

    const auto notBase64Salt = PasswordHasher::verify(QStringLiteral("pw"), stored, 3, QStringLiteral("sålt"));
    ASSERT_FALSE(notBase64Salt.has_value());
    // Three characters cannot be padded base64, so hashing refuses the salt just as verification
    // does.
    EXPECT_FALSE(PasswordHasher::hash(QStringLiteral("pw"), 3, QStringLiteral("abc")).has_value());

    // Well-formed base64 of another length is simply not a match.
    const auto shorter = PasswordHasher::verify(QStringLiteral("pw"), stored.left(40), 3, salt);
    // The first 40 characters are ten whole groups, which decode to 30 bytes without padding. The
    // text is therefore valid and only its length differs from the 32 bytes expected.
    ASSERT_TRUE(shorter.has_value());
    EXPECT_FALSE(*shorter);
}

TEST(PasswordHasherTest, NewSaltIsSixteenFreshBytes) {
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const auto salt = PasswordHasher::newSalt();
        ASSERT_TRUE(salt.has_value());
        // 16 bytes are five groups of three and one byte over, which gives 20 + 4 = 24 characters.
        EXPECT_EQ(salt->size(), 24);
        EXPECT_EQ(decodeBase64Strict(salt->toLatin1()).value_or(QByteArray()).size(), 16);
        seen.insert(*salt);
    }
    // The set merges equal salts, so a single repeat would leave fewer than 50.
    EXPECT_EQ(seen.size(), 50);
}

TEST(StrictBase64Test, AcceptsOnlyCanonicalPaddedText) {
    // An empty text decodes to empty bytes, which is not the same as the nullopt of a refused
    // text. In "Zh==" the h stands for 100001, whose last four bits belong to no byte and must be
    // zero; "Zg==" is the one accepted spelling of "f".
    const struct {
        const char* text;
        std::optional<QByteArray> decoded;
    } cases[] = {
        {"", QByteArray()},
        {"Zg==", QByteArray("f")},
        {"Zm8=", QByteArray("fo")},
        {"Zm9v", QByteArray("foo")},
        {"+/+/", QByteArray::fromHex("fbffbf")},
        {"Zg", std::nullopt},    // padding missing
        {"Zg=", std::nullopt},   // wrong length
        {"Z===", std::nullopt},  // too much padding
        {"====", std::nullopt},
        {"Zh==", std::nullopt},      // leftover bits set
        {"Zm9=", std::nullopt},      // leftover bits set
        {"Zg==Zg==", std::nullopt},  // padding in the middle
        {"Z=g=", std::nullopt},
        {"Zm9v\n", std::nullopt},  // whitespace is not skipped
        {"Zm 9", std::nullopt},
        {"Zm-_", std::nullopt},  // URL alphabet is not standard base64
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeBase64Strict(QByteArrayView(c.text)), c.decoded) << c.text;
}

}  // namespace
}  // namespace kds
