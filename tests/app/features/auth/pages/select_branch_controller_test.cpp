// The branch selection page's presenter: the order and search of the branches, the choice
// and what "Select Branch" sends, online and offline.

#include "sign_in_pages_fixture.h"

#include "core/theme/app_color.h"
#include "features/auth/presentation/pages/select_branch_controller.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds::test {
namespace {

// Checks the branch selection page in two layers: the static rules for order, search and labels,
// called without a page, and the controller working with the fixture's sign-in state machine and
// selected-branch holder. A page is built from a BranchSelectionRequest; a choice goes from
// selectRow into the shared holder, and submit sends that choice with the request's user and
// password. Whether the request carries saved times decides between an online login call and
// opening a saved session. Submitted work runs on posted events, so tests process these and wait
// for settled() before checking the result.
QList<BranchEntity> named(std::initializer_list<std::pair<const char*, const char*>> idsAndNames) {
    QList<BranchEntity> branches;
    for (const auto& [id, name] : idsAndNames) {
        branches.append(branchNamed(QString::fromLatin1(id), QString::fromUtf8(name)));
    }
    return branches;
}

// Keeps order and duplicates, so a comparison with a list of names also checks the sort.
QStringList namesOf(const QList<BranchEntity>& branches) {
    QStringList names;
    for (const BranchEntity& branch : branches) {
        names.append(branch.name);
    }
    return names;
}

// Each test gets its own holder and state machine from the fixture, while the pages within one
// test share them. A choice made on one page is therefore still there for the next.
class SelectBranchControllerTest : public SignInPagesFixture {
protected:
    // Without savedTimes the page is online; with a map, even one that lacks some branches, it is
    // offline. The user "ops" and the password " two " are fixed here, and the tests that submit
    // expect exactly these back.
    std::unique_ptr<SelectBranchController> makePage(QList<BranchEntity> branches,
                                                     std::optional<QMap<QString, DateTime>> savedTimes = std::nullopt) {
        SelectBranchController::Dependencies dependencies;
        dependencies.authLogin = m_bloc;
        dependencies.selectedBranch = m_selectedBranch;
        // Counts instead of closing, so a test can also notice a page that closes twice.
        dependencies.closePage = [this] { ++m_closed; };
        return std::make_unique<SelectBranchController>(
            BranchSelectionRequest{std::move(branches), QStringLiteral("ops"), QStringLiteral(" two "),
                                   std::move(savedTimes)},
            std::move(dependencies));
    }

    // The row is a position in the list as shown, sorted and filtered, not in the order given to
    // makePage.
    [[nodiscard]] static QVariant role(const SelectBranchController& page, int row, int role) {
        return page.model().data(page.model().index(row), role);
    }

    int m_closed = 0;
};

// "Alpha" and "ALPHA" are equal once lower-cased, so they stay in the order given, 2 before 4.
// "beta" comes before "Zeta", which a comparison of the unchanged letters would reverse.
TEST(SelectBranchRules, BranchesSortByLowerCasedNameKeepingTheOrderOfEqualNames) {
    const QList<BranchEntity> sorted = SelectBranchController::sortedBranches(
        named({{"1", "beta"}, {"2", "Alpha"}, {"3", "alpha 2"}, {"4", "ALPHA"}, {"5", "Zeta"}, {"6", "Ärzte"}}));
    // Plain character-code order: "ä" comes after every ASCII letter.
    EXPECT_EQ(namesOf(sorted), (QStringList{"Alpha", "ALPHA", "alpha 2", "beta", "Zeta", "Ärzte"}));
}

// The expected numbers are indexes into the sorted list. "  ALP  " becomes "alp" and finds rows 0
// and 1; "a 2" finds only "alpha 2", so a match may start inside a name and a blank within the
// query counts.
TEST(SelectBranchRules, TheSearchIsTrimmedAndIgnoresLetterCase) {
    const QList<BranchEntity> sorted = named({{"1", "Alpha"}, {"2", "alpha 2"}, {"3", "beta"}});
    const struct {
        const char* query;
        QList<int> rows;
    } rows[] = {
        {"", {0, 1, 2}}, {"   ", {0, 1, 2}}, {"  ALP  ", {0, 1}}, {"a 2", {1}}, {"gamma", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(SelectBranchController::matchingRows(sorted, QString::fromLatin1(row.query)), row.rows);
    }
    // The message trims the query but keeps its letter case, unlike the search itself.
    EXPECT_EQ(SelectBranchController::noMatchTextFor(QStringLiteral("  GAMMA ")),
              QStringLiteral("No branch matches \"GAMMA\".\nTry a different name."));
}

// The day has no leading zero, while hours and minutes have two digits: 9:00 on 25 December reads
// "25 Dec, 09:00".
TEST(SelectBranchRules, TheSavedLabelIsTheLocalTimeInDayMonthHoursAndMinutes) {
    EXPECT_EQ(SelectBranchController::savedLabel(DateTime::local(2024, 2, 3, 14, 5)),
              QStringLiteral("Saved 3 Feb, 14:05"));
    // A saved time kept in UTC is shown in local time (the tests run in UTC).
    EXPECT_EQ(SelectBranchController::savedLabel(DateTime::utc(2024, 12, 25, 9, 0)),
              QStringLiteral("Saved 25 Dec, 09:00"));
    // A branch without a saved time gets an empty label, which a tile can take as it is.
    EXPECT_EQ(SelectBranchController::savedLabel(std::nullopt), QString());
}

TEST_F(SelectBranchControllerTest, TheSearchShowsTheMatchingTilesAndSaysWhenNoneMatches) {
    auto page = makePage(named({{"3", "beta"}, {"1", "Alpha"}, {"2", "alpha 2"}}));
    EXPECT_EQ(page->model().shownNames(), (QStringList{"Alpha", "alpha 2", "beta"}));
    EXPECT_FALSE(page->noMatch());

    page->setQuery(QStringLiteral("  ALP  "));
    EXPECT_EQ(page->model().shownNames(), (QStringList{"Alpha", "alpha 2"}));

    page->setQuery(QStringLiteral("Gam"));
    EXPECT_TRUE(page->noMatch());
    EXPECT_EQ(page->noMatchText(), QStringLiteral("No branch matches \"Gam\".\nTry a different name."));

    // A query of blanks trims to nothing and brings all tiles back, in sorted order.
    page->setQuery(QStringLiteral(" "));
    EXPECT_EQ(page->model().shownNames(), (QStringList{"Alpha", "alpha 2", "beta"}));
}

TEST_F(SelectBranchControllerTest, ChoosingATileMovesTheMarkAndColoursTheButton) {
    auto page = makePage(named({{"12", "Bondi"}, {"14", "Surry Hills"}}));
    EXPECT_FALSE(page->hasSelection());
    EXPECT_EQ(page->selectButtonColor(), AppColor::brightGreyColor());

    page->selectRow(1);
    // The choice lives in the shared holder and not only in the page, so other users of the holder
    // see it too.
    EXPECT_EQ(m_selectedBranch->branchId(), QStringLiteral("14"));
    EXPECT_EQ(page->selectButtonColor(), AppColor::secondaryColor());
    EXPECT_FALSE(role(*page, 0, BranchListModel::SelectedRole).toBool());
    EXPECT_TRUE(role(*page, 1, BranchListModel::SelectedRole).toBool());

    // Moving the choice back must change two tiles: the new one gains the mark and the old one
    // loses it.
    page->selectRow(0);
    EXPECT_TRUE(role(*page, 0, BranchListModel::SelectedRole).toBool());
    EXPECT_FALSE(role(*page, 1, BranchListModel::SelectedRole).toBool());
}

TEST_F(SelectBranchControllerTest, ABranchChosenBeforeThePageOpenedIsShownAndSent) {
    // Chosen before the page exists, so the page has to take over the holder's present value when
    // it is built.
    m_selectedBranch->selectBranch(branchNamed(QStringLiteral("14"), QStringLiteral("Surry Hills")));
    auto page = makePage(named({{"12", "Bondi"}, {"14", "Surry Hills"}}));
    EXPECT_TRUE(page->hasSelection());
    EXPECT_TRUE(role(*page, 1, BranchListModel::SelectedRole).toBool());

    m_login->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    page->submit();
    processPostedEvents();
    ASSERT_TRUE(settled());
    ASSERT_EQ(m_login->calls.size(), 1);
    EXPECT_EQ(m_login->calls.first().userName, QStringLiteral("ops"));
    // The branch id is text in the model and an integer in the login call: "14" is sent as 14.
    EXPECT_EQ(m_login->calls.first().branchId, 14);
    EXPECT_EQ(decrypted(m_login->calls.first().password), QStringLiteral(" two "));
}

TEST_F(SelectBranchControllerTest, SelectSendsNothingWithoutAChoiceOrForAnIdThatIsNotAnInteger) {
    m_login->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    auto page = makePage(named({{"x14", "Odd"}, {"12", "Bondi"}}));
    // Nothing is chosen yet, so this first submit must have no effect.
    page->submit();
    page->selectRow(1);  // "x14", sorted after "Bondi"
    ASSERT_EQ(m_selectedBranch->branchId(), QStringLiteral("x14"));
    page->submit();
    processPostedEvents();
    // Covers both submits at once: neither the missing choice nor "x14" may reach the use case.
    EXPECT_TRUE(m_login->calls.isEmpty());
    EXPECT_FALSE(m_bloc->isLoading());
}

// 2147483648 is one more than a signed 32-bit integer holds, and 9223372036854775807 is the
// largest signed 64-bit value. One more than that no longer fits, so it is treated like an id that
// is not a number.
TEST_F(SelectBranchControllerTest, SelectSendsIdsBeyondThirtyTwoBitsAndNothingBeyondSixtyFour) {
    m_login->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    const struct {
        const char* id;
        std::optional<qint64> sent;
    } rows[] = {
        {"2147483648", 2147483648LL},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        m_login->calls.clear();
        auto page = makePage(named({{row.id, "Wide"}}));
        // Replaces the choice of the row before, which the shared holder still has.
        page->selectRow(0);
        page->submit();
        processPostedEvents();
        ASSERT_TRUE(settled());
        if (row.sent) {
            ASSERT_EQ(m_login->calls.size(), 1);
            EXPECT_EQ(m_login->calls.first().branchId, *row.sent);
        } else {
            EXPECT_TRUE(m_login->calls.isEmpty());
        }
    }
}

TEST_F(SelectBranchControllerTest, OfflineTheTilesShowTheirSavedTimeAndSelectOpensTheSavedSession) {
    // The remembered user and password must be the ones makePage puts in the request, or the saved
    // session would not open.
    ASSERT_TRUE(finished(m_store->rememberCredentials(QStringLiteral("ops"), QStringLiteral(" two "))).has_value());
    const OfflineSession saved = savedSession(QStringLiteral("ops"), QStringLiteral("14"),
                                              QStringLiteral("Surry Hills"), DateTime::local(2024, 2, 3, 14, 5));
    ASSERT_TRUE(finished(m_store->saveSession(saved)).has_value());
    // Only branch 14 has a saved time, so the tile of branch 12 shows an empty label.
    const QMap<QString, DateTime> savedTimes{{QStringLiteral("14"), DateTime::local(2024, 2, 3, 14, 5)}};
    auto page = makePage(named({{"12", "Bondi"}, {"14", "Surry Hills"}}), savedTimes);

    EXPECT_TRUE(page->offline());
    EXPECT_EQ(page->offlineNotice(), QStringLiteral("Offline \u2014 branches with data saved on this device"));
    EXPECT_EQ(role(*page, 0, BranchListModel::SavedLabelRole).toString(), QString());
    EXPECT_EQ(role(*page, 1, BranchListModel::SavedLabelRole).toString(), QStringLiteral("Saved 3 Feb, 14:05"));

    page->selectRow(1);
    page->submit();
    processPostedEvents();
    ASSERT_TRUE(settled());
    // The session comes from the offline store, and the online login is not called at all.
    EXPECT_TRUE(m_login->calls.isEmpty());
    const AuthLoginState state = m_bloc->state();
    ASSERT_TRUE(std::holds_alternative<AuthOfflineLoginSuccess>(state));
    EXPECT_EQ(std::get<AuthOfflineLoginSuccess>(state).session.userInformation.branch->id, QStringLiteral("14"));

    // Online, no tile has a saved label.
    auto online = makePage(named({{"14", "Surry Hills"}}));
    EXPECT_FALSE(online->offline());
    EXPECT_EQ(role(*online, 0, BranchListModel::SavedLabelRole).toString(), QString());
}

TEST_F(SelectBranchControllerTest, BackStartsTheSignInOverAndClosesThePage) {
    m_checkBranches->answer = std::unexpected(Failure::token(QStringLiteral("401")));
    // Brings the state machine into its error state first; otherwise it would already be in the
    // initial state and the last check would prove nothing.
    m_bloc->add(AuthInitiateLoginWithMultiBranchEvent(QStringLiteral("ops"), QStringLiteral("pw")));
    processPostedEvents();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(std::holds_alternative<AuthLoginError>(m_bloc->state()));
    auto page = makePage(named({{"12", "Bondi"}}));

    page->back();
    processPostedEvents();

    EXPECT_EQ(m_closed, 1);
    EXPECT_TRUE(std::holds_alternative<AuthLoginInitial>(m_bloc->state()));
}

TEST_F(SelectBranchControllerTest, TheSpinnerShowsWhileASignInRunsAndStaysThroughItsResult) {
    // While the gate is shut the fake login waits inside its call, which holds the sign-in in
    // progress long enough to look at the spinner.
    m_login->gate = std::make_shared<Gate<Result<LoginDataEntity>>>();
    auto page = makePage(named({{"12", "Bondi"}}));
    page->selectRow(0);
    page->submit();
    processPostedEvents();
    EXPECT_TRUE(page->loading());

    LoginDataEntity data;
    data.branch = branchNamed(QStringLiteral("12"), QStringLiteral("Bondi"));
    // Opening the gate makes the waiting call return this data as its successful result.
    m_login->gate->open(data);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(std::holds_alternative<AuthLoginSuccess>(m_bloc->state()));
    // A success does not stop the spinner.
    EXPECT_TRUE(page->loading());
}

}  // namespace
}  // namespace kds::test
