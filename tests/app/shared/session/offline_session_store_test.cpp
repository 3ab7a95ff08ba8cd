// The offline session store: the credential record, saved sessions per user and branch,
// the saved-branch index and resuming a session.

#include "session_test_support.h"

#include "core/services/local_hive_service.h"
#include "shared/data/datasources/offline_session_store.h"
#include "support/fake_preferences.h"
#include "support/local_time_zone.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kds {
namespace {

using test::runTask;
using test::sampleSession;

// PBKDF2-HMAC-SHA256, one 32-byte block, straight from OpenSSL: the reference the store's
// records are checked against.
QString referenceHash(const QString& password, const QByteArray& salt, int iterations) {
    // The hash covers the UTF-8 bytes, not the characters: "pässwörd 1" has 10 characters but 12
    // bytes.
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(32, '\0');
    // Both lengths are passed explicitly, so a salt may contain zero bytes, as the first byte of
    // fixedSalt does.
    const int ok = PKCS5_PBKDF2_HMAC(
        utf8.constData(), static_cast<int>(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
        static_cast<int>(salt.size()), iterations, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(out.data()));
    EXPECT_EQ(ok, 1);
    // Base64 text is the form in which the store keeps the hash, so the two can be compared as
    // strings.
    return QString::fromLatin1(out.toBase64());
}

// The bytes 0 to 15, as long as the salts the store makes itself. Being constant, it gives the
// same record in each run.
QByteArray fixedSalt() {
    QByteArray salt;
    for (char b = 0; b < 16; ++b) {
        salt.append(b);
    }
    return salt;
}

// Returns the member names in document order, so comparing the list checks the order of the fields
// too. Text that does not parse, or is not an object, gives an empty list.
QStringList keysOf(const QString& json) {
    const QByteArray utf8 = json.toUtf8();
    auto parsed = parseJson(QByteArrayView(utf8));
    QStringList keys;
    if (!parsed || !parsed->root().is_object()) {
        return keys;
    }
    const JsonObject object = *asObject(parsed->root());
    for (const auto member : object) {
        keys.append(toQString(member.key));
    }
    return keys;
}

// Stand-ins for the board's tickets: each is a token remembering its snapshot object, so
// what the store writes and reads can be followed without the real tickets.
class TokenBoardCodec final : public OfflineBoardCodec {
public:
    // The pointer really owns a QByteArray and is only labelled as a ticket. This codec uses its
    // address as a key and reads no order fields, and code handling these tokens must do the same.
    OfflineTicket ticket(const QByteArray& snapshot) const {
        const auto holder = std::make_shared<const QByteArray>(snapshot);
        OfflineTicket token = std::static_pointer_cast<const OrderEntity>(std::shared_ptr<const void>(holder));
        m_snapshots.insert(token.get(), snapshot);
        return token;
    }
    // Gives an empty array for a ticket this codec did not make.
    [[nodiscard]] QByteArray snapshotOf(const OfflineTicket& ticket) const { return m_snapshots.value(ticket.get()); }

    void encodeOrder(const OrderEntity& order, JsonWriter& writer) const override {
        const QByteArray snapshot = m_snapshots.value(std::addressof(order));
        // A snapshot containing this word stands for a ticket that cannot be written, which lets a
        // test make a save fail in the middle of a board.
        if (snapshot.contains("unwritable")) {
            throw std::runtime_error("cannot write this ticket");
        }
        // The snapshot is inserted as it is, so it has to be valid JSON on its own.
        writer.rawValue(std::string_view(snapshot.constData(), static_cast<size_t>(snapshot.size())));
    }
    OfflineTicket decodeOrder(const JsonValue& object) const override {
        // The counterpart for reading: an object with this field makes decoding throw.
        if (hasJsonField(object, "unreadable")) {
            throw std::runtime_error("not a ticket");
        }
        // Writes the object out again as the snapshot of a new token. A ticket read back is
        // therefore a different pointer, and tests compare snapshotOf instead of the tickets.
        JsonWriter writer;
        writer.value(object);
        return ticket(writer.toByteArray());
    }

private:
    // Mutable because the codec's const methods add to it. If an address is used again, insert
    // replaces the old snapshot.
    mutable QHash<const OrderEntity*, QByteArray> m_snapshots;
};

class OfflineSessionStoreTest : public ::testing::Test {
protected:
    // Makes a session without a board. The tokens carry the branch id, such as "at-3" for branch
    // "3", so a mix-up between branches would show.
    OfflineSession session(const QString& branchId, const DateTime& savedAt) {
        OfflineSession saved;
        saved.userInformation = sampleSession(branchId);
        saved.accessToken = QStringLiteral("at-") + branchId;
        saved.refreshToken = QStringLiteral("rt-") + branchId;
        saved.savedAt = savedAt;
        return saved;
    }

    // The raw stored text, read without going through the store; a null string if there is no such
    // record.
    [[nodiscard]] QString record(const QString& key) const { return m_storage->records.value(key); }

    // The saved times are written as local time without an offset, so the zone is fixed to keep
    // results independent of the machine.
    test::ScopedLocalTimeZone m_zone{"Australia/Melbourne"};
    std::shared_ptr<test::MemoryOfflineSessionStorage> m_storage =
        std::make_shared<test::MemoryOfflineSessionStorage>();
    std::shared_ptr<TokenBoardCodec> m_codec = std::make_shared<TokenBoardCodec>();
    std::shared_ptr<test::FakePreferences> m_preferences = std::make_shared<test::FakePreferences>();
    // Built from the three members above, which therefore have to be declared before it.
    OfflineSessionStore m_store{OfflineSessionStore::kIterations, m_storage, m_codec, m_preferences};
};

// --- Credentials ---------------------------------------------------------------------------

TEST_F(OfflineSessionStoreTest, CredentialRecordIsSaltedPbkdf2OfThePassword) {
    // The padded, mixed-case name checks both uses of it: the record's key is trimmed and
    // lower-cased, while the stored username is trimmed and keeps its capitals.
    ASSERT_TRUE(
        runTask(m_store.rememberCredentials(QStringLiteral("  Anna.K "), QStringLiteral("pässwörd 1")))->has_value());

    const QString text = record(QStringLiteral("credential:anna.k"));
    EXPECT_EQ(keysOf(text), (QStringList{"username", "salt", "hash", "iterations"}));
    const QByteArray utf8 = text.toUtf8();
    auto parsed = parseJson(QByteArrayView(utf8));
    const JsonValue root = parsed->root();
    EXPECT_EQ(readText(root, "username"), QStringLiteral("Anna.K"));
    // The type matters as well as the value, because a count stored as text or as a real number is
    // refused when it is read.
    ASSERT_TRUE(jsonField(root, "iterations")->is_int64());
    EXPECT_EQ(readInt(root, "iterations"), 10000);
    const QByteArray salt = QByteArray::fromBase64(readText(root, "salt")->toLatin1());
    EXPECT_EQ(salt.size(), 16);
    // The salt differs from record to record, so the expected hash has to be computed with the
    // salt found in this one.
    EXPECT_EQ(readText(root, "hash"), referenceHash(QStringLiteral("pässwörd 1"), salt, 10000));

    // The lookup folds case in the same way as the key, so any capitalisation finds the record.
    EXPECT_TRUE(*runTask(m_store.hasCredentials(QStringLiteral("ANNA.K"))));
    EXPECT_TRUE(*runTask(m_store.verifyCredentials(QStringLiteral("anna.k"), QStringLiteral("pässwörd 1"))));
    EXPECT_FALSE(*runTask(m_store.verifyCredentials(QStringLiteral("anna.k"), QStringLiteral("pässwörd 2"))));
    EXPECT_FALSE(*runTask(m_store.hasCredentials(QStringLiteral("bob"))));

    // Every remembering takes a new salt.
    runTask(m_store.rememberCredentials(QStringLiteral("anna.k"), QStringLiteral("pässwörd 1")));
    // The second call overwrote the record under the same key, so its salt can be compared with
    // the first one although the password is the same.
    const QByteArray again = record(QStringLiteral("credential:anna.k")).toUtf8();
    EXPECT_NE(QByteArray::fromBase64(readText(parseJson(QByteArrayView(again))->root(), "salt")->toLatin1()), salt);
}

struct CredentialCase {
    const char* name;
    // A function, so the hashing, which is slow at high counts, happens inside the test that needs
    // it and not while the cases are being listed.
    std::function<QString()> record;
    // What hasCredentials answers. A stored JSON object is enough for true, even if its fields are
    // unusable; an array or broken JSON gives false.
    bool exists;
    bool verifies;
};

// GoogleTest finds this through the type's namespace and prints the case name in failures instead
// of the bytes of the struct.
void PrintTo(const CredentialCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredCredential : public OfflineSessionStoreTest, public ::testing::WithParamInterface<CredentialCase> {};

TEST_P(StoredCredential, VerifiesWithTheRecordsOwnSaltAndCount) {
    // The record goes straight into the storage, because rememberCredentials would choose the salt
    // and count itself.
    m_storage->records.insert(QStringLiteral("credential:anna"), GetParam().record());
    EXPECT_EQ(*runTask(m_store.hasCredentials(QStringLiteral("Anna"))), GetParam().exists);
    // An unusable record has to give a plain false for the right password, not an error.
    EXPECT_EQ(*runTask(m_store.verifyCredentials(QStringLiteral("Anna"), QStringLiteral("letmein"))),
              GetParam().verifies);
}

// The count is inserted as raw JSON, so a case can give it the wrong type. The count written and
// the count hashed with are separate: "1000" with 10000 makes a record whose hash does not fit its
// own count.
QString credential(const QString& iterationsJson, int hashedWith) {
    const QString salt = QString::fromLatin1(fixedSalt().toBase64());
    return QStringLiteral(R"({"username":"Anna","salt":"%1","hash":"%2","iterations":%3})")
        .arg(salt, referenceHash(QStringLiteral("letmein"), fixedSalt(), hashedWith), iterationsJson);
}

// Each case runs as a test of its own, named by the function at the end, so names must be unique
// and free of spaces. Among the counts, 4294967296 is 2 to the power of 32 and would become 0 if
// cut to 32 bits, and 10000.0 is refused for being a real number although its value fits.
INSTANTIATE_TEST_SUITE_P(
    Records, StoredCredential,
    ::testing::Values(
        CredentialCase{"KnownVector", [] { return credential(QStringLiteral("10000"), 10000); }, true, true},
        CredentialCase{"OtherCountStaysValid", [] { return credential(QStringLiteral("1000"), 1000); }, true, true},
        CredentialCase{"CountMustMatchTheHash", [] { return credential(QStringLiteral("1000"), 10000); }, true, false},
        // A count past the limit is refused unchecked, even with a hash that matches it.
        CredentialCase{"CountAtTheLimit",
                       [] {
                           // The limit is inclusive: a record with exactly this count is still
                           // checked and accepted.
                           return credential(QString::number(OfflineSessionStore::kMaxIterations),
                                             OfflineSessionStore::kMaxIterations);
                       },
                       true, true},
        CredentialCase{"CountAboveTheLimit",
                       [] {
                           return credential(QString::number(OfflineSessionStore::kMaxIterations + 1),
                                             OfflineSessionStore::kMaxIterations + 1);
                       },
                       true, false},
        CredentialCase{"CountBeyondAnInt", [] { return credential(QStringLiteral("4294967296"), 1); }, true, false},
        CredentialCase{"CountAsText", [] { return credential(QStringLiteral("\"10000\""), 10000); }, true, false},
        CredentialCase{"CountAsReal", [] { return credential(QStringLiteral("10000.0"), 10000); }, true, false},
        CredentialCase{"SaltNotText", [] { return QStringLiteral(R"({"salt":5,"hash":"AAAA","iterations":10000})"); },
                       true, false},
        CredentialCase{"SaltNotBase64",
                       [] { return QStringLiteral(R"({"salt":"%%%","hash":"AAAA","iterations":10000})"); }, true,
                       false},
        CredentialCase{"NoHash", [] { return QStringLiteral(R"({"salt":"AAAA","iterations":10000})"); }, true, false},
        CredentialCase{"NotAnObject", [] { return QStringLiteral("[1,2]"); }, false, false},
        CredentialCase{"NotJson", [] { return QStringLiteral("{\"salt\":"); }, false, false}),
    [](const ::testing::TestParamInfo<CredentialCase>& info) { return std::string(info.param.name); });

// Every record the store writes stays under the limit its reader applies.
TEST(OfflineSessionStoreLimits, AStoreCannotWriteCountsItsReaderRefuses) {
    // Checks the standard count at compile time; the constructor checks whatever count it is
    // given.
    static_assert(OfflineSessionStore::kIterations <= OfflineSessionStore::kMaxIterations);
    const auto storage = std::make_shared<test::MemoryOfflineSessionStorage>();
    EXPECT_NO_THROW(OfflineSessionStore(OfflineSessionStore::kMaxIterations, storage));
    // Refusing the count here matters because a record written with it could never be verified
    // again, and the person would be locked out of offline sign-in.
    EXPECT_THROW(OfflineSessionStore(OfflineSessionStore::kMaxIterations + 1, storage), std::invalid_argument);
}

// --- Sessions and the index --------------------------------------------------------------

TEST_F(OfflineSessionStoreTest, SessionIsSavedPerUserAndBranchAndLoadsBackEqual) {
    // The last argument is in microseconds: 120000 is 120 ms and appears as ".120" in the text
    // below.
    const OfflineSession saved = session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 14, 7, 9, 120000));
    ASSERT_TRUE(runTask(m_store.saveSession(saved))->has_value());

    const QString document = record(QStringLiteral("session:anna@3"));
    EXPECT_EQ(keysOf(document),
              (QStringList{"saved_at", "user_information", "access_token", "refresh_token", "board"}));
    // The time stands first and has no zone offset, so it is read back as local time.
    EXPECT_TRUE(document.startsWith(QStringLiteral(R"({"saved_at":"2024-03-05T14:07:09.120","user_information":{)")))
        << document.toStdString();
    // A session without a board still writes the field, as null.
    EXPECT_TRUE(document.endsWith(QStringLiteral(R"("access_token":"at-3","refresh_token":"rt-3","board":null})")))
        << document.toStdString();

    // User and branch are trimmed and the user is lower-cased, so this finds "session:anna@3".
    EXPECT_EQ(runTask(m_store.loadSession(QStringLiteral(" ANNA "), QStringLiteral(" 3 "))),
              std::optional<OfflineSession>(saved));
    // A session belongs to one user and one branch together; changing either finds nothing, which
    // is an empty result and not a failure.
    EXPECT_EQ(*runTask(m_store.loadSession(QStringLiteral("anna"), QStringLiteral("7"))), std::nullopt);
    EXPECT_EQ(*runTask(m_store.loadSession(QStringLiteral("bob"), QStringLiteral("3"))), std::nullopt);
}

TEST_F(OfflineSessionStoreTest, MicrosecondsAreWrittenOnlyWhenThere) {
    // 120500 microseconds are not whole milliseconds, so six digits are written instead of three
    // and the time reads back exactly.
    runTask(m_store.saveSession(session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 14, 7, 9, 120500))));
    EXPECT_TRUE(record(QStringLiteral("session:anna@3"))
                    .startsWith(QStringLiteral(R"({"saved_at":"2024-03-05T14:07:09.120500",)")));
    const auto loaded = runTask(m_store.loadSession(QStringLiteral("anna"), QStringLiteral("3")));
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->savedAt, DateTime::local(2024, 3, 5, 14, 7, 9, 120500));
}

TEST_F(OfflineSessionStoreTest, IndexKeepsOneEntryPerBranchLatestLast) {
    runTask(m_store.saveSession(session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 10))));
    runTask(m_store.saveSession(session(QStringLiteral("7"), DateTime::local(2024, 3, 5, 11))));
    // Saving branch 3 again drops its 10:00 entry and appends one for 12:00, which leaves branch 7
    // in front.
    runTask(m_store.saveSession(session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 12))));

    const auto branches = runTask(m_store.savedBranches(QStringLiteral("anna")));
    ASSERT_TRUE(branches);
    ASSERT_EQ(branches->size(), 2);
    EXPECT_EQ((*branches)[0].branch.id, QStringLiteral("7"));
    EXPECT_EQ((*branches)[0].savedAt, DateTime::local(2024, 3, 5, 11));
    EXPECT_EQ((*branches)[1].branch, sampleSession(QStringLiteral("3")).branch);
    EXPECT_EQ((*branches)[1].savedAt, DateTime::local(2024, 3, 5, 12));

    const QString index = record(QStringLiteral("branches:anna"));
    // An entry holds the whole branch record and not just its id, so the list can be read without
    // opening the session documents.
    EXPECT_TRUE(index.startsWith(
        QStringLiteral(R"([{"branch":{"company_name":"Tembra Foods","fk_company":"2","id":"7","name":"Harbour & Co",)"
                       R"("country":"AU","timezone":"Australia/Melbourne"},"saved_at":"2024-03-05T11:00:00.000"},)")))
        << index.toStdString();
}

TEST_F(OfflineSessionStoreTest, SessionsWithoutUserOrBranchAreNotSaved) {
    // Three ways to have no usable key: no branch, a user name of spaces and a branch id of
    // spaces. Blank counts as missing because both parts are trimmed.
    OfflineSession noBranch = session(QStringLiteral("3"), DateTime::local(2024, 3, 5));
    noBranch.userInformation.branch.reset();
    OfflineSession blankUser = session(QStringLiteral("3"), DateTime::local(2024, 3, 5));
    blankUser.userInformation.user.username = QStringLiteral("  ");
    OfflineSession blankBranch = session(QStringLiteral(" "), DateTime::local(2024, 3, 5));

    for (const OfflineSession& unsaved : {noBranch, blankUser, blankBranch}) {
        // Skipping such a session is reported as success, so callers need no special case for it.
        EXPECT_TRUE(runTask(m_store.saveSession(unsaved))->has_value());
    }
    // Not even the index is touched.
    EXPECT_EQ(m_storage->writeCount, 0);
}

TEST_F(OfflineSessionStoreTest, BoardGoesThroughTheCodecAndSurvivesSavesWithoutOne) {
    OfflineSession first = session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 10));
    runTask(m_store.saveSession(first));
    EXPECT_TRUE(record(QStringLiteral("session:anna@3")).endsWith(QStringLiteral(R"("board":null})")));

    OfflineSession withBoard = session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 11));
    // The lists are current, hold and recent, in that order. The empty last one is written as []
    // and not left out.
    withBoard.board = OfflineBoard{{m_codec->ticket(R"({"id":"t1"})"), m_codec->ticket(R"({"id":"t2"})")},
                                   {m_codec->ticket(R"({"id":"h1"})")},
                                   {}};
    runTask(m_store.saveSession(withBoard));
    const QString boardJson =
        QStringLiteral(R"("board":{"current":[{"id":"t1"},{"id":"t2"}],"hold":[{"id":"h1"}],"recent":[]}})");
    EXPECT_TRUE(record(QStringLiteral("session:anna@3")).endsWith(boardJson));

    // The board still loading: the save keeps the board saved before.
    runTask(m_store.saveSession(session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 12))));
    EXPECT_TRUE(record(QStringLiteral("session:anna@3")).endsWith(boardJson));

    const auto loaded = runTask(m_store.loadSession(QStringLiteral("anna"), QStringLiteral("3")));
    ASSERT_TRUE(loaded && *loaded && (*loaded)->board);
    const OfflineBoard& board = *(*loaded)->board;
    ASSERT_EQ(board.current.size(), 2);
    EXPECT_EQ(m_codec->snapshotOf(board.current[1]), QByteArray(R"({"id":"t2"})"));
    ASSERT_EQ(board.hold.size(), 1);
    EXPECT_TRUE(board.recent.isEmpty());
    // The time comes from the latest save although the board is older, so savedAt does not tell
    // the age of the board.
    EXPECT_EQ((*loaded)->savedAt, DateTime::local(2024, 3, 5, 12));
}

// A record with a board is made on a thread of its own, and saves still reach the disk in
// the order they were asked for: one made while the board is loading, which keeps the board
// saved before, waits for the save before it to be written rather than reading the record
// ahead of it.
TEST_F(OfflineSessionStoreTest, ASaveWaitsForTheSaveBeforeItToBeWritten) {
    OfflineSession withBoard = session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 11));
    withBoard.board = OfflineBoard{{m_codec->ticket(R"({"id":"t1"})")}, {}, {}};
    // Makes the first save's write wait at the storage's disk gate until the test opens it.
    m_storage->slow = true;

    QCoro::Task<Result<void>> first = m_store.saveSession(withBoard);
    // The second save is asked for once the first is known to be waiting at the disk, which makes
    // the overlap certain and not a matter of timing.
    ASSERT_TRUE(test::waitUntil([&] { return m_storage->disk.waiting() == 1; }));
    QCoro::Task<Result<void>> second =
        m_store.saveSession(session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 12)));
    // Until this point no record exists. A second save that had read ahead would have found no
    // board to keep and written null.
    m_storage->disk.open();
    const auto firstSaved = runTask(std::move(first));
    const auto secondSaved = runTask(std::move(second));
    EXPECT_TRUE(firstSaved && firstSaved->has_value());
    EXPECT_TRUE(secondSaved && secondSaved->has_value());

    EXPECT_TRUE(record(QStringLiteral("session:anna@3"))
                    .endsWith(QStringLiteral(R"("board":{"current":[{"id":"t1"}],"hold":[],"recent":[]}})")));
    const auto loaded = runTask(m_store.loadSession(QStringLiteral("anna"), QStringLiteral("3")));
    ASSERT_TRUE(loaded && *loaded);
    // The time of the second save together with the board of the first shows that both were
    // written, in order.
    EXPECT_EQ((*loaded)->savedAt, DateTime::local(2024, 3, 5, 12));
    ASSERT_TRUE((*loaded)->board);
    ASSERT_EQ((*loaded)->board->current.size(), 1);
    EXPECT_EQ(m_codec->snapshotOf((*loaded)->board->current[0]), QByteArray(R"({"id":"t1"})"));
}

// The board is written into the record as it goes: a ticket the codec cannot write, half-way
// through, fails the save and leaves the record saved before as it was.
TEST_F(OfflineSessionStoreTest, ABoardThatCannotBeWrittenFailsTheSaveAndKeepsTheRecord) {
    OfflineSession first = session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 10));
    first.board = OfflineBoard{{m_codec->ticket(R"({"id":"t1"})")}, {}, {}};
    // A good record has to exist first, so that there is something the failed save could damage.
    ASSERT_TRUE(runTask(m_store.saveSession(first))->has_value());
    const QString before = record(QStringLiteral("session:anna@3"));

    OfflineSession broken = session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 11));
    // The first ticket is written before the second one throws, so the failure comes when part of
    // the board is already in the text.
    broken.board = OfflineBoard{{m_codec->ticket(R"({"id":"t2"})"), m_codec->ticket(R"({"unwritable":1})")}, {}, {}};
    const auto saved = runTask(m_store.saveSession(broken));
    ASSERT_TRUE(saved);
    ASSERT_FALSE(saved->has_value());
    // The codec's exception does not escape from the save; its message arrives in the error of the
    // Result.
    EXPECT_TRUE(saved->error().message.contains(QStringLiteral("cannot write this ticket")));
    EXPECT_EQ(record(QStringLiteral("session:anna@3")), before);
}

// A stored session document with one part replaced.
QString editedDocument(const QString& document, const QString& from, const QString& to) {
    // QString::replace works in place, so it is applied to a copy. It changes each occurrence and
    // leaves the text as it is when there is none, so the searched part must match the stored text
    // exactly.
    QString edited = document;
    return edited.replace(from, to);
}

TEST_F(OfflineSessionStoreTest, MalformedSavedSessionsLoadAsNone) {
    runTask(m_store.saveSession(session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 10))));
    const QString good = record(QStringLiteral("session:anna@3"));
    const QString key = QStringLiteral("session:anna@3");

    // The cases start from the stored text, and the unedited one shows that the document itself
    // loads. A null token is read as absent, while a number in its place rejects the session. One
    // ticket the codec cannot read rejects the session too.
    const struct {
        const char* name;
        QString document;
        bool loads;
    } cases[] = {
        {"as saved", good, true},
        {"no saved_at", editedDocument(good, QStringLiteral(R"("saved_at":"2024-03-05T10:00:00.000",)"), {}), false},
        {"saved_at not a time", editedDocument(good, QStringLiteral("2024-03-05T10:00:00.000"), "yesterday"), false},
        {"token not text", editedDocument(good, QStringLiteral(R"("at-3")"), "3"), false},
        {"tokens null", editedDocument(good, QStringLiteral(R"("at-3")"), "null"), true},
        {"user information not a map",
         editedDocument(good, QStringLiteral(R"("user_information":{)"), R"("user_information":[{)"), false},
        {"not JSON", QStringLiteral("{\"saved_at\":"), false},
        {"unreadable ticket",
         editedDocument(good, QStringLiteral(R"("board":null)"), R"("board":{"current":[{"unreadable":1}]})"), false},
    };
    for (const auto& c : cases) {
        // Replaces the record of the round before, so the cases do not affect each other.
        m_storage->records.insert(key, c.document);
        const auto loaded = runTask(m_store.loadSession(QStringLiteral("anna"), QStringLiteral("3")));
        // Two levels are checked: the load itself must finish without throwing, and the optional
        // inside it says whether a session was found.
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(loaded->has_value(), c.loads) << c.name;
    }
}

// A branch zone the database does not know is no reason to call the saved session
// missing: sign-in accepts it, so the offline sign-in must find it too.
TEST_F(OfflineSessionStoreTest, ASessionWhoseBranchZoneIsUnknownStillLoads) {
    for (const QString& name : {QStringLiteral(""), QStringLiteral("Mars/Olympus")}) {
        SCOPED_TRACE(name.toStdString());
        OfflineSession saved = session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 10));
        // The name must come back exactly as written, since the loaded session is compared with
        // this one; a substitute zone would break the equality.
        saved.userInformation.branch->timezone = name;
        ASSERT_TRUE(runTask(m_store.saveSession(saved))->has_value());
        EXPECT_EQ(runTask(m_store.loadSession(QStringLiteral("anna"), QStringLiteral("3"))),
                  std::optional<OfflineSession>(saved));
        // Resuming must not stumble over the zone either.
        EXPECT_TRUE(runTask(m_store.resumeSession(saved))->has_value());
    }
}

TEST_F(OfflineSessionStoreTest, BoardListsSkipWhatIsNotATicket) {
    runTask(m_store.saveSession(session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 10))));
    // The edit puts a text where the current list belongs, a number in front of a ticket in hold,
    // and leaves out recent.
    m_storage->records.insert(
        QStringLiteral("session:anna@3"),
        editedDocument(record(QStringLiteral("session:anna@3")), QStringLiteral(R"("board":null)"),
                       R"("board":{"current":"none","hold":[7,{"id":"h1"}]})"));
    const auto loaded = runTask(m_store.loadSession(QStringLiteral("anna"), QStringLiteral("3")));
    ASSERT_TRUE(loaded && *loaded && (*loaded)->board);
    // A list of the wrong type and a missing list both read as empty, and an item that is not an
    // object is passed over. That is milder than an object the codec refuses, which rejects the
    // session.
    EXPECT_TRUE((*loaded)->board->current.isEmpty());
    ASSERT_EQ((*loaded)->board->hold.size(), 1);
    EXPECT_EQ(m_codec->snapshotOf((*loaded)->board->hold[0]), QByteArray(R"({"id":"h1"})"));
    EXPECT_TRUE((*loaded)->board->recent.isEmpty());
}

TEST_F(OfflineSessionStoreTest, IndexSkipsEntriesWithoutATimeAndFailsWholeOnABadBranch) {
    const QString branch = QStringLiteral(
        R"({"company_name":"Tembra Foods","fk_company":"2","id":"%1","name":"B","country":"AU","timezone":"UTC"})");
    // Of the six items the first and the last are usable. Between them are a time that does not
    // parse, a missing time, a branch that is text and a bare number.
    const QString index = QStringLiteral(R"([{"branch":%1,"saved_at":"2024-03-05T10:00:00.000"},)"
                                         R"({"branch":%2,"saved_at":"soon"},)"
                                         R"({"branch":%3},)"
                                         R"({"branch":"3","saved_at":"2024-03-05T10:00:00.000"},)"
                                         R"(5,)"
                                         R"({"branch":%4,"saved_at":"2024-03-06T10:00:00.000"}])")
                              .arg(branch.arg("3"), branch.arg("4"), branch.arg("5"), branch.arg("6"));
    m_storage->records.insert(QStringLiteral("branches:anna"), index);
    auto branches = runTask(m_store.savedBranches(QStringLiteral("Anna")));
    ASSERT_TRUE(branches);
    // The usable entries keep their order, with the gaps closed: branch 3, then branch 6.
    ASSERT_EQ(branches->size(), 2);
    EXPECT_EQ((*branches)[0].branch.id, QStringLiteral("3"));
    EXPECT_EQ((*branches)[1].branch.id, QStringLiteral("6"));

    // Takes the company name out of branch 6. A branch object that cannot be read empties the
    // whole list, including the valid entry for branch 3, while an entry without a time is just
    // skipped.
    m_storage->records.insert(
        QStringLiteral("branches:anna"),
        editedDocument(index, QStringLiteral(R"({"company_name":"Tembra Foods","fk_company":"2","id":"6")"),
                       R"({"fk_company":"2","id":"6")"));
    branches = runTask(m_store.savedBranches(QStringLiteral("Anna")));
    ASSERT_TRUE(branches);
    EXPECT_TRUE(branches->isEmpty());

    // An index that is an object instead of an array also reads as empty.
    m_storage->records.insert(QStringLiteral("branches:anna"), QStringLiteral(R"({"branch":{}})"));
    EXPECT_TRUE(runTask(m_store.savedBranches(QStringLiteral("Anna")))->isEmpty());
}

TEST_F(OfflineSessionStoreTest, ResumeWritesTokensAndBranchKeepingWhatIsMissing) {
    // An earlier token is in place, so the test can tell leaving it alone from clearing it.
    m_preferences->seed("refreshToken", QStringLiteral("rt-old"));
    OfflineSession saved = session(QStringLiteral("3"), DateTime::local(2024, 3, 5, 10));
    // A saved session may lack a token. Resuming then writes the access token and the branch id
    // but keeps the refresh token already stored.
    saved.refreshToken.reset();

    ASSERT_TRUE(runTask(m_store.resumeSession(saved))->has_value());

    EXPECT_EQ(m_preferences->getValue<QString>("accessToken"), QStringLiteral("at-3"));
    EXPECT_EQ(m_preferences->getValue<QString>("refreshToken"), QStringLiteral("rt-old"));
    EXPECT_EQ(m_preferences->getValue<QString>("selectedBranch"), QStringLiteral("3"));

    // Failed preference writes have to reach the caller as an error, or a session would seem
    // resumed without its tokens.
    m_preferences->setFailWrites(true);
    EXPECT_FALSE(runTask(m_store.resumeSession(saved))->has_value());
}

// --- The store over box storage -------------------------------------------------------------

TEST(OfflineSessionStoreOnBoxes, RecordsLiveInTheOfflineSessionsBoxAcrossRuns) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const test::ScopedLocalTimeZone zone("Australia/Melbourne");
    // Stands for one start of the app: a new service over the same folder, made the current
    // instance. HiveOfflineSessionStorage is given no service of its own, so this has to run
    // before a store is used.
    auto open = [&] {
        auto hive = std::make_shared<SqliteLocalHiveService>(folder.path());
        runTask(hive->initService());
        LocalHiveService::setInstance(hive);
        return hive;
    };
    auto preferences = std::make_shared<test::FakePreferences>();
    // The refresh token is left unset, so the comparison after reopening also covers an absent
    // token.
    OfflineSession saved;
    saved.userInformation = sampleSession(QStringLiteral("3"));
    saved.accessToken = QStringLiteral("at-3");
    saved.savedAt = DateTime::local(2024, 3, 5, 10);
    {
        auto hive = open();
        OfflineSessionStore store(OfflineSessionStore::kIterations, std::make_shared<HiveOfflineSessionStorage>(),
                                  nullptr, preferences);
        runTask(store.rememberCredentials(QStringLiteral("Anna"), QStringLiteral("letmein")));
        runTask(store.saveSession(saved));
        // Reads the box directly to show that the records really land there, under the same keys
        // as in the storage used by the tests above.
        auto text = runTask(hive->getValue<QString>(QString::fromLatin1(LocalHiveService::offlineSessionsBox),
                                                    QStringLiteral("branches:anna")));
        ASSERT_TRUE(text && *text);
    }
    // The second run gets a new service and a new store, so what it finds must have come from the
    // folder.
    auto hive = open();
    OfflineSessionStore store(OfflineSessionStore::kIterations, std::make_shared<HiveOfflineSessionStorage>(), nullptr,
                              preferences);
    EXPECT_TRUE(*runTask(store.verifyCredentials(QStringLiteral("anna"), QStringLiteral("letmein"))));
    EXPECT_EQ(runTask(store.loadSession(QStringLiteral("anna"), QStringLiteral("3"))),
              std::optional<OfflineSession>(saved));
    EXPECT_EQ(runTask(store.savedBranches(QStringLiteral("anna")))->size(), 1);
    // The instance is global, so it is cleared here to keep later tests from using a service whose
    // temporary folder is gone.
    LocalHiveService::setInstance(nullptr);
}

}  // namespace
}  // namespace kds
