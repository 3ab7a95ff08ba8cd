/*
 * Exercises a store that keeps typed values under keys in named boxes of an SQLite file, along
 * with the folder rights of two other stores. Most tests open a service on a temporary folder and
 * use the fixture's put and get, which run the service's coroutines to their end. A second service
 * on the same folder plays the part of a restart. Boxes have to be opened by initService before
 * they take or give values. A refused read or write comes back as nothing or false and can leave a
 * log line, while a failed opening is thrown.
 */
#include "core/json/json.h"
#include "core/services/local_hive_service.h"
#include "core/services/persisted_state_storage.h"
#include "core/services/shared_preferences_service.h"
#include "core/services/sqlite_database.h"

#include "storage_test_support.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace kds {
namespace {

using test::runTask;

constexpr auto notesBox = LocalHiveService::orderItemNotesBox;
constexpr auto queueBox = LocalHiveService::offlineRequestQueueBox;
constexpr auto sessionsBox = LocalHiveService::offlineSessionsBox;

// The queue's own round trip, written the way its store will be: inside a coroutine,
// with the value built in the call.
QCoro::Task<QStringList> saveAndLoadPending(LocalHiveService* hive) {
    JsonWriter writer;
    writer.startArray();
    writer.startObject();
    writer.field("id", "r1");
    writer.endObject();
    writer.endArray();
    // The strings and the BoxList are temporaries of the awaited expression, so they live in the
    // coroutine's frame until the write has finished.
    const bool saved = co_await hive->putValueByKey(QString::fromLatin1(queueBox), QStringLiteral("pending"),
                                                    BoxList{writer.toByteArray()});
    // Written as an optional that holds a text and read below as a plain QString, so a filled
    // optional has to be stored as an ordinary text.
    const bool noted = co_await hive->putValueByKey(QString::fromLatin1(notesBox), QStringLiteral("order_1_previous"),
                                                    std::optional<QString>(QStringLiteral("old note")));
    auto pending = co_await hive->getValue<BoxList>(QString::fromLatin1(queueBox), QStringLiteral("pending"));
    auto note = co_await hive->getValue<QString>(QString::fromLatin1(notesBox), QStringLiteral("order_1_previous"));
    // The outcome of each step is gathered as a word, so one comparison in the test shows which of
    // the four steps went wrong.
    QStringList seen;
    seen << (saved ? "saved" : "not saved") << (noted ? "noted" : "not noted");
    if (pending) {
        seen << QString::fromUtf8(pending->json);
    }
    seen << note.value_or("no note");
    co_return seen;
}

// All of a literal's bytes, NULs included.
template <qsizetype N>
QByteArray withNulls(const char (&bytes)[N]) {
    // N counts the literal's closing NUL, which is left out. The length has to be passed because a
    // QByteArray made from a bare pointer would stop at the first NUL inside the text.
    return QByteArray(bytes, N - 1);
}

class LocalHiveServiceTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a folder that
    // was not made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A fresh service on the test's folder, opened.
    std::unique_ptr<SqliteLocalHiveService> openHive() {
        // An EXPECT is used for the opening because ASSERT needs a function that returns void. If
        // opening fails, the test goes on with a service whose boxes may be closed.
        auto hive = std::make_unique<SqliteLocalHiveService>(m_dir.path());
        EXPECT_TRUE(runTask(hive->initService()).has_value());
        return hive;
    }

    template <typename T>
    std::optional<T> get(LocalHiveService& hive, const char* box, const QString& key) {
        // Two layers of optional are folded into one: the outer says whether the task gave a
        // result, the inner whether a value of kind T was found. A test that has to tell these
        // apart must call runTask itself.
        auto read = runTask(hive.getValue<T>(QString::fromLatin1(box), key));
        return read ? *read : std::nullopt;
    }
    template <typename T>
    bool put(LocalHiveService& hive, const char* box, const QString& key, const T& value) {
        // A task that gives no result counts as a failed write.
        return runTask(hive.putValueByKey(QString::fromLatin1(box), key, value)).value_or(false);
    }

    // The folder is removed with its contents when the fixture goes. The services are locals of
    // the tests, so they are gone before that.
    QTemporaryDir m_dir;
};

// Each kind goes in and comes back as itself, also after the storage is opened again on
// the same folder; asking for another kind gives nothing rather than a converted value.
TEST_F(LocalHiveServiceTest, ValuesKeepTheirKindAcrossARestart) {
    const QByteArray requests = R"([{"id":"r1","body":{"ticket_id_":[4,5]},"attempts":0}])";
    const QByteArray session = R"({"user":"ana","board":{"current":[]}})";
    {
        // This service is destroyed at the end of the block, so the reads below have to come from
        // the file and not from its memory.
        auto hive = openHive();
        EXPECT_TRUE(put(*hive, sessionsBox, "text", QStringLiteral("caf\u00e9 \"quoted\"")));
        // This is 2 to the power 53, plus 1, the first positive whole number a double cannot hold.
        // Passing through a double would bring it back as 9007199254740992.
        EXPECT_TRUE(put(*hive, sessionsBox, "integer", qint64{9007199254740993}));
        // A real without a fraction is the case most easily taken for an integer, so its kind has
        // to be kept along with its value.
        EXPECT_TRUE(put(*hive, sessionsBox, "whole real", 2.0));
        EXPECT_TRUE(put(*hive, sessionsBox, "real", 1.5));
        EXPECT_TRUE(put(*hive, sessionsBox, "truth", false));
        EXPECT_TRUE(put(*hive, sessionsBox, "texts", QStringList{"a", "b"}));
        EXPECT_TRUE(put(*hive, queueBox, "pending", BoxList{requests}));
        EXPECT_TRUE(put(*hive, sessionsBox, "map", BoxMap{session}));
        // An empty optional is stored as a null entry, which is not the same as having no entry.
        EXPECT_TRUE(put(*hive, notesBox, "order_1_previous", std::optional<QString>()));
    }
    auto hive = openHive();
    EXPECT_EQ(get<QString>(*hive, sessionsBox, "text"), QStringLiteral("caf\u00e9 \"quoted\""));
    EXPECT_EQ(get<qint64>(*hive, sessionsBox, "integer"), qint64{9007199254740993});
    EXPECT_EQ(get<double>(*hive, sessionsBox, "whole real"), 2.0);
    EXPECT_EQ(get<double>(*hive, sessionsBox, "real"), 1.5);
    EXPECT_EQ(get<bool>(*hive, sessionsBox, "truth"), false);
    EXPECT_EQ(get<QStringList>(*hive, sessionsBox, "texts"), (QStringList{"a", "b"}));
    EXPECT_EQ(get<BoxMap>(*hive, sessionsBox, "map"), BoxMap{session});

    const auto pending = get<BoxList>(*hive, queueBox, "pending");
    ASSERT_TRUE(pending);
    // The queue is parsed and compared by its ids, not by its bytes.
    const auto document = parseJson(pending->json);
    ASSERT_TRUE(document);
    const auto list = asArray(document->root());
    ASSERT_TRUE(list);
    QStringList ids;
    for (const auto request : *list) {
        ids.append(readText(request, "id").value_or("?"));
    }
    EXPECT_EQ(ids, QStringList{"r1"});

    // Reading as BoxValue shows that the entry exists and is null. Reading the same key as QString
    // gives nothing, just as a missing key would.
    const auto note = get<BoxValue>(*hive, notesBox, "order_1_previous");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isNull());
    EXPECT_EQ(get<QString>(*hive, notesBox, "order_1_previous"), std::nullopt);

    // Kinds are strict.
    EXPECT_EQ(get<double>(*hive, sessionsBox, "integer"), std::nullopt);
    // There is no conversion even where none of the value would be lost: 2.0 is not given out as
    // the integer 2.
    EXPECT_EQ(get<qint64>(*hive, sessionsBox, "whole real"), std::nullopt);
    EXPECT_EQ(get<QString>(*hive, sessionsBox, "truth"), std::nullopt);
    // A BoxList and a QStringList are separate kinds, although both hold lists. The same goes for
    // a map that is asked for as a list.
    EXPECT_EQ(get<QStringList>(*hive, queueBox, "pending"), std::nullopt);
    EXPECT_EQ(get<BoxList>(*hive, sessionsBox, "map"), std::nullopt);
    EXPECT_EQ(get<QString>(*hive, sessionsBox, "missing"), std::nullopt);
}

TEST_F(LocalHiveServiceTest, CallsMadeInsideACoroutineRoundTrip) {
    auto hive = openHive();
    EXPECT_EQ(runTask(saveAndLoadPending(hive.get())), (QStringList{"saved", "noted", R"([{"id":"r1"}])", "old note"}));
}

// A text handed over as UTF-8 (a saved session of megabytes) is stored byte for byte as the
// same text given as a QString, so either reads back the same; bytes that are not UTF-8 are
// replaced as QString::fromUtf8 replaces them. The UTF-8 calls, which make and take apart the
// stored form on the worker, store and read the same.
TEST_F(LocalHiveServiceTest, AUtf8TextIsStoredAsTheSameTextGivenAsAQString) {
    // The texts cover JSON escapes, control characters, characters of two to four bytes, a byte
    // order mark at the start and elsewhere, and broken sequences. Entries with escapes for NUL go
    // through withNulls, since they would otherwise be cut short.
    const QList<QByteArray> texts{
        "",
        "plain",
        R"({"board":{"current":[{"note":"say \"hi\"","path":"a\\b/c"}]}})",
        withNulls("quote \" backslash \\ slash / delete \x7f"),
        withNulls("controls \x00\x01\x08\x09\x0a\x0b\x0c\x0d\x1f end"),
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x94 \xef\xbb\xbf",
        "\xef\xbb\xbfleading mark",
        "bad \xff byte, cut \xe2\x82, surrogate \xed\xa0\x80, overlong \xc0\xaf",
    };
    auto hive = openHive();
    for (const QByteArray& utf8 : texts) {
        // The trace is in hex because several of the texts hold control or invalid bytes that
        // would not print readably.
        SCOPED_TRACE(utf8.toHex().toStdString());
        // Compares the stored forms before the store is involved, so a difference in encoding
        // shows up apart from a fault in writing or reading.
        EXPECT_EQ(BoxValue::utf8Text(utf8).json(), BoxValue::text(QString::fromUtf8(utf8)).json());
        EXPECT_TRUE(runTask(hive->writeValue(QString::fromLatin1(sessionsBox), QStringLiteral("session"),
                                             BoxValue::utf8Text(utf8)))
                        .value_or(false));
        EXPECT_EQ(get<QString>(*hive, sessionsBox, "session"), QString::fromUtf8(utf8));

        const QString box = QString::fromLatin1(sessionsBox);
        // The paths are crossed: this text is written by the UTF-8 call and read by readValue,
        // while "session" was written by writeValue and is read by the UTF-8 call. A fault in one
        // direction therefore cannot be hidden by a matching one in the other.
        EXPECT_TRUE(runTask(hive->writeUtf8Text(box, QStringLiteral("utf8"), utf8)).value_or(false));
        const auto stored = runTask(hive->readValue(box, QStringLiteral("utf8")));
        ASSERT_TRUE(stored && *stored);
        EXPECT_EQ((*stored)->json(), BoxValue::text(QString::fromUtf8(utf8)).json());
        // The expected bytes go through QString and back. For broken input they are the repaired
        // text and differ from what was written.
        EXPECT_EQ(runTask(hive->readUtf8Text(box, QStringLiteral("session"))),
                  std::optional<std::optional<QByteArray>>(QString::fromUtf8(utf8).toUtf8()));
    }
    const QString box = QString::fromLatin1(sessionsBox);
    ASSERT_TRUE(put(*hive, sessionsBox, "integer", 7));
    // The filled outer optional says the read itself worked, and the empty inner one that no text
    // was found. A stored number and a missing key look the same here.
    EXPECT_EQ(runTask(hive->readUtf8Text(box, QStringLiteral("integer"))),
              std::make_optional(std::optional<QByteArray>()));
    EXPECT_EQ(runTask(hive->readUtf8Text(box, QStringLiteral("missing"))),
              std::make_optional(std::optional<QByteArray>()));
}

TEST_F(LocalHiveServiceTest, AskingForAListWhereATextIsStoredGivesNothing) {
    auto hive = openHive();
    // The text starts and ends with brackets, so the answer has to follow the kind that was stored
    // and not the look of the content.
    ASSERT_TRUE(put(*hive, queueBox, "pending", QStringLiteral("[not a list]")));
    EXPECT_EQ(get<BoxList>(*hive, queueBox, "pending"), std::nullopt);
    EXPECT_EQ(get<QStringList>(*hive, queueBox, "pending"), std::nullopt);
    EXPECT_EQ(get<QString>(*hive, queueBox, "pending"), QStringLiteral("[not a list]"));
}

TEST_F(LocalHiveServiceTest, WritingAListOrMapThatIsNotOneStoresNothing) {
    auto hive = openHive();
    // A valid empty list goes in first, so that the check below can show that a refused write
    // leaves the earlier value in place.
    ASSERT_TRUE(put(*hive, queueBox, "pending", BoxList{"[]"}));
    test::LogCapture log;
    // Three ways to be refused: an object given as a list, JSON that is cut short, and a list
    // given as a map.
    EXPECT_FALSE(put(*hive, queueBox, "pending", BoxList{R"({"a":1})"}));
    EXPECT_FALSE(put(*hive, queueBox, "pending", BoxList{"[1,"}));
    EXPECT_FALSE(put(*hive, sessionsBox, "map", BoxMap{"[]"}));
    EXPECT_TRUE(log.contains(QStringLiteral("Writing box \"offline_request_queue_box\" refused")));
    EXPECT_EQ(get<BoxList>(*hive, queueBox, "pending"), BoxList{"[]"});
    EXPECT_EQ(get<BoxValue>(*hive, sessionsBox, "map"), std::nullopt);
}

TEST_F(LocalHiveServiceTest, HasKeyAndDeleteWorkOnTheNotesBoxOnly) {
    auto hive = openHive();
    // The same key is put into two boxes because hasKey and deleteValueByKey take no box name.
    // Only the entry in the notes box may be found or removed by them.
    ASSERT_TRUE(put(*hive, notesBox, "shared", QStringLiteral("note")));
    ASSERT_TRUE(put(*hive, sessionsBox, "shared", QStringLiteral("session")));
    ASSERT_TRUE(put(*hive, sessionsBox, "elsewhere", QStringLiteral("session")));
    ASSERT_TRUE(put(*hive, notesBox, "null note", std::nullopt));

    EXPECT_EQ(runTask(hive->hasKey("shared")), true);
    EXPECT_EQ(runTask(hive->hasKey("elsewhere")), false);
    // A key whose value is null still counts as present, though reading it as a text would give
    // nothing.
    EXPECT_EQ(runTask(hive->hasKey("null note")), true);

    EXPECT_EQ(runTask(hive->deleteValueByKey("shared")), true);
    // Deleting a key the notes box does not hold succeeds and changes nothing, so true does not
    // mean that an entry was removed.
    EXPECT_EQ(runTask(hive->deleteValueByKey("elsewhere")), true);
    EXPECT_EQ(runTask(hive->hasKey("shared")), false);
    EXPECT_EQ(get<QString>(*hive, notesBox, "shared"), std::nullopt);
    EXPECT_EQ(get<QString>(*hive, sessionsBox, "shared"), QStringLiteral("session"));
    EXPECT_EQ(get<QString>(*hive, sessionsBox, "elsewhere"), QStringLiteral("session"));
}

TEST_F(LocalHiveServiceTest, ABoxThatIsNotOpenGivesNothingAndSaysWhy) {
    // Made directly instead of through openHive, because the first half needs a service that has
    // not been opened.
    SqliteLocalHiveService hive(m_dir.path());
    {
        // The inner block ends this capture before the second begins, so each looks only at the
        // lines of its own half.
        test::LogCapture log;
        EXPECT_EQ(get<QString>(hive, notesBox, "k"), std::nullopt);
        EXPECT_FALSE(put(hive, notesBox, "k", QStringLiteral("v")));
        EXPECT_EQ(runTask(hive.hasKey("k")), false);
        EXPECT_TRUE(log.contains(QStringLiteral("Box \"order_item_notes_box\" is not open")));
    }
    ASSERT_TRUE(runTask(hive.initService()));
    test::LogCapture log;
    // Opening the service does not admit arbitrary names: an unknown box is refused, not created.
    // The log gives the name as the caller wrote it, capitals included.
    EXPECT_FALSE(put(hive, "Unknown_Box", "k", QStringLiteral("v")));
    EXPECT_EQ(get<QString>(hive, "Unknown_Box", "k"), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("Box \"Unknown_Box\" is not open")));
    // Names are compared in lower case.
    EXPECT_TRUE(put(hive, "Order_Item_Notes_Box", "k", QStringLiteral("v")));
    EXPECT_EQ(get<QString>(hive, notesBox, "k"), QStringLiteral("v"));
}

TEST_F(LocalHiveServiceTest, OpensInAPrivateHiveFolderAndTwiceWithoutLoss) {
    auto hive = openHive();
    EXPECT_EQ(QDir::fromNativeSeparators(hive->folderPath()), QDir(m_dir.path()).filePath("hive"));
    for (const char* box : {LocalHiveService::orderItemNotesBox, LocalHiveService::orderNotesBox,
                            LocalHiveService::offlineRequestQueueBox, LocalHiveService::offlineSessionsBox}) {
        EXPECT_TRUE(hive->isBoxOpen(QString::fromLatin1(box))) << box;
    }
    ASSERT_TRUE(put(*hive, notesBox, "k", QStringLiteral("v")));
    // Opening again on a service that is already open must keep what was stored before.
    ASSERT_TRUE(runTask(hive->initService()));
    EXPECT_EQ(get<QString>(*hive, notesBox, "k"), QStringLiteral("v"));

    EXPECT_EQ(test::permissionsOf(QDir::fromNativeSeparators(hive->folderPath())),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = QDir::fromNativeSeparators(hive->filePath());
    EXPECT_EQ(test::permissionsOf(file), QFile::ReadOwner | QFile::WriteOwner);
    // In write-ahead mode SQLite keeps recent writes in this file beside the database, so it needs
    // the same narrow rights. Its presence is asserted first so that the rights are read from a
    // real file.
    ASSERT_TRUE(QFile::exists(file + "-wal"));
    EXPECT_EQ(test::permissionsOf(file + "-wal"), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(LocalHiveServiceTest, EveryStoreMakesItsDataFolderAndItsParentsOwnerOnlyWhateverTheUmask) {
    // The rights a folder would get from a process started with umask 0.
    struct UmaskGuard {
        // With a mask of 0, no rights are taken away from what is created, so owner-only rights
        // have to come from the store. The mask belongs to the whole process, hence the
        // destructor, which restores it even when an ASSERT leaves the test early.
        mode_t previous = ::umask(0);
        ~UmaskGuard() { ::umask(previous); }
    } umaskZero;
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    struct Case {
        const char* store;
        std::function<bool(const QString& folder)> open;
    };
    // The three classes differ in how they are opened, so each gets a small function that reports
    // success as a bool. The temporary service lives to the end of the full expression, and so
    // until runTask has returned.
    const Case cases[] = {
        {"boxes",
         [](const QString& folder) { return runTask(SqliteLocalHiveService(folder).initService()).has_value(); }},
        {"preferences",
         [](const QString& folder) { return runTask(SqliteSharedPreferencesService(folder).init()).has_value(); }},
        {"persisted state",
         [](const QString& folder) { return runTask(SqlitePersistedStateStorage(folder).init()).has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        const QString root = QDir(m_dir.path()).filePath(QString::fromLatin1(c.store));
        // None of these three levels exists yet. Each store gets a root of its own, so that it
        // cannot profit from folders another one has already made.
        const QString dataFolder = QDir(root).filePath("Organisation/Application");
        ASSERT_TRUE(c.open(dataFolder));
        for (const QString& made : {root, QDir(root).filePath("Organisation"), dataFolder}) {
            EXPECT_EQ(test::permissionsOf(made), ownerOnly) << made.toStdString();
        }
        // A data folder an earlier version left open is closed again.
        ASSERT_TRUE(QFile::setPermissions(dataFolder, ownerOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                          | QFile::WriteOther | QFile::ExeOther));
        // The folder exists this time, so the rights have to be set on a folder that is found and
        // not just on one that is created.
        ASSERT_TRUE(c.open(dataFolder));
        EXPECT_EQ(test::permissionsOf(dataFolder), ownerOnly);
    }
    // The folder above the first one made is not touched.
    EXPECT_EQ(test::permissionsOf(m_dir.path()), ownerOnly);
}

TEST_F(LocalHiveServiceTest, AFolderThatCannotBeMadeEndsTheStart) {
    // A plain file where the hive folder should be.
    QFile blocker(QDir(m_dir.path()).filePath("hive"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SqliteLocalHiveService hive(m_dir.path());
    // Unlike reads and writes, opening reports its failure with an exception, which is caught here
    // so that its message can be checked.
    const auto message = test::storageMessage(test::thrownBy(hive.initService()));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith("Box storage could not be opened")) << message->toStdString();
    EXPECT_FALSE(hive.isBoxOpen(QString::fromLatin1(notesBox)));
}

TEST_F(LocalHiveServiceTest, AWriteTheDiskRefusesIsReportedAndLeavesTheOldValue) {
    auto hive = openHive();
    ASSERT_TRUE(put(*hive, notesBox, "order_7_previous", QStringLiteral("old")));
    // Set up after the first write so that there is an old value to keep. From here on, writes to
    // this table fail while reads still work, as the last check needs.
    test::refuseWrites(QDir::fromNativeSeparators(hive->filePath()), "box_entries");

    test::LogCapture log;
    EXPECT_FALSE(put(*hive, notesBox, "order_7_previous", QStringLiteral("new")));
    // Comparing with false also demands that the task gave a result. The put helper would turn a
    // missing result into false as well.
    EXPECT_EQ(runTask(hive->deleteValueByKey("order_7_previous")), false);
    EXPECT_TRUE(log.contains(QStringLiteral("Writing box \"order_item_notes_box\" failed")));
    EXPECT_TRUE(log.contains(QStringLiteral("Deleting from box \"order_item_notes_box\" failed")));
    EXPECT_TRUE(log.contains(QStringLiteral("disk refused")));
    EXPECT_EQ(get<QString>(*hive, notesBox, "order_7_previous"), QStringLiteral("old"));
}

TEST_F(LocalHiveServiceTest, FileWorkRunsOffTheCallingThread) {
    SqliteLocalHiveService hive(m_dir.path());
    QMutex mutex;
    QList<QThread*> threads;
    hive.setFileWorkObserver([&]() {
        // The observer runs on the thread that does the file work, while the list belongs to the
        // test's thread, so both sides take the mutex.
        const QMutexLocker lock(&mutex);
        threads.append(QThread::currentThread());
    });
    ASSERT_TRUE(runTask(hive.initService()));
    ASSERT_TRUE(put(hive, notesBox, "k", QStringLiteral("v")));
    ASSERT_TRUE(get<QString>(hive, notesBox, "k"));
    ASSERT_TRUE(runTask(hive.hasKey("k")));
    ASSERT_TRUE(runTask(hive.deleteValueByKey("k")));

    const QMutexLocker lock(&mutex);
    // One entry for each of the five calls above: open, write, read, look up and delete. A call
    // that did its file work without the observer would show as a lower count.
    ASSERT_EQ(threads.size(), 5);
    for (QThread* thread : threads) {
        EXPECT_NE(thread, QThread::currentThread());
        // All of the work shares one thread besides being off the caller's, so the calls do not
        // touch the database from several threads.
        EXPECT_EQ(thread, threads.front());
    }
}

TEST_F(LocalHiveServiceTest, TheSharedInstanceCanBeReplaced) {
    auto replacement = std::make_shared<SqliteLocalHiveService>(m_dir.path());
    LocalHiveService::setInstance(replacement);
    EXPECT_EQ(&LocalHiveService::instance(), replacement.get());
    // The shared instance outlives the test, and the replacement works in this test's folder, so
    // it must not stay installed.
    LocalHiveService::setInstance(nullptr);
}

}  // namespace
}  // namespace kds
