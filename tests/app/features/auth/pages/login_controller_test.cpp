// The login page's presenter: what its form shows and sends, what it remembers, and how it
// acts on the sign-in's results, over the real sign-in state machine and session holder.

#include "sign_in_pages_fixture.h"

#include "features/auth/presentation/pages/login_controller.h"
#include "shared/data/models/user_model.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds::test {
namespace {

// Drives a LoginController through its form calls and checks what reaches the use case, the
// preferences, the dialogs and the session holders. makePage wires each page to the fixture's
// shared members, so a second page built in one test starts from what the first left in the
// preferences. The navigation callbacks only record: they append to m_moves, which keeps the order
// in which the page called them. signIn types both fields, presses Login and runs the posted
// events; the outcome can come later, so tests wait on settled() or waitUntil before they look at
// states and dialogs.
const QString kTitle = QStringLiteral("Authentication process failed");

// The data of a successful online sign-in. Its tokens, "at-new" and "rt-new", differ from the
// "at-saved-" and "rt-saved-" ones of savedSession, so a test can tell which source a session came
// from.
LoginDataEntity loginDataAt(const QString& branchId) {
    LoginDataEntity data;
    data.user = UserModel::signedIn(QStringLiteral("anna"), QStringLiteral("at-new"), QStringLiteral("rt-new"));
    data.branch = branchNamed(branchId, QStringLiteral("Branch ") + branchId);
    return data;
}

// A failure of the network kind. With a saved session in the store it leads to an offline sign-in,
// where the token failures used by the other tests end in the error dialog.
Failure networkDown() {
    return Failure::network(QStringLiteral("HttpClientError [connectionError]: refused"));
}

class LoginControllerTest : public SignInPagesFixture {
protected:
    // The page gets plain pointers to m_internet and m_dialogs and callbacks that capture this, so
    // it must not outlive the fixture. Each test keeps its pages in local variables, which ensures
    // that.
    std::unique_ptr<LoginController> makePage() {
        LoginController::Dependencies dependencies;
        dependencies.authLogin = m_bloc;
        dependencies.userInformation = m_userInformation;
        dependencies.selectedBranch = m_selectedBranch;
        dependencies.preferences = m_preferences;
        dependencies.encryptor = m_encryptor;
        dependencies.hasInternet = &m_internet;
        dependencies.dialogs = &m_dialogs;
        // No board is rebuilt here: the test keeps the board it was handed and notes the move.
        dependencies.restoreBoard = [this](const SavedBoard& board) {
            m_restored.append(board);
            m_moves.append(QStringLiteral("restore"));
        };
        dependencies.openBranchSelection = [this](BranchSelectionRequest request) {
            m_branchPages.append(std::move(request));
            m_moves.append(QStringLiteral("branches"));
        };
        dependencies.openDashboard = [this] { m_moves.append(QStringLiteral("dashboard")); };
        return std::make_unique<LoginController>(std::move(dependencies));
    }

    // Fills both fields as a user would and presses "Login".
    void signIn(LoginController& page, const QString& user, const QString& password) {
        page.editUserName(user);
        page.editPassword(password);
        page.login();
        processPostedEvents();
    }

    // Leaves the preferences as an earlier login with "remember me" on would: the user in plain
    // text, the password sealed with the same encryptor the pages receive. Call it before
    // makePage, as a page fills its fields from these values when it starts.
    void sealAndRemember(const QString& user, const QString& password) {
        m_preferences->seed("savedEmail", user);
        m_preferences->seed("savedPassword", finished(m_encryptor->encryptPassword(password)).value());
    }

    // Gives an empty optional when nothing is kept under the key, which is how tests see that a
    // value was removed.
    [[nodiscard]] std::optional<QString> stored(const char* key) const {
        return m_preferences->getValue<QString>(QString::fromLatin1(key));
    }

    // The dialog open on top: its title and message.
    [[nodiscard]] std::pair<QString, QString> topDialog() const {
        // The last row is the dialog on top, so at least one dialog must be open; callers assert
        // the count first.
        const QModelIndex top = m_dialogs.index(m_dialogs.count() - 1);
        return {m_dialogs.data(top, DialogService::TitleRole).toString(),
                m_dialogs.data(top, DialogService::MessageRole).toString()};
    }

    QList<SavedBoard> m_restored;
    QList<BranchSelectionRequest> m_branchPages;
    QStringList m_moves;
};

// A user of blanks counts as empty, while a password of blanks is a real password and is sent
// untouched.
TEST_F(LoginControllerTest, TheFormValidatesOnInteractionAndSendsTheTrimmedUserAndThePasswordAsTyped) {
    const struct {
        const char* name;
        QString user;
        QString password;
        QString userError;
        QString passwordError;
        QString sentUser;  // "" when nothing is sent
    } rows[] = {
        {"both empty", "", "", "Enter your username", "Enter your password", ""},
        {"user of blanks", "   ", "pw", "Enter your username", "", ""},
        {"no password", "anna", "", "", "Enter your password", ""},
        {"password of blanks", "anna", "   ", "", "", "anna"},
        {"blanks around the user", "  anna ", "p w ", "", "", "anna"},
        {"long and non-ASCII", QString(300, QChar(u'é')), QStringLiteral("Grüße-密码"), "", "",
         QString(300, QChar(u'é'))},
    };
    // With a refused sign-in each sent row ends in a dialog and installs no session, so the next
    // row starts signed out.
    m_checkBranches->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The fake use case is shared by the pages of all rows, so the calls of the row before
        // must go first.
        m_checkBranches->calls.clear();
        auto page = makePage();
        EXPECT_EQ(page->userNameError(), "");
        EXPECT_EQ(page->passwordError(), "");

        signIn(*page, row.user, row.password);

        EXPECT_EQ(page->userNameError(), row.userError);
        EXPECT_EQ(page->passwordError(), row.passwordError);
        if (row.sentUser.isEmpty()) {
            EXPECT_TRUE(m_checkBranches->calls.isEmpty());
            continue;
        }
        ASSERT_TRUE(settled());
        ASSERT_EQ(m_checkBranches->calls.size(), 1);
        EXPECT_EQ(m_checkBranches->calls.first().userName, row.sentUser);
        // The password reaches the use case encrypted, so it is decrypted for the comparison. "p w
        // " must come back with its trailing blank.
        EXPECT_EQ(decrypted(m_checkBranches->calls.first().password), row.password);
        // Closes this row's failure dialog, so that none is left open when the next page is built.
        while (m_dialogs.canPop()) {
            m_dialogs.pop();
        }
    }
}

TEST_F(LoginControllerTest, AFieldShowsItsMessageOnceTheUserChangedIt) {
    auto page = makePage();
    page->editUserName(QStringLiteral("a"));
    EXPECT_EQ(page->userNameError(), "");
    // One blank trims to nothing, so the message appears without Login being pressed.
    page->editUserName(QStringLiteral(" "));
    EXPECT_EQ(page->userNameError(), "Enter your username");
    // The other field has not been touched yet.
    EXPECT_EQ(page->passwordError(), "");
}

// Two forms of the user are in play: " anna " is kept as typed for the next page, "anna" is what
// the use case receives.
TEST_F(LoginControllerTest, RememberMeOnKeepsTheUserAsTypedAndThePasswordSealed) {
    m_checkBranches->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    auto page = makePage();
    EXPECT_FALSE(page->rememberMe());
    // The choice must be made before Login, since the login is what writes or removes the kept
    // values.
    page->toggleRememberMe();

    signIn(*page, QStringLiteral(" anna "), QStringLiteral("pan fry"));
    ASSERT_TRUE(settled());

    EXPECT_EQ(stored("savedEmail"), QStringLiteral(" anna "));
    ASSERT_TRUE(stored("savedPassword").has_value());
    EXPECT_NE(stored("savedPassword"), QStringLiteral("pan fry"));
    EXPECT_EQ(decrypted(*stored("savedPassword")), QStringLiteral("pan fry"));
    EXPECT_EQ(m_checkBranches->calls.first().userName, QStringLiteral("anna"));

    // The next page starts from what was kept.
    auto next = makePage();
    // The password has to be decrypted before it can fill the field, so the test waits for it
    // instead of reading it at once.
    EXPECT_TRUE(waitUntil([&] { return next->password() == QStringLiteral("pan fry"); }));
    EXPECT_EQ(next->userName(), QStringLiteral(" anna "));
    EXPECT_TRUE(next->rememberMe());
}

TEST_F(LoginControllerTest, RememberMeOffRemovesBothValuesEvenWhenTheSignInThenFails) {
    sealAndRemember(QStringLiteral("anna"), QStringLiteral("old"));
    m_checkBranches->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    auto page = makePage();
    // toggleRememberMe flips the current value, so the test first makes sure that the kept values
    // have filled the form and turned the choice on. The toggle then switches it off.
    ASSERT_TRUE(waitUntil([&] { return page->password() == QStringLiteral("old"); }));
    ASSERT_TRUE(page->rememberMe());
    page->toggleRememberMe();

    page->login();
    processPostedEvents();
    ASSERT_TRUE(settled());

    EXPECT_FALSE(stored("savedEmail").has_value());
    EXPECT_FALSE(stored("savedPassword").has_value());
    // The one dialog shows that the sign-in did run and fail, so the values were removed although
    // no session came of it.
    EXPECT_EQ(m_dialogs.count(), 1);
}

// A kept user alone is enough to turn "remember me" on. A missing or unreadable password only
// leaves its field empty.
TEST_F(LoginControllerTest, TheRememberedValuesFillTheFieldsAsFarAsTheyRead) {
    const struct {
        const char* name;
        std::optional<QString> email;
        std::optional<QString> sealedPassword;  // "seal:x" seals x
        QString expectedUser;
        QString expectedPassword;
        bool rememberMe;
    } rows[] = {
        {"nothing kept", std::nullopt, std::nullopt, "", "", false},
        {"only the user", QStringLiteral("anna"), std::nullopt, "anna", "", true},
        {"both", QStringLiteral("anna"), QStringLiteral("seal:pw 1"), "anna", "pw 1", true},
        {"a password that does not decrypt", QStringLiteral("anna"), QStringLiteral("garbage"), "anna", "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // New preferences for each row, so no value carries over. This must come before makePage,
        // which hands the current pointer to the page.
        m_preferences = std::make_shared<FakePreferences>();
        if (row.email) {
            m_preferences->seed("savedEmail", *row.email);
        }
        if (row.sealedPassword) {
            // "seal:pw 1" loses its five leading characters and "pw 1" is encrypted, while
            // "garbage" is stored as it stands and so fails to decrypt.
            const QString value = row.sealedPassword->startsWith(QStringLiteral("seal:"))
                                      ? finished(m_encryptor->encryptPassword(row.sealedPassword->mid(5))).value()
                                      : *row.sealedPassword;
            m_preferences->seed("savedPassword", value);
        }
        auto page = makePage();
        processPostedEvents();

        EXPECT_EQ(page->userName(), row.expectedUser);
        EXPECT_EQ(page->password(), row.expectedPassword);
        EXPECT_EQ(page->rememberMe(), row.rememberMe);
        // Filling the fields is not the user's doing: no messages.
        EXPECT_EQ(page->userNameError(), "");
    }
}

TEST_F(LoginControllerTest, ARefusedRememberMeWriteStopsTheLogin) {
    auto page = makePage();
    page->toggleRememberMe();
    // Writes fail only from here on, and with "remember me" on the login has to write before it
    // sends anything.
    m_preferences->setFailWrites(true);

    signIn(*page, QStringLiteral("anna"), QStringLiteral("pw"));
    processPostedEvents();

    EXPECT_TRUE(m_checkBranches->calls.isEmpty());
    // The page must leave its submitting state after the refused write, or it would still count as
    // busy with a login that never started.
    EXPECT_FALSE(page->submitting());
}

TEST_F(LoginControllerTest, AFailureShowsTheDialogAndItsOkStartsOver) {
    m_checkBranches->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    auto page = makePage();
    signIn(*page, QStringLiteral("anna"), QStringLiteral("pw"));
    ASSERT_TRUE(settled());

    EXPECT_FALSE(page->loading());
    ASSERT_EQ(m_dialogs.count(), 1);
    EXPECT_EQ(topDialog(), std::make_pair(kTitle, QStringLiteral("Failed to login to the application")));
    ASSERT_TRUE(std::holds_alternative<AuthLoginError>(m_bloc->state()));

    // topId is dereferenced unchecked, which the count asserted above allows.
    m_dialogs.ok(*m_dialogs.topId());
    processPostedEvents();
    EXPECT_TRUE(std::holds_alternative<AuthLoginInitial>(m_bloc->state()));
    // The typed values are still there for another try.
    EXPECT_EQ(page->userName(), QStringLiteral("anna"));
    EXPECT_EQ(page->password(), QStringLiteral("pw"));

    // The same failure again is a new failure, with a dialog of its own.
    page->login();
    // Nothing is typed again: this login sends the values that stayed in the fields.
    processPostedEvents();
    ASSERT_TRUE(settled());
    // The first dialog was answered with OK, so the count is one and not two.
    EXPECT_EQ(m_dialogs.count(), 1);
}

TEST_F(LoginControllerTest, ASignInInstallsTheSessionAndTheBranchThenMovesToTheBoard) {
    m_checkBranches->answer = SignInAnswer(loginDataAt(QStringLiteral("12")));
    auto page = makePage();
    signIn(*page, QStringLiteral("anna"), QStringLiteral("pw"));
    ASSERT_TRUE(settled());
    // settled() covers the sign-in itself; the page installs the session in answer to its result,
    // so that is waited for separately.
    ASSERT_TRUE(waitUntil([this] { return m_userInformation->isSignedIn(); }));

    const UserInformationState session = m_userInformation->state();
    EXPECT_EQ(definedSession(session)->user.accessToken, QStringLiteral("at-new"));
    EXPECT_EQ(definedSession(session)->branch->id, QStringLiteral("12"));
    EXPECT_EQ(m_selectedBranch->branchId(), QStringLiteral("12"));
    // Comparing the whole list also proves that neither a board restore nor the branch page was
    // asked for.
    EXPECT_EQ(m_moves, QStringList{QStringLiteral("dashboard")});
    EXPECT_EQ(m_preferences->getValue<bool>(QStringLiteral("isLoggedIn")), true);
    // The spinner stays until the board replaces the page.
    EXPECT_TRUE(page->loading());
}

TEST_F(LoginControllerTest, AnOfflineSignInRestoresTheSavedBoardBeforeTheSessionIsInstalled) {
    // Signed in here before and logged out of branch 3, which saved no board.
    ASSERT_TRUE(finished(m_store->rememberCredentials(QStringLiteral("anna"), QStringLiteral("pw"))).has_value());
    OfflineSession saved = savedSession(QStringLiteral("anna"), QStringLiteral("3"), QStringLiteral("Branch 3"),
                                        DateTime::local(2024, 2, 3, 14, 5));
    // Makes the user's token differ from the session's own "at-saved-3". Without this both would
    // be equal and the check below could not tell which one was installed.
    saved.userInformation.user.accessToken = QStringLiteral("stale");
    ASSERT_TRUE(finished(m_store->saveSession(saved)).has_value());
    // The network failure is what sends the sign-in to the offline store, where the remembered
    // credentials must match the typed ones.
    m_checkBranches->answer = std::unexpected(networkDown());
    auto page = makePage();

    signIn(*page, QStringLiteral("anna"), QStringLiteral("pw"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([this] { return m_userInformation->isSignedIn(); }));

    EXPECT_EQ(m_moves, (QStringList{QStringLiteral("restore"), QStringLiteral("dashboard")}));
    ASSERT_EQ(m_restored.size(), 1);
    // The restore is called even with no board saved, and then receives an empty one.
    EXPECT_EQ(m_restored.first(), SavedBoard{});
    // The user takes the session's own tokens.
    const UserInformationState session = m_userInformation->state();
    EXPECT_EQ(definedSession(session)->user.accessToken, QStringLiteral("at-saved-3"));
    EXPECT_EQ(definedSession(session)->user.refreshToken, QStringLiteral("rt-saved-3"));
    EXPECT_EQ(m_selectedBranch->branchId(), QStringLiteral("3"));
}

TEST_F(LoginControllerTest, ABranchChoiceOpensTheBranchPageWithTheTrimmedUserAndThePasswordAsTyped) {
    const QList<BranchEntity> branches{branchNamed(QStringLiteral("12"), QStringLiteral("Bondi")),
                                       branchNamed(QStringLiteral("14"), QStringLiteral("Surry Hills"))};
    m_checkBranches->answer = SignInAnswer(branches);
    auto page = makePage();

    signIn(*page, QStringLiteral(" ops "), QStringLiteral(" two "));
    ASSERT_TRUE(settled());

    ASSERT_EQ(m_branchPages.size(), 1);
    // The last member, the saved times, is empty because this choice comes from an online answer.
    // The password is handed over in plain text with its blanks, for the branch page to send
    // later.
    EXPECT_EQ(m_branchPages.first(),
              (BranchSelectionRequest{branches, QStringLiteral("ops"), QStringLiteral(" two "), std::nullopt}));
    // A branch choice is no failure: no dialog opens and the spinner keeps running.
    EXPECT_TRUE(page->loading());
    EXPECT_EQ(m_dialogs.count(), 0);
}

TEST_F(LoginControllerTest, TheOfflineNoticeFollowsTheInternetFlag) {
    auto page = makePage();
    EXPECT_FALSE(page->offlineNoticeVisible());
    m_internet.set(false);
    EXPECT_TRUE(page->offlineNoticeVisible());
    m_internet.set(true);
    EXPECT_FALSE(page->offlineNoticeVisible());

    // The flag is already false when this page is built, so the page must read its present value
    // and not only follow later changes.
    m_internet.set(false);
    EXPECT_TRUE(makePage()->offlineNoticeVisible());
}

}  // namespace
}  // namespace kds::test
