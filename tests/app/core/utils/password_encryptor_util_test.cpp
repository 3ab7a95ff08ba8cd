#include "core/utils/password_encryptor_util.h"
#include "core/utils/strict_base64.h"

#include "support/gate.h"

#include <QCoro/QCoroTask>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace kds {
namespace {

// A key store in memory. While m_holdWrites is set, writes wait on m_writeGate, so a test can
// start several operations while the first key is still being stored.
class MemoryKeyStore : public EncryptionKeyStore {
public:
    std::optional<QString> read() override {
        if (m_throw)
            throw std::runtime_error("preferences unreadable");
        return m_text;
    }

    QCoro::Task<Result<void>> write(QString keyText) override {
        ++m_writes;
        if (m_holdWrites)
            co_await m_writeGate.wait();
        if (m_throw)
            throw std::runtime_error("preferences unwritable");
        if (m_failWrites)
            co_return std::unexpected(Failure::unknown(QStringLiteral("disk full")));
        m_text = keyText;
        co_return {};
    }

    std::optional<QString> m_text;
    int m_writes = 0;
    bool m_holdWrites = false;
    bool m_failWrites = false;
    bool m_throw = false;
    test::Gate<> m_writeGate;
};

// 32 letters and digits, as the installation makes them.
const QString kKeyText = QStringLiteral("Wm9yZ2UxMjM0NTY3ODkwYWJjZGVmZ2hp");
const QString kOtherKeyText = QStringLiteral("QW5vdGhlcktleVRleHQwMTIzNDU2Nzg5");

QByteArray keyOf(const QString& keyText) {
    return decodeBase64Strict(keyText.toLatin1()).value();
}

// AES-192 in counter mode built from single-block encryptions and a 128-bit counter of our
// own, to check the module's framing and counter against something that does not share them.
QByteArray referenceCtr(const QByteArray& key, const QByteArray& iv, const QByteArray& input) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_192_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray counter = iv;
    QByteArray output = input;
    for (qsizetype offset = 0; offset < input.size(); offset += 16) {
        unsigned char stream[16];
        int written = 0;
        EVP_EncryptUpdate(ctx, stream, &written, reinterpret_cast<const unsigned char*>(counter.constData()), 16);
        for (qsizetype i = offset; i < std::min(offset + 16, input.size()); ++i)
            output[i] = char(output[i] ^ stream[i - offset]);
        for (int i = 15; i >= 0; --i) {
            counter[i] = char(static_cast<unsigned char>(counter[i]) + 1);
            if (counter[i] != 0)
                break;
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    return output;
}

QByteArray pkcs7(QByteArray bytes) {
    const int count = 16 - int(bytes.size() % 16);
    bytes.append(count, char(count));
    return bytes;
}

QString referenceForm(const QString& keyText, const QByteArray& iv, const QByteArray& plain) {
    return QString::fromLatin1(iv.toBase64() + ':' + referenceCtr(keyOf(keyText), iv, pkcs7(plain)).toBase64());
}

class PasswordEncryptorUtilTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeyStore> m_store = std::make_shared<MemoryKeyStore>();
    PasswordEncryptorUtil m_encryptor{m_store};

    QString encrypt(const QString& password) {
        const auto result = QCoro::waitFor(m_encryptor.encryptPassword(password));
        EXPECT_TRUE(result.has_value()) << qPrintable(result.error().message);
        return result.value_or(QString());
    }
    Result<QString> decrypt(const QString& form) { return QCoro::waitFor(m_encryptor.decryptPassword(form)); }
};

TEST_F(PasswordEncryptorUtilTest, RoundTripsPasswordsOfEveryBlockBoundary) {
    const QString passwords[] = {
        QString(),
        QStringLiteral("a"),
        QString(15, QLatin1Char('x')),
        QString(16, QLatin1Char('y')),
        QString(17, QLatin1Char('z')),
        QStringLiteral("Grüße, 密码 🍕"),
        QStringLiteral("\uFEFFstarts with a byte-order mark"),
    };
    for (const auto& password : passwords) {
        const auto form = encrypt(password);
        const auto parts = form.split(QLatin1Char(':'));
        ASSERT_EQ(parts.size(), 2) << qPrintable(form);
        EXPECT_EQ(decodeBase64Strict(parts[0].toLatin1()).value().size(), 16);
        const auto utf8Length = password.toUtf8().size();
        EXPECT_EQ(decodeBase64Strict(parts[1].toLatin1()).value().size(), (utf8Length / 16 + 1) * 16);
        EXPECT_EQ(decrypt(form), password);
    }
}

TEST_F(PasswordEncryptorUtilTest, EveryEncryptionDrawsAFreshVector) {
    const auto first = encrypt(QStringLiteral("same"));
    const auto second = encrypt(QStringLiteral("same"));
    EXPECT_NE(first.section(QLatin1Char(':'), 0, 0), second.section(QLatin1Char(':'), 0, 0));
    EXPECT_NE(first, second);
    EXPECT_EQ(decrypt(first), QStringLiteral("same"));
    EXPECT_EQ(decrypt(second), QStringLiteral("same"));
}

TEST_F(PasswordEncryptorUtilTest, FormatMatchesAnIndependentCounterModeAcrossTheWholeCounter) {
    m_store->m_text = kKeyText;
    // The low 64 bits of the counter overflow after the first block: a counter of 64 bits
    // would wrap to zero instead of carrying into the upper half.
    const QByteArray iv = QByteArray::fromHex("00112233445566ffffffffffffffffff");
    const QByteArray plain = QStringLiteral("forty-one bytes of password, ü and € too").toUtf8();
    EXPECT_EQ(decrypt(referenceForm(kKeyText, iv, plain)), QString::fromUtf8(plain));

    const auto form = encrypt(QString::fromUtf8(plain));
    const auto parts = form.split(QLatin1Char(':'));
    const auto ownIv = decodeBase64Strict(parts[0].toLatin1()).value();
    EXPECT_EQ(form, referenceForm(kKeyText, ownIv, plain));
}

TEST_F(PasswordEncryptorUtilTest, MakesTheKeyOnceAndKeepsIt) {
    const auto form = encrypt(QStringLiteral("pw"));
    ASSERT_TRUE(m_store->m_text.has_value());
    const QString keyText = *m_store->m_text;
    EXPECT_EQ(keyText.size(), 32);
    for (const QChar c : keyText)
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << qPrintable(keyText);

    encrypt(QStringLiteral("again"));
    EXPECT_EQ(m_store->m_writes, 1);
    EXPECT_EQ(m_store->m_text, keyText);

    // Another instance over the same store, as after a restart, reads the form back.
    PasswordEncryptorUtil restarted(m_store);
    EXPECT_EQ(QCoro::waitFor(restarted.decryptPassword(form)), QStringLiteral("pw"));
    EXPECT_EQ(m_store->m_writes, 1);
}

TEST_F(PasswordEncryptorUtilTest, OverlappingFirstUsesShareOneKey) {
    m_store->m_holdWrites = true;
    auto first = m_encryptor.encryptPassword(QStringLiteral("first"));
    auto second = m_encryptor.encryptPassword(QStringLiteral("second"));
    auto third = m_encryptor.decryptPassword(QStringLiteral("no colon"));
    EXPECT_EQ(m_store->m_writes, 1);

    m_store->m_writeGate.open();
    const auto firstForm = QCoro::waitFor(first);
    const auto secondForm = QCoro::waitFor(second);
    ASSERT_TRUE(firstForm.has_value());
    ASSERT_TRUE(secondForm.has_value());
    EXPECT_EQ(QCoro::waitFor(third).error().message, QStringLiteral("Invalid encrypted password format"));
    EXPECT_EQ(m_store->m_writes, 1);

    PasswordEncryptorUtil restarted(m_store);
    EXPECT_EQ(QCoro::waitFor(restarted.decryptPassword(*firstForm)), QStringLiteral("first"));
    EXPECT_EQ(QCoro::waitFor(restarted.decryptPassword(*secondForm)), QStringLiteral("second"));
}

TEST_F(PasswordEncryptorUtilTest, AKeyThatCouldNotBeStoredEncryptsNothing) {
    m_store->m_holdWrites = true;
    m_store->m_failWrites = true;
    auto first = m_encryptor.encryptPassword(QStringLiteral("first"));
    auto second = m_encryptor.encryptPassword(QStringLiteral("second"));
    m_store->m_writeGate.open();
    EXPECT_FALSE(QCoro::waitFor(first).has_value());
    EXPECT_FALSE(QCoro::waitFor(second).has_value());
    EXPECT_EQ(m_store->m_writes, 1);
    EXPECT_FALSE(m_store->m_text.has_value());

    // The next use tries again.
    m_store->m_failWrites = false;
    const auto form = encrypt(QStringLiteral("third"));
    EXPECT_EQ(m_store->m_writes, 2);
    EXPECT_EQ(decrypt(form), QStringLiteral("third"));
}

TEST_F(PasswordEncryptorUtilTest, AStoreThatThrowsGivesAFailure) {
    m_store->m_holdWrites = true;
    auto pending = m_encryptor.encryptPassword(QStringLiteral("pw"));
    m_store->m_throw = true;
    m_store->m_writeGate.open();
    const auto written = QCoro::waitFor(pending);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, QStringLiteral("Could not store the encryption key"));

    const auto read = decrypt(QStringLiteral("a:b"));
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().message, QStringLiteral("Could not read the encryption key"));
}

TEST_F(PasswordEncryptorUtilTest, RefusesMalformedFormsWithTheirReason) {
    m_store->m_text = kKeyText;
    const QByteArray iv(16, '\x2a');
    const auto good = referenceForm(kKeyText, iv, "password");
    const auto goodIv = good.section(QLatin1Char(':'), 0, 0);
    const auto goodCipher = good.section(QLatin1Char(':'), 1, 1);

    // An empty password pads to sixteen bytes of 0x10; flipping the last ciphertext bit turns
    // the last one into 0x11, which no padding can be.
    const auto empty =
        decodeBase64Strict(referenceForm(kKeyText, iv, {}).section(QLatin1Char(':'), 1).toLatin1()).value();
    QByteArray flipped = empty;
    flipped[15] = char(flipped[15] ^ 0x01);

    const struct {
        QString form;
        const char* message;
    } cases[] = {
        {QString(), "Invalid encrypted password format"},
        {QStringLiteral("no separator"), "Invalid encrypted password format"},
        {good + QStringLiteral(":extra"), "Invalid encrypted password format"},
        {QStringLiteral("not*base64:") + goodCipher, "Invalid base64 text in the initialisation vector"},
        {goodIv.chopped(2) + QLatin1Char(':') + goodCipher, "Invalid base64 text in the initialisation vector"},
        {goodIv + QLatin1Char(':') + goodCipher.chopped(1), "Invalid base64 text in the ciphertext"},
        {goodIv + QStringLiteral(":") + goodCipher + QLatin1Char(' '), "Invalid base64 text in the ciphertext"},
        {QString::fromLatin1(QByteArray(8, 'i').toBase64()) + QLatin1Char(':') + goodCipher,
         "Invalid initialisation vector length"},
        {QString::fromLatin1(QByteArray(17, 'i').toBase64()) + QLatin1Char(':') + goodCipher,
         "Invalid initialisation vector length"},
        {goodIv + QLatin1Char(':'), "Invalid ciphertext length"},
        {goodIv + QLatin1Char(':') + QString::fromLatin1(empty.first(15).toBase64()), "Invalid ciphertext length"},
        {goodIv + QLatin1Char(':') + QString::fromLatin1(flipped.toBase64()), "Invalid padding"},
        // A key text lost and made again: the old form no longer opens.
        {referenceForm(kOtherKeyText, iv, "password"), "Invalid padding"},
    };
    for (const auto& c : cases) {
        const auto result = decrypt(c.form);
        ASSERT_FALSE(result.has_value()) << qPrintable(c.form);
        EXPECT_EQ(result.error().message, QString::fromLatin1(c.message)) << qPrintable(c.form);
    }
    EXPECT_EQ(decrypt(good), QStringLiteral("password"));
    EXPECT_EQ(m_store->m_writes, 0);
}

TEST_F(PasswordEncryptorUtilTest, ADamagedKeyTextFailsAndIsLeftAlone) {
    const struct {
        QString keyText;
        const char* message;
    } cases[] = {
        {QStringLiteral("QUJD"), "Invalid encryption key length"},
        {kKeyText + QStringLiteral("QUJD"), "Invalid encryption key length"},
        {QString(), "Invalid encryption key length"},
        {kKeyText.left(31), "Invalid base64 text in the encryption key"},
        {QStringLiteral("not a key text, spaces and all!!"), "Invalid base64 text in the encryption key"},
    };
    for (const auto& c : cases) {
        m_store->m_text = c.keyText;
        const auto encrypted = QCoro::waitFor(m_encryptor.encryptPassword(QStringLiteral("pw")));
        ASSERT_FALSE(encrypted.has_value()) << qPrintable(c.keyText);
        EXPECT_EQ(encrypted.error().message, QString::fromLatin1(c.message));
        const auto decrypted = decrypt(referenceForm(kKeyText, QByteArray(16, 'v'), "pw"));
        ASSERT_FALSE(decrypted.has_value());
        EXPECT_EQ(decrypted.error().message, QString::fromLatin1(c.message));
        EXPECT_EQ(m_store->m_text, c.keyText);
    }
    EXPECT_EQ(m_store->m_writes, 0);
}

}  // namespace
}  // namespace kds
