// The home page's presenter: which page a restored session opens on, and how it follows the
// session afterwards.

#include "sign_in_pages_fixture.h"

#include "features/auth/presentation/pages/wrapper_auth_controller.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds::test {
namespace {

// Runs the real WrapperAuthController over the fixture's session holder and checks, by page name,
// what it shows. The two page factories append to m_made each time they are called, so a test can
// tell a page that was kept from one that was built again. Data flows one way: a test seeds the
// preferences and the stored document, builds a new session holder from them, and only then makes
// the controller. Later session changes reach the controller through posted events, so a test must
// run those before it looks at the page.
class WrapperAuthControllerTest : public SignInPagesFixture {
protected:
    void storeSession(const QByteArray& document) {
        auto written = runTask(m_storage->write(UserInformationCubit::storageKey, document));
        ASSERT_TRUE(written && *written);
    }

    // Takes whatever m_userInformation points to at this moment, so newSessionHolder() has to come
    // before it when the stored state was changed.
    std::unique_ptr<WrapperAuthController> makeHome() {
        WrapperAuthController::Dependencies dependencies;
        dependencies.userInformation = m_userInformation;
        dependencies.makeLoginPage = [this] { return page(QStringLiteral("login")); };
        dependencies.makeDashboardPage = [this] { return page(QStringLiteral("dashboard")); };
        // Reads m_onStack at each call, which lets a test take the page off the stack after the
        // controller was built.
        dependencies.isOnStack = [this](const QObject*) { return m_onStack; };
        return std::make_unique<WrapperAuthController>(std::move(dependencies));
    }

    // The fixture keeps only the name. The presenter's one owner is the returned route, so a
    // QPointer to it turns null once the controller lets the page go.
    PageRoute page(const QString& name) {
        m_made.append(name);
        auto presenter = std::make_shared<QObject>();
        presenter->setObjectName(name);
        return {name, QUrl(QStringLiteral("qrc:/") + name), presenter};
    }

    QStringList m_made;
    bool m_onStack = true;
};

TEST_F(WrapperAuthControllerTest, ARestoredSessionOpensTheBoardOnlyWithTheSignedInFlag) {
    const struct {
        const char* name;
        std::optional<bool> isLoggedIn;
        QByteArray document;  // empty: nothing stored
        const char* shows;
    } rows[] = {
        {"flag and session", true, sampleSession().toJson(), "dashboard"},
        {"flag without a session", true, {}, "login"},
        {"flag with an unreadable session", true, R"({"user":{"username":"anna"},"notes":[1]})", "login"},
        {"session with the flag cleared", false, sampleSession().toJson(), "login"},
        {"session without the flag", std::nullopt, sampleSession().toJson(), "login"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // New preferences for each row: with the old ones, the flag of the row before would still
        // be set in the row that expects no flag.
        m_preferences = std::make_shared<FakePreferences>();
        if (row.isLoggedIn) {
            m_preferences->seed("isLoggedIn", *row.isLoggedIn);
        }
        if (!row.document.isEmpty()) {
            storeSession(row.document);
        } else {
            // The storage is shared by all rows, so a document left by an earlier row must be
            // taken out.
            ASSERT_TRUE(runTask(m_storage->remove(UserInformationCubit::storageKey)).has_value());
        }
        newSessionHolder();
        m_made.clear();

        auto home = makeHome();

        EXPECT_EQ(home->content(), QString::fromLatin1(row.shows));
        EXPECT_EQ(home->pagePresenter()->objectName(), QString::fromLatin1(row.shows));
        // Exactly one factory call: opening the login page first and then changing to the
        // dashboard would fail here.
        EXPECT_EQ(m_made, QStringList{QString::fromLatin1(row.shows)});
    }
}

TEST_F(WrapperAuthControllerTest, ItFollowsTheSessionWhileItIsOnThePageStack) {
    auto home = makeHome();
    ASSERT_EQ(home->content(), QStringLiteral("login"));
    QPointer<QObject> login = home->pagePresenter();

    const UserInformationDefinedState session = sampleSession();
    ASSERT_TRUE(finished(m_userInformation->configureUserInformation(
                             session.user, session.branch, session.printerGroups, session.notes, session.config,
                             session.courseAliases, session.categoriesKds, session.categories, session.areas))
                    .has_value());
    // Followed on the next turn, and the login page's presenter released after that.
    EXPECT_EQ(home->content(), QStringLiteral("login"));
    processPostedEvents();
    EXPECT_EQ(home->content(), QStringLiteral("dashboard"));
    EXPECT_TRUE(login.isNull());

    // Once off the stack it builds nothing more.
    m_onStack = false;
    m_made.clear();
    runTask(m_userInformation->logOut());
    processPostedEvents();
    EXPECT_EQ(home->content(), QStringLiteral("dashboard"));
    EXPECT_TRUE(m_made.isEmpty());
}

TEST_F(WrapperAuthControllerTest, ARestoredBoardIsLeftToEndItsSessionItself) {
    // Its top bar opens the login page in the place of every page and dialog, once the
    // expired-session dialog has had its "Ok"; the home page swaps nothing beneath it.
    for (const bool refreshTokenRefused : {true, false}) {
        SCOPED_TRACE(refreshTokenRefused);
        m_preferences = std::make_shared<FakePreferences>();
        m_preferences->seed("isLoggedIn", true);
        storeSession(sampleSession().toJson());
        newSessionHolder();
        auto home = makeHome();
        ASSERT_EQ(home->content(), QStringLiteral("dashboard"));
        const QPointer<QObject> board = home->pagePresenter();
        m_made.clear();

        runTask(m_userInformation->logOut(refreshTokenRefused));
        processPostedEvents();

        // Shows that the session did end; otherwise an unchanged page would prove nothing.
        ASSERT_FALSE(definedSession(m_userInformation->state()));
        EXPECT_EQ(home->content(), QStringLiteral("dashboard"));
        EXPECT_EQ(home->pagePresenter(), board.data());
        EXPECT_TRUE(m_made.isEmpty());
    }
}

}  // namespace
}  // namespace kds::test
