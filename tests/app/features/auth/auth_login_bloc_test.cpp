// The sign-in state machine, row by row: fake use cases answer as the test says; the
// password encryptor and the offline session store are the real ones over memory.

#include "auth_test_support.h"

#include "features/auth/presentation/bloc/auth_login_bloc.h"
#include "shared/data/models/user_model.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kds::test {
namespace {

// The five texts a person can see, written out here so that a changed word shows.
const QString kGeneral = QStringLiteral("Failed to login to the application");
// The three offline texts that follow a failed lookup differ by what the device lacks: the account
// itself, any saved branch, or the one branch asked for.
const QString kNoCredential = QStringLiteral(
    "You're offline, and this account hasn't signed in on this device before. Connect to the internet to sign in.");
const QString kWrongPassword = QStringLiteral(
    "Incorrect password. While offline, use the password this account last signed in with on this device.");
const QString kNoSavedBranch = QStringLiteral(
    "You're offline, and no branch data is saved on this device for this account. A branch's data is saved when you "
    "log out of it.");
const QString kNoSavedSession = QStringLiteral(
    "You're offline, and this branch's data isn't saved on this device. A branch's data is saved when you log out of "
    "it.");

const QString kUser = QStringLiteral("Anna");
const QString kPassword = QStringLiteral("s3cret pass");

// The two save times differ, so a session or list entry that carries the wrong branch's time fails
// the comparison.
const DateTime kSavedAt3 = DateTime::local(2024, 5, 1, 10, 15);
const DateTime kSavedAt7 = DateTime::local(2024, 5, 2, 18, 40);

// A network failure is the kind that sends the sign-in to the device's saved data. The token,
// server and unknown failures in the tables end in the general error instead.
Failure networkDown() {
    return Failure::network(QStringLiteral("HttpClientError [connectionError]: refused"));
}

// "7" gives a branch with id 7 and the name Branch 7. The new tokens differ from those of saved
// sessions, so an online answer cannot pass for a resumed one.
LoginDataEntity loginData(const QString& branchId) {
    LoginDataEntity data;
    data.user = UserModel::signedIn(kUser, QStringLiteral("at-new"), QStringLiteral("rt-new"));
    data.branch = branchNamed(branchId, QStringLiteral("Branch ") + branchId);
    return data;
}

// Keeps the order given, which matters because the states compare the lists as they stand.
QList<BranchEntity> branches(std::initializer_list<const char*> ids) {
    QList<BranchEntity> list;
    for (const char* id : ids) {
        list.append(branchNamed(QString::fromLatin1(id), QStringLiteral("Branch ") + QString::fromLatin1(id)));
    }
    return list;
}

// What the device holds before the sign-in.
enum class Device {
    nothing,           // this account never signed in here
    credential,        // signed in once, no session saved
    oneSavedBranch,    // and logged out of branch 3
    twoSavedBranches,  // and of branch 3, then branch 7
};

// Puts the real state machine between two fake server calls and a real store over memory. A test
// sets the fakes' answers, fills the store with prepare, sends an event and compares the states
// gathered in m_seen. The storage and preferences are kept as members too, so a test can clear
// them, make their writes fail or read what was written.
class AuthLoginBlocTest : public ::testing::Test {
public:  // the case tables reach in
    void SetUp() override { makeBloc(); }

    void makeBloc() {
        // The old subscription goes before the bloc it listens to. The new one starts right after
        // the bloc is built, so no state reached by an event is missed.
        m_subscription.reset();
        m_bloc = std::make_unique<AuthLoginBloc>(m_login, m_checkBranches, m_store, m_encryptor);
        m_subscription = m_bloc->listen([this](const AuthLoginState& state) { m_seen.push_back(state); });
    }

    // The levels build on each other: the credential first, then branch 3, then branch 7. Two
    // saved branches therefore always come with a remembered password.
    void prepare(Device device) {
        if (device == Device::nothing) {
            // Adds nothing but clears nothing either, so a table has to empty the storage before
            // each row.
            return;
        }
        ASSERT_TRUE(finished(m_store->rememberCredentials(kUser, kPassword)).has_value());
        if (device == Device::oneSavedBranch || device == Device::twoSavedBranches) {
            save(QStringLiteral("3"), kSavedAt3);
        }
        if (device == Device::twoSavedBranches) {
            save(QStringLiteral("7"), kSavedAt7);
        }
    }

    void save(const QString& branchId, const DateTime& savedAt) {
        // The account is fixed, and the branch name is built the same way as in branches(), so a
        // saved branch compares equal to one listed there.
        const OfflineSession session = savedSession(kUser, branchId, QStringLiteral("Branch ") + branchId, savedAt);
        ASSERT_TRUE(finished(m_store->saveSession(session)).has_value());
    }

    // The session the store gives back for the branch, as an offline sign-in resumes it.
    AuthLoginState resumed(const QString& branchId) {
        // Reads the session back through the store, so the expected state holds whatever the store
        // really gives. If there is none, the check fails and the idle state is returned, to avoid
        // reading an empty result.
        auto session = finished(m_store->loadSession(kUser, branchId));
        EXPECT_TRUE(session.has_value()) << branchId.toStdString();
        return session ? AuthLoginState(AuthOfflineLoginSuccess(*session)) : AuthLoginState(AuthLoginInitial{});
    }

    // The states the event led to, once the bloc settled.
    template <class Event>
    std::vector<AuthLoginState> run(Event event) {
        // Cleared first, so the result holds the states of this event alone.
        m_seen.clear();
        m_bloc->add(std::move(event));
        // Settled means that at least one state came and the last is not loading. An event that
        // leads to no state at all runs into the wait's limit and fails here.
        EXPECT_TRUE(waitUntil([this] {
            return !m_seen.empty() && !std::holds_alternative<AuthLoginLoading>(m_seen.back());
        })) << "the bloc did not settle";
        return m_seen;
    }

    // Asks the store as an offline sign-in would, without reading the stored record.
    bool remembers(const QString& password) { return finished(m_store->verifyCredentials(kUser, password)); }

    std::shared_ptr<FakePreferences> m_preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<MemorySessionStorage> m_storage = std::make_shared<MemorySessionStorage>();
    // The store shares the storage and preferences above with the tests, so those two members have
    // to be declared before it.
    std::shared_ptr<OfflineSessionStore> m_store =
        std::make_shared<OfflineSessionStore>(OfflineSessionStore::kIterations, m_storage, nullptr, m_preferences);
    std::shared_ptr<PasswordEncryptorUtil> m_encryptor = memoryEncryptor();
    std::shared_ptr<FakeLogin> m_login = std::make_shared<FakeLogin>();
    std::shared_ptr<FakeCheckBranches> m_checkBranches = std::make_shared<FakeCheckBranches>();
    // Members are destroyed from the last to the first: the subscription ends first, then the list
    // it writes to, then the bloc.
    std::unique_ptr<AuthLoginBloc> m_bloc;
    std::vector<AuthLoginState> m_seen;
    Subscription m_subscription;
};

using Expected = std::function<AuthLoginState(AuthLoginBlocTest&)>;

// An expected state is a function because a resumed session can be read only once the row has
// filled the store. Fixed states like this one ignore the argument.
Expected error(const QString& message) {
    return [message](AuthLoginBlocTest&) { return AuthLoginState(AuthLoginError(message)); };
}

Expected state(AuthLoginState value) {
    return [value](AuthLoginBlocTest&) { return value; };
}

// Each row sets what the device holds and what the server says, then checks the final state and
// whether the typed password is known afterwards. Saved data is used for a network failure alone:
// a refusal, a server failure or an exception ends in the general error even when a session is
// saved.
TEST_F(AuthLoginBlocTest, TheFirstStepEndsAsTheServerOrTheDeviceAllows) {
    // Shared by the refusal row and the exception row. In the latter the fake throws, so this
    // answer plays no part.
    const Result<SignInAnswer> refused = std::unexpected(Failure::token(QStringLiteral("401")));
    const struct {
        const char* name;
        Device device;
        Result<SignInAnswer> answer;
        bool throws;
        QString typed;
        Expected expected;
        bool remembersTyped;
    } rows[] = {
        {"login data", Device::nothing, SignInAnswer(loginData(QStringLiteral("3"))), false, kPassword,
         state(AuthLoginSuccess(loginData(QStringLiteral("3")))), true},
        {"a branch list", Device::nothing, SignInAnswer(branches({"3", "7"})), false, kPassword,
         state(AuthRequireBranchSelection(branches({"3", "7"}), std::nullopt)), true},
        {"an empty branch list", Device::nothing, SignInAnswer(QList<BranchEntity>()), false, kPassword,
         error(kGeneral), true},
        {"a refusal, even with saved sessions", Device::twoSavedBranches, refused, false, kPassword, error(kGeneral),
         true},
        {"a server failure", Device::oneSavedBranch,
         std::unexpected(Failure::server(QStringLiteral("Login response is missing the result payload"), 200)), false,
         kPassword, error(kGeneral), true},
        {"an unknown failure", Device::oneSavedBranch, std::unexpected(Failure::unknown(QStringLiteral("bad shape"))),
         false, kPassword, error(kGeneral), true},
        {"an exception", Device::oneSavedBranch, refused, true, kPassword, error(kGeneral), true},
        {"offline, never signed in here", Device::nothing, std::unexpected(networkDown()), false, kPassword,
         error(kNoCredential), false},
        {"offline, another password", Device::twoSavedBranches, std::unexpected(networkDown()), false,
         QStringLiteral("s3cret pas"), error(kWrongPassword), false},
        {"offline, no saved branch", Device::credential, std::unexpected(networkDown()), false, kPassword,
         error(kNoSavedBranch), true},
        {"offline, one saved branch", Device::oneSavedBranch, std::unexpected(networkDown()), false, kPassword,
         [](AuthLoginBlocTest& t) { return t.resumed(QStringLiteral("3")); }, true},
        {"offline, two saved branches", Device::twoSavedBranches, std::unexpected(networkDown()), false, kPassword,
         state(AuthRequireBranchSelection(
             branches({"3", "7"}),
             QMap<QString, DateTime>{{QStringLiteral("3"), kSavedAt3}, {QStringLiteral("7"), kSavedAt7}})),
         true},
    };
    // The fixture is built once for the whole table, so the loop itself has to bring back a fresh
    // start for each row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, a credential or session from an earlier row would still be there, and a
        // row marked as nothing would not be empty.
        m_storage->records.clear();
        m_checkBranches->answer = row.answer;
        m_checkBranches->throws = row.throws;
        // A new bloc starts idle, so the states of a row do not depend on how the row before it
        // ended.
        makeBloc();
        prepare(row.device);

        const auto seen = run(AuthInitiateLoginWithMultiBranchEvent(kUser, row.typed));

        // The expected state is worked out after the run, while the store still holds this row's
        // sessions.
        const std::vector<AuthLoginState> expected{AuthLoginLoading{}, row.expected(*this)};
        // The states are alternatives of a variant, so the index of the last one tells which kind
        // of state came out.
        EXPECT_EQ(seen, expected) << "last state index " << seen.back().index();
        // An empty branch list is shown as an error, yet the password is remembered because the
        // server accepted it. In the refused rows it is still known from prepare, so a refusal
        // does not wipe it. With another password typed offline, the store keeps the old one and
        // the typed one stays unknown.
        EXPECT_EQ(remembers(row.typed), row.remembersTyped);
    }
}

// The second step asks for one branch, so the device may answer with that branch alone. A saved
// branch 3 does not help a sign-in to branch 7, and the error then names the missing branch, not
// the missing account.
TEST_F(AuthLoginBlocTest, TheBranchSignInEndsAsTheServerOrTheDeviceAllows) {
    const struct {
        const char* name;
        Device device;
        Result<LoginDataEntity> answer;
        bool throws;
        QString typed;
        Expected expected;
    } rows[] = {
        {"signed in", Device::nothing, loginData(QStringLiteral("7")), false, kPassword,
         state(AuthLoginSuccess(loginData(QStringLiteral("7"))))},
        {"a refusal, even with the branch saved", Device::twoSavedBranches,
         std::unexpected(Failure::token(QStringLiteral("403"))), false, kPassword, error(kGeneral)},
        {"an exception", Device::twoSavedBranches, loginData(QStringLiteral("7")), true, kPassword, error(kGeneral)},
        {"offline, that branch saved", Device::twoSavedBranches, std::unexpected(networkDown()), false, kPassword,
         [](AuthLoginBlocTest& t) { return t.resumed(QStringLiteral("7")); }},
        {"offline, only another branch saved", Device::oneSavedBranch, std::unexpected(networkDown()), false, kPassword,
         error(kNoSavedSession)},
        {"offline, never signed in here", Device::nothing, std::unexpected(networkDown()), false, kPassword,
         error(kNoCredential)},
        {"offline, another password", Device::twoSavedBranches, std::unexpected(networkDown()), false,
         QStringLiteral("S3cret pass"), error(kWrongPassword)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_storage->records.clear();
        m_login->answer = row.answer;
        m_login->throws = row.throws;
        // The calls are counted per row below, so those of the row before must go.
        m_login->calls.clear();
        makeBloc();
        prepare(row.device);

        // The branch is the number 7 in the event and the text "7" in the store. The offline rows
        // pass only if the one is turned into the other.
        const auto seen = run(AuthInitiateLoginEvent(kUser, row.typed, 7));

        const std::vector<AuthLoginState> expected{AuthLoginLoading{}, row.expected(*this)};
        EXPECT_EQ(seen, expected) << "last state index " << seen.back().index();
        // The server is asked once in each row, the offline ones included: the device is turned to
        // after the server could not be reached, not instead of asking.
        ASSERT_EQ(m_login->calls.size(), 1);
        EXPECT_EQ(m_login->calls.first().branchId, 7);
    }
}

// Here the person has already picked a saved branch from the offline list. The password is checked
// again all the same, so the wrong one is refused even though the branch is there.
TEST_F(AuthLoginBlocTest, TheOfflineChoiceOpensExactlyTheChosenBranch) {
    const struct {
        const char* name;
        Device device;
        QString typed;
        Expected expected;
    } rows[] = {
        {"saved", Device::twoSavedBranches, kPassword,
         [](AuthLoginBlocTest& t) { return t.resumed(QStringLiteral("3")); }},
        {"not saved", Device::credential, kPassword, error(kNoSavedSession)},
        {"never signed in here", Device::nothing, kPassword, error(kNoCredential)},
        {"another password", Device::twoSavedBranches, QStringLiteral("wrong"), error(kWrongPassword)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The store is emptied for each row, but the fakes' call lists are not, so the checks
        // after the loop cover all four rows together.
        m_storage->records.clear();
        makeBloc();
        prepare(row.device);

        const auto seen = run(AuthInitiateOfflineLoginEvent(kUser, row.typed, QStringLiteral("3")));

        const std::vector<AuthLoginState> expected{AuthLoginLoading{}, row.expected(*this)};
        EXPECT_EQ(seen, expected) << "last state index " << seen.back().index();
    }
    // Offline choices never ask the server.
    EXPECT_TRUE(m_login->calls.isEmpty());
    EXPECT_TRUE(m_checkBranches->calls.isEmpty());
}

TEST_F(AuthLoginBlocTest, ResumingPutsTheSavedTokensAndBranchBack) {
    prepare(Device::twoSavedBranches);
    m_checkBranches->answer = std::unexpected(networkDown());
    // An old token is put in place first, so the check below shows that it was overwritten and not
    // merely that some token is there.
    m_preferences->seed("accessToken", QStringLiteral("at-stale"));

    // The account is found although the name has spaces around it and a small first letter. The
    // password gets no such leniency: a changed capital is refused in the table above.
    const auto seen = run(AuthInitiateOfflineLoginEvent(QStringLiteral("  anna "), kPassword, QStringLiteral("7")));

    const auto* offline = std::get_if<AuthOfflineLoginSuccess>(&seen.back());
    // Stops the test before the null pointer would be used below.
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->session.userInformation.branch->id, QStringLiteral("7"));
    EXPECT_EQ(offline->session.savedAt, kSavedAt7);
    // The saved tokens and the branch go back into the preferences, so what reads them later sees
    // the resumed session and not the stale one.
    EXPECT_EQ(m_preferences->getValue<QString>(QStringLiteral("accessToken")), QStringLiteral("at-saved-7"));
    EXPECT_EQ(m_preferences->getValue<QString>(QStringLiteral("refreshToken")), QStringLiteral("rt-saved-7"));
    EXPECT_EQ(m_preferences->getValue<QString>(QStringLiteral("selectedBranch")), QStringLiteral("7"));
}

TEST_F(AuthLoginBlocTest, ASessionWhoseTokensCannotBePutBackIsNotOpened) {
    prepare(Device::oneSavedBranch);
    // Turned on after prepare, so the session is saved properly and the writes that fail are those
    // of the resume.
    m_preferences->setFailWrites(true);

    const auto seen = run(AuthInitiateOfflineLoginEvent(kUser, kPassword, QStringLiteral("3")));

    // The password and the branch are both right, so none of the offline texts fits and the
    // general one is shown.
    EXPECT_EQ(seen.back(), AuthLoginState(AuthLoginError(kGeneral)));
}

TEST_F(AuthLoginBlocTest, TheServerGetsTheEncryptedPasswordAndTheDeviceThePlainOne) {
    m_checkBranches->answer = SignInAnswer(branches({"3", "7"}));
    m_login->answer = loginData(QStringLiteral("3"));

    // Both steps are run, since each sends the password to the server by its own call.
    run(AuthInitiateLoginWithMultiBranchEvent(kUser, kPassword));
    run(AuthInitiateLoginEvent(kUser, kPassword, 3));

    ASSERT_EQ(m_checkBranches->calls.size(), 1);
    ASSERT_EQ(m_login->calls.size(), 1);
    // The sent text is decrypted and compared with the plain password, so the test does not depend
    // on the exact encrypted form.
    for (const QString& sent : {m_checkBranches->calls.first().password, m_login->calls.first().password}) {
        EXPECT_NE(sent, kPassword);
        EXPECT_EQ(finished(m_encryptor->decryptPassword(sent)), Result<QString>(kPassword));
    }
    EXPECT_EQ(m_checkBranches->calls.first().userName, kUser);
    // The device can check the password as it was typed, so it was the plain one that reached the
    // store and not the encrypted one.
    EXPECT_TRUE(remembers(kPassword));
}

TEST_F(AuthLoginBlocTest, ThePasswordThatWorkedLastIsTheOneRemembered) {
    // Gives the device an older password for the same account, which the sign-in below has to
    // replace and not add to.
    ASSERT_TRUE(finished(m_store->rememberCredentials(kUser, QStringLiteral("old password"))).has_value());
    m_login->answer = loginData(QStringLiteral("3"));

    run(AuthInitiateLoginEvent(kUser, kPassword, 3));

    EXPECT_TRUE(remembers(kPassword));
    // One password is kept for an account. If the old one still passed, it would go on opening
    // saved branches offline after it was changed.
    EXPECT_FALSE(remembers(QStringLiteral("old password")));
}

TEST_F(AuthLoginBlocTest, ACredentialThatCannotBeRememberedDoesNotFailTheSignIn) {
    // Makes the storage refuse the credential, after the server has already said yes.
    m_storage->failWrites = true;
    m_checkBranches->answer = SignInAnswer(loginData(QStringLiteral("3")));

    const auto seen = run(AuthInitiateLoginWithMultiBranchEvent(kUser, kPassword));

    // Remembering the password is an extra for later offline use, so its failure leaves the
    // outcome of an online sign-in as it was.
    EXPECT_EQ(seen.back(), AuthLoginState(AuthLoginSuccess(loginData(QStringLiteral("3")))));
}

TEST_F(AuthLoginBlocTest, ResetGoesBackToIdleAndAnotherSignInStartsFromAnyState) {
    m_checkBranches->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    run(AuthInitiateLoginWithMultiBranchEvent(kUser, kPassword));
    EXPECT_EQ(m_bloc->errorMessage(), kGeneral);
    // The same text is read once by the getter and once by name as a Qt property, which is the way
    // QML reaches it.
    EXPECT_EQ(m_bloc->property("errorMessage").toString(), kGeneral);

    // From an error straight into the next sign-in.
    m_checkBranches->answer = SignInAnswer(branches({"3", "7"}));
    const auto again = run(AuthInitiateLoginWithMultiBranchEvent(kUser, kPassword));
    // The new sign-in goes straight to loading. No idle state comes in between, and no reset is
    // needed after an error.
    EXPECT_EQ(again.front(), AuthLoginState(AuthLoginLoading{}));
    EXPECT_TRUE(isAuthLoginActionState(again.back()));

    // The states of the sign-in before are dropped, so the list below can hold nothing but what
    // the reset caused.
    m_seen.clear();
    m_bloc->add(AuthResetEvent{});
    processPostedEvents();
    // A reset gives exactly one state and passes through no loading.
    EXPECT_EQ(m_seen, (std::vector<AuthLoginState>{AuthLoginInitial{}}));
    EXPECT_FALSE(m_bloc->property("loading").toBool());
    // Leaving the error state also empties the message, so an old error cannot stay on the screen.
    EXPECT_EQ(m_bloc->errorMessage(), QString());
}

TEST_F(AuthLoginBlocTest, ABlocClosedWhileTheServerIsAskedStaysQuiet) {
    // The gate holds the fake server's answer back until the test opens it, which keeps the
    // sign-in in the middle of its call.
    m_checkBranches->gate = std::make_shared<Gate<Result<SignInAnswer>>>();
    m_bloc->add(AuthInitiateLoginWithMultiBranchEvent(kUser, kPassword));
    // Waits until the bloc is truly held at the server call. Closing it sooner would test a
    // sign-in that had not yet asked.
    ASSERT_TRUE(waitUntil([this] { return m_checkBranches->gate->waiting() == 1; }));
    EXPECT_TRUE(m_bloc->property("loading").toBool());

    // Closed before the gate opens, so a successful answer arrives at a bloc that has already
    // ended.
    m_bloc->close();
    m_checkBranches->gate->open(SignInAnswer(loginData(QStringLiteral("3"))));
    processPostedEvents();

    // Loading was sent before the close, and the success that came after it is not announced.
    EXPECT_EQ(m_seen, (std::vector<AuthLoginState>{AuthLoginLoading{}}));
    // The credential is not remembered for a sign-in nobody waits for any more.
    EXPECT_FALSE(finished(m_store->hasCredentials(kUser)));
}

}  // namespace
}  // namespace kds::test
