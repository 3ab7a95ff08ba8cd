// The root view as a cook meets it: the real start-up, the real QML drawn offscreen, the
// local back office on loopback. Every step is a click or a key on the window; every check
// is on what the window shows.

#include "support/root_view_bench.h"

#include "app_providers.h"
#include "core/services/internet_connection_status_service.h"
#include "core/theme/app_color.h"
#include "core/widgets/on_screen_keyboard.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "injections/service_locator.h"
#include "my_app.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include "fault_script.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace kds::test {
namespace {

using backoffice::FaultScript;

// The title dialogSays expects above either of the two messages below. All three texts are
// compared whole, so new wording in the app has to be copied here.
const QString kFailed = QStringLiteral("Authentication process failed");
// Expected when the server did answer but the sign-in still failed: a refused password, or a body
// that cannot be read.
const QString kGeneral = QStringLiteral("Failed to login to the application");
// Expected when no answer came at all, whether the back office is stopped or the request timed
// out, for an account with no earlier sign-in on this device.
const QString kNeverHere = QStringLiteral(
    "You're offline, and this account hasn't signed in on this device before. Connect to the internet to sign in.");

// GoogleTest builds a new fixture for each test, so every test starts with its own bench. What has
// to survive a restart is tested within one test, through m_bench.restart().
class RootViewUi : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may take a started
    // bench for granted.
    void SetUp() override { ASSERT_TRUE(m_bench.start()); }

    // Both form fields contain an item of the same name, so the named field is found first and the
    // error is searched for inside it. A missing error and a hidden one both give an empty string;
    // a test that waits for an error to go should therefore have seen it first.
    [[nodiscard]] QString fieldError(const char* field) const {
        QQuickItem* error =
            m_bench.find(QStringLiteral("textFormFieldError"), m_bench.find(QString::fromLatin1(field)));
        return error != nullptr && error->isVisible() ? error->property("text").toString() : QString();
    }
    // Reads the inner input of the named field, found in the same two steps as in fieldError.
    [[nodiscard]] QString fieldText(const char* field) const {
        return m_bench.text(QStringLiteral("textFormFieldInput"), m_bench.find(QString::fromLatin1(field)));
    }
    // Passes no HTTP method, unlike the tests that ask for "POST". The cast lets the count be
    // compared with plain int literals.
    [[nodiscard]] int signInRequests() {
        return static_cast<int>(m_bench.backOffice().requestsTo(QStringLiteral("auth/login")).size());
    }
    // The board is shown for this user at this branch ("<user name> at <branch name>").
    bool signedInAs(const QString& detail) {
        // The page is waited for before the session is looked at. The cubit is fetched anew on
        // every poll, so nothing is held from before a restart.
        return m_bench.waitForVisible(QStringLiteral("dashboardPage")) && m_bench.waitUntil([&] {
            // The state is kept in a local so that the session pointer taken from it stays good
            // for the whole comparison.
            const UserInformationState state = serviceLocator().get<UserInformationCubit>()->state();
            const UserInformationDefinedState* session = definedSession(state);
            // A session without a branch does not count yet. A missing user name is read as empty,
            // giving " at <branch>", which matches none of the expected texts.
            return session != nullptr && session->branch
                   && session->user.username.value_or(QString()) + QStringLiteral(" at ") + session->branch->name
                          == detail;
        });
    }
    // "Log out" of the board's app menu.
    bool logOut() {
        // The entry is waited for because it appears after the menu button is clicked. True means
        // the entry was clicked, not that the session has ended, so callers wait for the login
        // form themselves.
        return m_bench.click(QStringLiteral("appMenuButton"))
               && m_bench.waitForVisible(QStringLiteral("appMenuEntry:logout"))
               && m_bench.click(QStringLiteral("appMenuEntry:logout"));
    }
    // Waits for a dialog to be up, then compares title and text once. A dialog left over from an
    // earlier step would be judged at once, so it has to be closed and gone before the next check.
    bool dialogSays(const QString& message) {
        return m_bench.waitUntil([&] { return m_bench.isMessageDialogShown(); }) && m_bench.dialogTitle() == kFailed
               && m_bench.dialogMessage() == message;
    }

    RootViewBench m_bench;
};

// With one branch there is nothing to choose, so the sign-in leads straight to the board. The same
// detail text is then expected after a restart with no second sign-in.
TEST_F(RootViewUi, TheOneBranchUserSignsInAndIsStillSignedInAfterARestart) {
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginPage")));
    EXPECT_EQ(m_bench.text(QStringLiteral("loginWelcome")), QStringLiteral("Welcome back"));
    // Only the holders the login page reads are built.
    EXPECT_EQ(m_bench.app()->providers()->built(),
              (QStringList{"AuthLoginBloc", "SelectedBranchCubit", "UserInformationCubit"}));

    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
    const QString detail = QStringLiteral("chef@bondipier.com.au at Bondi Pier & Grill");
    ASSERT_TRUE(signedInAs(detail));
    // The board took the place of every page.
    EXPECT_EQ(m_bench.app()->pages()->names(), QStringList{"dashboard"});
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("loginPage")));

    // From here nothing is typed: the session has to come from what the first run stored.
    ASSERT_TRUE(m_bench.restart());
    EXPECT_TRUE(signedInAs(detail));
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("loginPage")));
    // After a restart the page list holds "wrapperAuth", not "dashboard", although the board is on
    // show: it is now shown from within that page instead of replacing the login page.
    EXPECT_EQ(m_bench.app()->pages()->names(), QStringList{"wrapperAuth"});
}

TEST_F(RootViewUi, TheTwoBranchUserSearchesGoesBackOnceAndSignsInAtTheChosenBranch) {
    ASSERT_TRUE(m_bench.signIn(RootViewBench::twoBranchUser()));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("selectBranchPage")));
    EXPECT_EQ(m_bench.text(QStringLiteral("selectBranchTitle")), QStringLiteral("Select Branch"));
    // The back office is up in this test, so the offline text has to stay hidden.
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("selectBranchOffline")));
    EXPECT_TRUE(m_bench.isVisible(QStringLiteral("branchTile_12")));
    EXPECT_TRUE(m_bench.isVisible(QStringLiteral("branchTile_14")));
    // The button's colour tells whether a branch is chosen: grey here, the secondary colour once a
    // tile is checked further down.
    EXPECT_EQ(m_bench.find(QStringLiteral("selectBranchButton"))->property("color").value<QColor>(),
              AppColor::brightGreyColor());

    // The search has to ignore outer spaces and letter case: "  SURRY " still finds "Surry Hills
    // Kitchen", the branch with id 14, and hides the tile with id 12.
    ASSERT_TRUE(m_bench.type(QStringLiteral("selectBranchSearch"), QStringLiteral("  SURRY ")));
    EXPECT_TRUE(m_bench.waitUntil([&] { return !m_bench.isVisible(QStringLiteral("branchTile_12")); }));
    EXPECT_TRUE(m_bench.isVisible(QStringLiteral("branchTile_14")));
    // The message below quotes "Zz" alone and in its typed case, so typing replaces the earlier
    // search instead of adding to it.
    ASSERT_TRUE(m_bench.type(QStringLiteral("selectBranchSearch"), QStringLiteral("Zz")));
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("selectBranchNoMatch")));
    EXPECT_EQ(m_bench.text(QStringLiteral("selectBranchNoMatch")),
              QStringLiteral("No branch matches \"Zz\".\nTry a different name."));

    // Back to the form, which kept what was typed, and the same way again.
    ASSERT_TRUE(m_bench.click(QStringLiteral("selectBranchBack")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    EXPECT_EQ(fieldText("loginUsername"), RootViewBench::twoBranchUser().userName);
    // Nothing is typed again, so this click works only if the form kept the password as well as
    // the user name.
    ASSERT_TRUE(m_bench.click(QStringLiteral("loginButton")));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("selectBranchPage")));
    // Tile 12 was filtered out before going back. Seeing it again shows that the search does not
    // carry over to the second visit.
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("branchTile_12")));

    ASSERT_TRUE(m_bench.click(QStringLiteral("branchTile_14")));
    // The tile is looked up on every poll instead of being held, so a delegate that is rebuilt
    // meanwhile does no harm.
    EXPECT_TRUE(
        m_bench.waitUntil([&] { return m_bench.find(QStringLiteral("branchTile_14"))->property("checked").toBool(); }));
    // Checking one tile leaves the other unchecked.
    EXPECT_FALSE(m_bench.find(QStringLiteral("branchTile_12"))->property("checked").toBool());
    EXPECT_EQ(m_bench.find(QStringLiteral("selectBranchButton"))->property("color").value<QColor>(),
              AppColor::secondaryColor());
    ASSERT_TRUE(m_bench.click(QStringLiteral("selectBranchButton")));

    EXPECT_TRUE(signedInAs(QStringLiteral("ops@harbourside.com.au at Surry Hills Kitchen")));
    EXPECT_EQ(m_bench.app()->pages()->names(), QStringList{"dashboard"});
}

TEST_F(RootViewUi, ABranchWhoseIdNeedsMoreThanThirtyTwoBitsSignsIn) {
    // The first branch gets the id 3,000,000,000, above 2,147,483,647, the largest signed 32-bit
    // value. Narrowed to a signed int anywhere on the way it would become -1,294,967,296, and the
    // tile name or the request body would differ.
    ASSERT_TRUE(
        m_bench.signIn(m_bench.addUserOfBranches({QStringLiteral("Wide"), QStringLiteral("Narrow")}, 3'000'000'000)));
    // The tile's object name contains the id, so finding it shows that the id came through the
    // server's answer and the QML model in full.
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("branchTile_3000000000")));
    ASSERT_TRUE(m_bench.click(QStringLiteral("branchTile_3000000000")));
    ASSERT_TRUE(m_bench.waitUntil(
        [&] { return m_bench.find(QStringLiteral("branchTile_3000000000"))->property("checked").toBool(); }));
    ASSERT_TRUE(m_bench.click(QStringLiteral("selectBranchButton")));

    EXPECT_TRUE(signedInAs(QStringLiteral("group@harbourside.com.au at Wide")));
    const auto requests = m_bench.backOffice().requestsTo(QStringLiteral("auth/login"), "POST");
    // The first request comes from the form and leads to the branch page; the second is sent once
    // a branch is chosen.
    ASSERT_EQ(requests.size(), 2);
    // Compared byte for byte, so the id has to be written as plain digits: a form such as 3e+09
    // would fail.
    EXPECT_EQ(requests.last().body, QByteArrayLiteral(R"({"branch":3000000000})"));
}

TEST_F(RootViewUi, TheBranchGridDragsWithAMouseAsWellAsByTouch) {
    QStringList names;
    // The number is padded to two digits, giving "Branch 01" to "Branch 15". The list has to be
    // long enough to overflow the grid.
    for (int i = 1; i <= 15; ++i) {
        names.append(QStringLiteral("Branch %1").arg(i, 2, 10, QLatin1Char('0')));
    }
    ASSERT_TRUE(m_bench.signIn(m_bench.addUserOfBranches(names)));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("branchTile_101")));
    QQuickItem* grid = m_bench.find(QStringLiteral("selectBranchGrid"));
    // Without content taller than the grid there would be nothing to scroll, and the drag below
    // would prove nothing.
    ASSERT_GT(grid->property("contentHeight").toReal(), grid->height());

    // Mouse events are sent to the window, so the point is mapped from the grid to the scene. It
    // lies 20 pixels above the grid's lower edge, which leaves room to drag upwards.
    const QPoint from = grid->mapToScene(QPointF(grid->width() / 2, grid->height() - 20)).toPoint();
    QTest::mousePress(m_bench.view(), Qt::LeftButton, {}, from);
    // Ten moves of 30 pixels, at offsets 30, 60 and so on up to 300, look like a drag; a single
    // jump might not be taken for one. The release is at the last point, so it adds no movement.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(m_bench.view(), from - QPoint(0, step * 30), 10);
    }
    QTest::mouseRelease(m_bench.view(), Qt::LeftButton, {}, from - QPoint(0, 300), 10);

    // A drag of 300 pixels has to carry the content just past 100, so the check does not depend on
    // how much movement is used up before the grid starts to follow.
    EXPECT_TRUE(m_bench.waitUntil([grid] { return grid->property("contentY").toReal() > 100; }));
}

TEST_F(RootViewUi, ARefusedPasswordOrAnAnswerThatIsNotJsonShowsTheFailureAndKeepsTheForm) {
    // The user name is a known one and the password alone is wrong, so the refusal comes from the
    // server and not from the form's own checks.
    const RootViewBench::Account wrong{RootViewBench::oneBranchUser().userName, QStringLiteral("not-the-password")};
    ASSERT_TRUE(m_bench.signIn(wrong));
    ASSERT_TRUE(dialogSays(kGeneral));
    ASSERT_TRUE(m_bench.pressOk());
    // The second half expects the same title and message, so this dialog has to be gone first;
    // otherwise dialogSays could pass on the old one.
    ASSERT_TRUE(m_bench.waitUntil([&] { return !m_bench.isMessageDialogShown(); }));
    EXPECT_TRUE(m_bench.isVisible(QStringLiteral("loginForm")));
    EXPECT_EQ(fieldText("loginUsername"), wrong.userName);

    // Scripted before the sign-in so that it meets that request. The status is 200 but the body is
    // HTML: success must not be read from the status alone.
    m_bench.backOffice().script("POST", QStringLiteral("auth/login"),
                                FaultScript::answer(200, "<html>Service temporarily unavailable</html>"));
    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
    EXPECT_TRUE(dialogSays(kGeneral));
}

TEST_F(RootViewUi, EmptyFieldsShowTheirMessagesAndSendNothing) {
    // Three spaces have to count as an empty user name, just as the empty password does.
    ASSERT_TRUE(m_bench.signIn({QStringLiteral("   "), QString()}));
    // Waiting for one error is enough: both fields are checked in the same attempt, so the second
    // message is read straight away.
    ASSERT_TRUE(m_bench.waitUntil([&] { return !fieldError("loginUsername").isEmpty(); }));
    EXPECT_EQ(fieldError("loginUsername"), QStringLiteral("Enter your username"));
    EXPECT_EQ(fieldError("loginPassword"), QStringLiteral("Enter your password"));
    // Read after the messages are up, when the attempt has already been turned down by the form.
    EXPECT_EQ(signInRequests(), 0);

    // Typing clears the error of the field being typed into and leaves the other field's error
    // standing.
    ASSERT_TRUE(m_bench.type(QStringLiteral("loginUsername"), QStringLiteral("chef")));
    EXPECT_TRUE(m_bench.waitUntil([&] { return fieldError("loginUsername").isEmpty(); }));
    EXPECT_EQ(fieldError("loginPassword"), QStringLiteral("Enter your password"));
}

// A hardware keyboard works the form as everyone expects: Tab to the next field and back,
// Enter in the password field signs in as "Login" does.
TEST_F(RootViewUi, TabMovesBetweenTheFieldsAndEnterInThePasswordSignsIn) {
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    const RootViewBench::Account account = RootViewBench::oneBranchUser();
    // Focus sits on the inner input and not on the named field around it, so the inner items are
    // the ones to ask.
    QQuickItem* userName =
        m_bench.find(QStringLiteral("textFormFieldInput"), m_bench.find(QStringLiteral("loginUsername")));
    QQuickItem* password =
        m_bench.find(QStringLiteral("textFormFieldInput"), m_bench.find(QStringLiteral("loginPassword")));
    ASSERT_TRUE(userName != nullptr && password != nullptr);
    // Typing here also leaves the focus in the user name, which is where the Tab below has to
    // start from.
    ASSERT_TRUE(m_bench.type(QStringLiteral("loginUsername"), account.userName));

    QTest::keyClick(m_bench.view(), Qt::Key_Tab);
    ASSERT_TRUE(m_bench.waitUntil([&] { return password->hasActiveFocus(); }, 2000));
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are given, as a real
    // keyboard would.
    QTest::keyClick(m_bench.view(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(m_bench.waitUntil([&] { return userName->hasActiveFocus(); }, 2000));
    // Enter in the user name field only moves on; nothing is sent yet.
    QTest::keyClick(m_bench.view(), Qt::Key_Return);
    // The focus change is waited for before counting requests, so the zero below is read after
    // Enter has been handled.
    ASSERT_TRUE(m_bench.waitUntil([&] { return password->hasActiveFocus(); }, 2000));
    EXPECT_EQ(signInRequests(), 0);

    // Keys go to the window and so to whatever has the focus. The char overload of keyClick needs
    // characters that have an ASCII key, so the bench's password has to keep to those.
    for (const QChar c : account.password) {
        QTest::keyClick(m_bench.view(), c.toLatin1());
    }
    QTest::keyClick(m_bench.view(), Qt::Key_Return);
    EXPECT_TRUE(signedInAs(QStringLiteral("chef@bondipier.com.au at Bondi Pier & Grill")));
    // Exactly one, so Enter does not trigger the sign-in twice.
    EXPECT_EQ(signInRequests(), 1);
}

// The login page moves up out of the on-screen keyboard's way: at 1280x800 the whole form,
// down to "Login", stays in sight above it whichever field is typed into.
TEST_F(RootViewUi, TheLoginFormMovesAboveTheKeyboard) {
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    const OnScreenKeyboard& keyboard = OnScreenKeyboard::shared();
    QQuickItem* form = m_bench.find(QStringLiteral("loginForm"));
    QQuickItem* button = m_bench.find(QStringLiteral("loginButton"));
    ASSERT_TRUE(form != nullptr && button != nullptr);
    // Worked out on each call, in scene coordinates, because the form is still moving while it is
    // polled.
    const auto bottomOf = [](QQuickItem* item) { return item->mapToScene(QPointF(0, item->height())).y(); };
    // In the second round the keyboard is already up, so this also covers moving from one field to
    // the other.
    for (const char* field : {"loginUsername", "loginPassword"}) {
        SCOPED_TRACE(field);
        QQuickItem* input =
            m_bench.find(QStringLiteral("textFormFieldInput"), m_bench.find(QString::fromLatin1(field)));
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(m_bench.click(input));
        // The panel height has to be above zero before the keyboard's top is worked out. With a
        // height of 0 the top would be the window's lower edge, and the check on the button would
        // pass without any move.
        ASSERT_TRUE(m_bench.waitUntil([&] { return input->hasActiveFocus() && keyboard.panelHeight() > 0; }));
        // The panel sits at the bottom of the window: at a window height of 800, a panel of 300
        // would start at 500.
        const qreal keyboardTop = m_bench.view()->height() - keyboard.panelHeight();
        EXPECT_TRUE(m_bench.waitUntil([&] { return bottomOf(button) <= keyboardTop; }, 2000))
            << "\"Login\" ends at " << bottomOf(button) << ", the keyboard starts at " << keyboardTop;
        // The form must not be pushed out at the top to make room at the bottom.
        EXPECT_GE(form->mapToScene(QPointF(0, 0)).y(), 0);
    }
}

// The branch page moves up out of the keyboard's way as the login page does: while the cook
// searches, the search and the whole of "Select Branch" stay in sight above it, and a branch
// is chosen and signed in to without closing the keyboard first.
TEST_F(RootViewUi, TheBranchPageMovesAboveTheKeyboard) {
    ASSERT_TRUE(m_bench.signIn(RootViewBench::twoBranchUser()));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("branchTile_14")));
    const OnScreenKeyboard& keyboard = OnScreenKeyboard::shared();
    QQuickItem* search = m_bench.find(QStringLiteral("selectBranchSearch"));
    QQuickItem* button = m_bench.find(QStringLiteral("selectBranchButton"));
    QQuickItem* input = m_bench.find(QStringLiteral("textFormFieldInput"), search);
    ASSERT_TRUE(search != nullptr && button != nullptr && input != nullptr);
    const auto topOf = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).y(); };
    const auto bottomOf = [](QQuickItem* item) { return item->mapToScene(QPointF(0, item->height())).y(); };

    ASSERT_TRUE(m_bench.click(input));
    // As on the login page, the keyboard's top means something only once the panel has a height.
    ASSERT_TRUE(m_bench.waitUntil([&] { return input->hasActiveFocus() && keyboard.panelHeight() > 0; }));
    const qreal keyboardTop = m_bench.view()->height() - keyboard.panelHeight();
    EXPECT_TRUE(m_bench.waitUntil([&] { return bottomOf(button) <= keyboardTop; }, 2000))
        << "\"Select Branch\" ends at " << bottomOf(button) << ", the keyboard starts at " << keyboardTop;
    EXPECT_LT(topOf(button), keyboardTop);
    EXPECT_GE(topOf(search), 0);
    // The search has to end above the button, so the two may not overlap when the page is
    // squeezed.
    EXPECT_LE(bottomOf(search), topOf(button));

    ASSERT_TRUE(m_bench.type(QStringLiteral("selectBranchSearch"), QStringLiteral("surry")));
    // The filter has to take effect while the keyboard is still up, before the remaining tile is
    // clicked.
    ASSERT_TRUE(m_bench.waitUntil([&] { return !m_bench.isVisible(QStringLiteral("branchTile_12")); }));
    ASSERT_TRUE(m_bench.click(QStringLiteral("branchTile_14")));
    ASSERT_TRUE(
        m_bench.waitUntil([&] { return m_bench.find(QStringLiteral("branchTile_14"))->property("checked").toBool(); }));
    // Shows that choosing a tile did not close the keyboard, so the next click really is made with
    // it open.
    ASSERT_TRUE(keyboard.isVisible());
    ASSERT_TRUE(m_bench.click(button));
    EXPECT_TRUE(signedInAs(QStringLiteral("ops@harbourside.com.au at Surry Hills Kitchen")));
}

TEST_F(RootViewUi, ALongOrNonAsciiEntryIsSentAsTyped) {
    // The user name has 129 characters, 120 of them two bytes long in UTF-8. The password mixes
    // spaces, accented letters, Chinese characters and one beyond the 16-bit range, which a
    // QString holds as a surrogate pair.
    const RootViewBench::Account typed{QString(120, QChar(u'\u00e9')) + QStringLiteral("@k\u00fcche.de"),
                                       QStringLiteral("P\u00e4ss w\u00f6rd \u5bc6\u7801 \U0001F373")};
    ASSERT_TRUE(m_bench.signIn(typed));
    // No such account exists, so a refusal is expected. The dialog also tells that the request has
    // been answered and can be inspected.
    ASSERT_TRUE(dialogSays(kGeneral));
    const auto requests = m_bench.backOffice().requestsTo(QStringLiteral("auth/login"), "POST");
    ASSERT_EQ(requests.size(), 1);
    // Skips the six characters of "Basic " before decoding. A missing header gives an empty array,
    // which fails the comparison below instead of crashing.
    const QByteArray basic = requests.first().header("authorization").value_or(QByteArray());
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(basic.mid(6))), typed.userName + u':' + typed.password);
}

TEST_F(RootViewUi, WithTheServerDownAnAccountNewToThisDeviceIsTold) {
    // Stopped after the app has started but before any sign-in, so the device holds nothing that
    // could let this account in offline.
    m_bench.stopBackOffice();
    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
    EXPECT_TRUE(dialogSays(kNeverHere));
}

TEST_F(RootViewUi, AHungServerEndsInTheFailureDialogOnceTheTimeOutPasses) {
    m_bench.backOffice().script("POST", QStringLiteral("auth/login"), FaultScript::holdUntilReleased());
    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
    // The time-out is advanced once the server really holds the request; moving the clock earlier
    // could pass before the wait had begun.
    ASSERT_TRUE(m_bench.waitUntil([&] { return m_bench.backOffice().heldCount(QStringLiteral("auth/login")) == 1; }));
    EXPECT_TRUE(m_bench.isVisible(QStringLiteral("loginSpinner")));
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("loginForm")));

    // Moves the bench's scheduler on by 10,000 instead of sleeping, so the time-out is reached
    // without the test waiting for it.
    m_bench.scheduler().advance(10'000);

    // A server that hangs has to end in the same message as one that is down.
    EXPECT_TRUE(dialogSays(kNeverHere));
    ASSERT_TRUE(m_bench.pressOk());
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
}

TEST_F(RootViewUi, AnAccountThatSignedInHereBeforeSignsInOfflineAfterLoggingOut) {
    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
    const QString detail = QStringLiteral("chef@bondipier.com.au at Bondi Pier & Grill");
    ASSERT_TRUE(signedInAs(detail));
    // Waits for a board with at least one ticket. Otherwise the comparison at the end could hold
    // between two empty boards.
    ASSERT_TRUE(m_bench.waitUntil([] {
        const OrderState state = serviceLocator().get<OrderBloc>()->state();
        const OrderLoaded* shown = loadedBoard(state);
        return shown != nullptr && !shown->loadedInitialOrders().isEmpty();
    }));
    // Kept in a local because loadedBoard returns a pointer taken from the state it is given. The
    // wait above makes sure that pointer is not null.
    const OrderState before = serviceLocator().get<OrderBloc>()->state();
    const auto openTickets = loadedBoard(before)->loadedInitialOrders().size();
    ASSERT_TRUE(logOut());
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    EXPECT_EQ(m_bench.app()->pages()->names(), QStringList{"login"});

    // The order matters: the server is stopped before the restart, so the second run has nothing
    // but the device's own storage to sign in from and to fill the board with.
    m_bench.stopBackOffice();
    ASSERT_TRUE(m_bench.restart());
    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser()));
    EXPECT_TRUE(signedInAs(detail));
    // The board was handed the board saved with the session when it logged out, so it
    // shows the tickets it showed then rather than a spinner until it can fetch.
    ASSERT_TRUE(serviceLocator().isBuilt<OrderBloc>());
    const OrderState board = serviceLocator().get<OrderBloc>()->state();
    ASSERT_NE(loadedBoard(board), nullptr);
    EXPECT_EQ(loadedBoard(board)->loadedInitialOrders().size(), openTickets);
}

TEST_F(RootViewUi, RememberMeFillsBothFieldsAfterARestart) {
    // The second argument ticks "remember me". The other tests leave it out.
    ASSERT_TRUE(m_bench.signIn(RootViewBench::oneBranchUser(), true));
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("dashboardPage")));
    ASSERT_TRUE(logOut());
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));

    ASSERT_TRUE(m_bench.restart());
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    // The password is waited for because the fields are filled after the form is shown; the user
    // name and the tick are then read once.
    EXPECT_TRUE(
        m_bench.waitUntil([&] { return fieldText("loginPassword") == RootViewBench::oneBranchUser().password; }));
    EXPECT_EQ(fieldText("loginUsername"), RootViewBench::oneBranchUser().userName);
    EXPECT_TRUE(m_bench.find(QStringLiteral("loginRememberMe"))->property("checked").toBool());
    // The password is not shown until the eye is tapped.
    EXPECT_EQ(m_bench.find(QStringLiteral("textFormFieldInput"), m_bench.find(QStringLiteral("loginPassword")))
                  ->property("echoMode")
                  .toInt(),
              2);
}

TEST_F(RootViewUi, TheOfflineNoticeFollowsTheConnection) {
    ASSERT_TRUE(m_bench.waitForVisible(QStringLiteral("loginForm")));
    EXPECT_FALSE(m_bench.isVisible(QStringLiteral("loginOfflineNotice")));
    // The service is set directly while the back office keeps running, so the notice has to follow
    // the service's value and not a failed request.
    InternetConnectionStatusService::instance().internet().set(false);
    EXPECT_TRUE(m_bench.waitForVisible(QStringLiteral("loginOfflineNotice")));
    // The checks here are EXPECTs, so this line runs even if the notice did not appear, and the
    // shared service is left online.
    InternetConnectionStatusService::instance().internet().set(true);
    EXPECT_TRUE(m_bench.waitUntil([&] { return !m_bench.isVisible(QStringLiteral("loginOfflineNotice")); }));
}

}  // namespace
}  // namespace kds::test
