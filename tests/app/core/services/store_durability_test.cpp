// The stores against power cuts, the way SQLite's own crash tests go about it: every SQLite
// file lies on a disk that keeps writes in memory until they are synced and, at a cut,
// throws away what was not (in the second mode, tearing the last write). A seeded run of
// enqueues on the offline queue, rotations of the tokens in the preferences and saves of the
// session for offline use is cut at random points; after each cut the stores are opened
// afresh, as after a restart. Nothing a store confirmed may be lost, and everything read
// back must be something that was written.

#include "app/shared/session/session_test_support.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/offline_request_queue.h"
#include "core/services/shared_preferences_service.h"
#include "shared/data/datasources/offline_session_storage.h"
#include "shared/data/datasources/offline_session_store.h"
#include "support/fake_scheduler.h"
#include "support/faulty_disk.h"
#include "support/task_runner.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kds::test {
namespace {

constexpr int kOperations = 1'000;
const QString kUser = QStringLiteral("Anna");
const QStringList kBranches = {QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("12")};
const DateTime kStart = DateTime::local(2024, 5, 1, 12);

// The stores of one run of the application over the data folder.
struct Stores {
    explicit Stores(const QString& folder)
        : hive(std::make_shared<SqliteLocalHiveService>(folder)),
          preferences(std::make_shared<SqliteSharedPreferencesService>(folder)) {
        runTask(hive->initService());
        LocalHiveService::setInstance(hive);
        runTask(preferences->init());
        queue = std::make_unique<OfflineRequestQueue>(OfflineRequestQueueDependencies{
            .scheduler = std::make_shared<FakeScheduler>(),
            .store = std::make_shared<HiveQueuedRequestStore>(hive),
            .sender = nullptr,
            .connectionStatus = &connectivity,
            .hasAccessToken = [] { return false; },
        });
        runTask(queue->init());
        sessions = std::make_unique<OfflineSessionStore>(
            OfflineSessionStore::kIterations, std::make_shared<HiveOfflineSessionStorage>(), nullptr, preferences);
    }
    // As the end of the process: every connection closed.
    ~Stores() {
        queue.reset();
        sessions.reset();
        LocalHiveService::setInstance(nullptr);
        hive.reset();
        preferences.reset();
    }

    InternetConnectionStatusService connectivity{[] { return nullptr; }};
    std::shared_ptr<SqliteLocalHiveService> hive;
    std::shared_ptr<SqliteSharedPreferencesService> preferences;
    std::unique_ptr<OfflineRequestQueue> queue;
    std::unique_ptr<OfflineSessionStore> sessions;
};

// What was written, and what must be read back: whatever a store confirmed, and whatever
// was read back after an earlier cut (it is on the disk).
class Written {
public:
    void enqueue(Stores& stores, int n) {
        const QueuedRequest request(QStringLiteral("ticket-item/mark-as-ready"),
                                    QStringLiteral("{\"ticket_item_id_\":[%1]}").arg(n).toUtf8(),
                                    QStringLiteral("Mark ready #%1").arg(n), kStart.addSecs(n));
        m_requests.push_back(request.id());
        if (runTask(stores.queue->enqueue(request)).value_or(false)) {
            m_kept.insert(request.id());
        }
    }

    void rotateTokens(Stores& stores, int n) {
        for (Token* token : {&m_access, &m_refresh}) {
            token->attempted = n;
            const auto written = runTask(stores.preferences->setValue(token->key, token->value(n)));
            if (written && *written) {
                token->kept = n;
            }
        }
    }

    void saveSession(Stores& stores, int n, const QString& branch) {
        OfflineSession session;
        session.userInformation = sampleSession(branch, kUser);
        session.accessToken = QStringLiteral("access-%1").arg(n);
        session.refreshToken = QStringLiteral("refresh-%1").arg(n);
        session.savedAt = kStart.addSecs(n);
        std::vector<OfflineSession>& saves = m_sessions[branch];
        saves.push_back(session);
        const auto saved = runTask(stores.sessions->saveSession(session));
        if (saved && *saved) {
            m_keptSession[branch] = static_cast<int>(saves.size()) - 1;
            m_indexed.insert(branch);
        }
    }

    // Compares what the stores read back with what was written; what they hold from now
    // on must stay.
    void check(Stores& stores) {
        checkQueue(*stores.queue);
        for (Token* token : {&m_access, &m_refresh}) {
            checkToken(*stores.preferences, *token);
        }
        checkSessions(*stores.sessions);
    }

private:
    struct Token {
        QString key;
        QString prefix;
        int attempted = -1;
        int kept = -1;

        [[nodiscard]] QString value(int n) const { return prefix + QString::number(n); }
    };

    void checkQueue(const OfflineRequestQueue& queue) {
        std::set<QString> loaded;
        std::size_t at = 0;
        for (const QueuedRequest& request : queue.items()) {
            // Known, and in the order it was queued.
            while (at < m_requests.size() && m_requests[at] != request.id()) {
                ++at;
            }
            ASSERT_LT(at, m_requests.size()) << "a request read back that was never queued, or out of order";
            loaded.insert(request.id());
        }
        for (const QString& id : m_kept) {
            EXPECT_TRUE(loaded.contains(id)) << "a stored request was lost";
        }
        m_kept = loaded;
    }

    void checkToken(const SharedPreferencesService& preferences, Token& token) {
        const std::optional<QString> stored = preferences.getValue<QString>(token.key);
        if (!stored) {
            EXPECT_EQ(token.kept, -1) << token.key.toStdString() << " was lost";
            return;
        }
        bool number = false;
        const int n = stored->startsWith(token.prefix) ? stored->mid(token.prefix.size()).toInt(&number) : -1;
        ASSERT_TRUE(number) << token.key.toStdString() << " reads back as " << stored->toStdString();
        EXPECT_GE(n, token.kept) << token.key.toStdString() << " went back past a stored value";
        EXPECT_LE(n, token.attempted);
        token.kept = n;
    }

    void checkSessions(OfflineSessionStore& sessions) {
        for (const auto& [branch, saves] : m_sessions) {
            const auto loaded = runTask(sessions.loadSession(kUser, branch));
            ASSERT_TRUE(loaded);
            const int kept = m_keptSession.contains(branch) ? m_keptSession[branch] : -1;
            if (!*loaded) {
                EXPECT_EQ(kept, -1) << "the session of branch " << branch.toStdString() << " was lost";
                continue;
            }
            const auto found = std::find(saves.cbegin() + std::max(kept, 0), saves.cend(), **loaded);
            ASSERT_NE(found, saves.cend()) << "the session of branch " << branch.toStdString()
                                           << " reads back as none written since the last stored one";
            m_keptSession[branch] = static_cast<int>(found - saves.cbegin());
        }
        const auto index = runTask(sessions.savedBranches(kUser));
        ASSERT_TRUE(index);
        std::set<QString> listed;
        for (const SavedBranch& saved : *index) {
            listed.insert(saved.branch.id);
        }
        for (const QString& branch : m_indexed) {
            EXPECT_TRUE(listed.contains(branch)) << "branch " << branch.toStdString() << " left the saved index";
        }
        m_indexed = listed;
    }

    std::vector<QString> m_requests;
    std::set<QString> m_kept;
    Token m_access{QStringLiteral("accessToken"), QStringLiteral("access-")};
    Token m_refresh{QStringLiteral("refreshToken"), QStringLiteral("refresh-")};
    std::map<QString, std::vector<OfflineSession>> m_sessions;
    std::map<QString, int> m_keptSession;
    std::set<QString> m_indexed;
};

struct CutRun {
    const char* name;
    FaultyDisk::Cut mode;
    unsigned seed;
};

class StoreDurabilityTest : public testing::TestWithParam<CutRun> {
protected:
    // A failed write is the expected outcome of a cut; the logs of a thousand of them are
    // not worth reading.
    void SetUp() override { QLoggingCategory::setFilterRules(QStringLiteral("kds.*=false")); }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
};

TEST_P(StoreDurabilityTest, NothingStoredIsLostAndNothingReadsBackCorruptAcrossPowerCuts) {
    const CutRun& run = GetParam();
    FaultyDisk disk;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::mt19937 random(run.seed);
    std::uniform_int_distribution<int> operation(0, 9);
    std::uniform_int_distribution<std::uint64_t> untilCut(1, 240);
    std::uniform_int_distribution<qsizetype> branch(0, kBranches.size() - 1);
    Written written;
    int done = 0;
    int cuts = 0;
    while (done < kOperations) {
        disk.powerOn();
        Stores stores(folder.path());
        written.check(stores);
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        disk.armCut(untilCut(random), run.mode);
        while (done < kOperations && !disk.isCut()) {
            const int kind = operation(random);
            if (kind < 4) {
                written.enqueue(stores, done);
            } else if (kind < 7) {
                written.rotateTokens(stores, done);
            } else {
                written.saveSession(stores, done, kBranches.at(branch(random)));
            }
            ++done;
        }
        cuts += disk.isCut() ? 1 : 0;
        // The stores close as the process ends, with the power still off.
    }
    disk.powerOn();
    Stores last(folder.path());
    written.check(last);
    // The run is worth something only when it was cut often.
    EXPECT_GE(cuts, 20);
}

INSTANTIATE_TEST_SUITE_P(Cuts, StoreDurabilityTest,
                         testing::Values(CutRun{"LosingUnsyncedWrites", FaultyDisk::Cut::dropUnsynced, 20240501u},
                                         CutRun{"TearingTheLastWrite", FaultyDisk::Cut::tearLastWrite, 20240502u}),
                         [](const testing::TestParamInfo<CutRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kds::test
