// The app menu (entries, actions, the session and reload listeners), the settings dialog,
// the board edit bar, the mode header's counts and the menu summary panel.
#include "chrome_fixture.h"

#include "support/board_test_support.h"

#include "core/theme/app_color.h"
#include "core/widgets/app_bar_menu_presenter.h"
#include "core/widgets/board_edit_bar_presenter.h"
#include "core/widgets/category_kds_dropdown.h"
#include "core/widgets/settings_dialog_presenter.h"
#include "features/orders/presentation/widgets/dashboard_category_header.h"
#include "features/orders/presentation/widgets/menu_summary_panel.h"

#include "support/task_runner.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace kds::test {
namespace {

// Turns each entry into one string, with the note in parentheses behind a disabled entry, so that
// a single list comparison covers order, label, enabled state and note. A disabled reload entry
// becomes "Reload data (Unavailable offline)".
QStringList labelsOf(const QList<AppBarMenuEntry>& entries) {
    QStringList labels;
    for (const AppBarMenuEntry& entry : entries) {
        labels << entry.label + (entry.enabled ? QString() : QStringLiteral(" (") + entry.note + QStringLiteral(")"));
    }
    return labels;
}

// Checks the entry rule first as a plain function and then through the presenter. The fixture's
// flag changes after the chrome is built, so the label is right only if the flag is not frozen at
// construction.
TEST(AppMenuTest, EntriesFollowOfflineAndFullscreenWhenOpened) {
    EXPECT_EQ(labelsOf(appBarMenuEntries(false, false)),
              (QStringList{"Customer Display", "Settings", "Fullscreen", "Reload data", "Log out"}));
    EXPECT_EQ(labelsOf(appBarMenuEntries(true, true)),
              (QStringList{"Customer Display (Unavailable offline)", "Settings", "Exit Fullscreen",
                           "Reload data (Unavailable offline)", "Log out"}));

    ChromeFixture f;
    AppBarMenuPresenter& menu = f.chrome().menu();
    f.fullscreen = true;
    menu.open();
    EXPECT_EQ(menu.entries().at(2).label, QStringLiteral("Exit Fullscreen"));
    menu.select(QStringLiteral("fullscreen"));
    EXPECT_EQ(f.log, QStringList{"toggle fullscreen"});
}

// There are two guards. An entry that was enabled when the menu opened is checked again when it is
// chosen and answers with a snack bar; after reopening, the entry itself is disabled and choosing
// it does nothing at all.
TEST(AppMenuTest, OfflineActionsSayTheyAreUnavailable) {
    ChromeFixture f;
    AppBarMenuPresenter& menu = f.chrome().menu();
    menu.open();
    // The connection drops between opening the menu and choosing.
    f.offline = true;
    menu.select(QStringLiteral("reload"));
    menu.select(QStringLiteral("customerPage"));
    // The fixture logs a snack bar's color through QColor::name(), so the expected text has to be
    // built in the same form.
    const QString red = AppColor::redColor().name();
    EXPECT_EQ(f.log, (QStringList{"snack Reload data isn't available offline. " + red,
                                  "snack Customer Display isn't available offline. " + red}));
    // A disabled entry cannot be chosen.
    menu.open();
    f.log.clear();
    menu.select(QStringLiteral("reload"));
    EXPECT_TRUE(f.log.isEmpty());
}

// The settings dialog is state inside the chrome and leaves no line in the log, while the customer
// display goes out through the message callback. That is why the log holds exactly one line after
// both were chosen.
TEST(AppMenuTest, SettingsAndCustomerDisplayOpenTheirDialogs) {
    ChromeFixture f;
    DashboardChrome& chrome = f.chrome();
    chrome.menu().select(QStringLiteral("settings"));
    EXPECT_TRUE(chrome.settingsOpen());
    chrome.closeSettings();
    EXPECT_FALSE(chrome.settingsOpen());
    chrome.menu().select(QStringLiteral("customerPage"));
    ASSERT_EQ(f.log.size(), 1);
    // Compares the title alone, so the wording of the message may change without breaking this
    // test.
    EXPECT_TRUE(f.log.first().startsWith(QStringLiteral("dialog Customer Display: ")));
}

// The fixture's logOut writes a line and leaves the session as it is. The test therefore plays the
// session change itself, which shows that "login" and "reset branch" come from the session
// listener and not from the menu action.
TEST(AppMenuTest, SignOutReturnsToLoginOnTheSignedOutState) {
    ChromeFixture f;
    f.session.set(signedInSession());
    AppBarMenuPresenter& menu = f.chrome().menu();
    menu.select(QStringLiteral("logout"));
    // Lets the log-out coroutine get through any posted events before the log is read.
    processPostedEvents();
    EXPECT_EQ(f.log, QStringList{"logOut"});
    // The holder signs out; only then the page goes.
    f.session.set(UserInformationNotDefinedState{});
    EXPECT_EQ(f.log, (QStringList{"logOut", "login", "reset branch"}));
}

// The true in the signed-out state selects the expired path: a dialog comes first, and login waits
// for its callback. With the default value, as in the test above, login follows at once.
TEST(AppMenuTest, AnExpiredSessionGoesToLoginOnlyAfterOk) {
    ChromeFixture f;
    f.session.set(signedInSession());
    f.chrome();
    f.session.set(UserInformationNotDefinedState{true});
    EXPECT_EQ(f.log, QStringList{"expired dialog"});
    ASSERT_TRUE(f.expiredOk);
    // The dialog's "Ok" does not need the top bar any more.
    f.built.reset();
    // The chrome is already destroyed here, so the callback must not reach back into it. What it
    // calls writes to the fixture's log, which is still alive.
    f.expiredOk();
    EXPECT_EQ(f.log, (QStringList{"expired dialog", "login", "reset branch"}));
}

// The fixture's reload action only logs, so the test sends the reload states by hand and watches
// how the menu and the log follow them.
TEST(AppMenuTest, ReloadShowsOneLoadingDialogThenRefetchesAndSaysSo) {
    ChromeFixture f;
    AppBarMenuPresenter& menu = f.chrome().menu();
    menu.select(QStringLiteral("reload"));
    processPostedEvents();
    EXPECT_EQ(f.log, QStringList{"reload"});
    // The second round shows that the listener keeps working after a success and does not pile up:
    // each round gives exactly one refetch and one snack bar.
    for (int round = 0; round < 2; ++round) {
        f.log.clear();
        f.reload.set(DataReloadInProgress{});
        EXPECT_TRUE(menu.loadingDialogShown());
        f.reload.set(DataReloadSuccess{});
        EXPECT_FALSE(menu.loadingDialogShown());
        EXPECT_EQ(f.log,
                  (QStringList{"refetch", "snack Data reloaded successfully " + AppColor::primaryColor().name()}));
        f.reload.set(DataReloadInitial{});
    }
    f.log.clear();
    f.reload.set(DataReloadInProgress{});
    // A failure closes the loading dialog just as a success does, but it reports through a message
    // dialog and must not refetch the board.
    f.reload.set(DataReloadFailure{QStringLiteral("You are not logged in")});
    EXPECT_FALSE(menu.loadingDialogShown());
    EXPECT_EQ(f.log, QStringList{"dialog Failed to reload data: You are not logged in"});
}

// A row shows the session's configuration until the user sets it, and an override then wins even
// when it is false. Here the service flag goes from true by configuration to false by override,
// and back to true once the overrides are dropped.
TEST(SettingsDialogTest, UseDefaultIsEnabledOnlyWithAnOverride) {
    ChromeFixture f;
    UserInformationDefinedState session = signedInSession();
    ConfigEntity config;
    config.kdsShowService = true;
    session.config = config;
    f.session.set(session);
    SettingsDialogPresenter& settings = f.chrome().settings();
    EXPECT_FALSE(settings.useDefaultEnabled());
    EXPECT_TRUE(settings.showService());  // the configuration's flag
    EXPECT_FALSE(settings.showDetailButton());

    // Row 0 is the service switch and row 1 the detail button switch, as the checks after each
    // call show.
    settings.setRow(0, false);
    EXPECT_TRUE(settings.useDefaultEnabled());
    EXPECT_FALSE(settings.showService());
    settings.setRow(1, true);
    EXPECT_TRUE(settings.showDetailButton());

    // Clears both overrides in one go: the service row returns to the configured true, and the
    // detail row to false, which is what it showed before it was touched.
    settings.useDefault();
    processPostedEvents();
    EXPECT_FALSE(settings.useDefaultEnabled());
    EXPECT_TRUE(settings.showService());
    EXPECT_FALSE(settings.showDetailButton());
}

// The scale runs from 0.5 to 1.5, each end switching off one direction, and reset is disabled at
// exactly 1.0. The 1.15 case guards the rounding: as a double, 1.15 * 100 falls just below 115, so
// cutting off the fraction would show "114%".
TEST(EditBarTest, PercentagesAndStepLimits) {
    struct Case {
        double scale;
        const char* percent;
        bool canDecrease;
        bool canIncrease;
        bool resetEnabled;
    };
    const Case cases[] = {
        {0.5, "50%", false, true, true},  {1.0, "100%", true, true, false}, {1.3, "130%", true, true, true},
        {1.5, "150%", true, false, true}, {1.15, "115%", true, true, true}, {0.7, "70%", true, true, true},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps one scale from leaking into the next. The scale is
        // set before the chrome is built, so the bar has to pick up a value that was already
        // there.
        ChromeFixture f;
        f.textScale.change(c.scale);
        BoardEditBarPresenter& bar = f.chrome().editBar();
        EXPECT_EQ(bar.percentText(), QString::fromLatin1(c.percent)) << c.scale;
        EXPECT_EQ(bar.canDecrease(), c.canDecrease) << c.scale;
        EXPECT_EQ(bar.canIncrease(), c.canIncrease) << c.scale;
        EXPECT_EQ(bar.resetEnabled(), c.resetEnabled) << c.scale;
    }
}

// The reset-width button has two separate conditions: it is visible while the tally is on, and
// enabled once the layout holds a width of its own. Resetting removes that width, which hasWidth()
// confirms.
TEST(EditBarTest, TallySwitchResetWidthAndDone) {
    ChromeFixture f;
    f.editMode.toggle();
    BoardEditBarPresenter& bar = f.chrome().editBar();
    EXPECT_TRUE(bar.resetWidthVisible());
    EXPECT_FALSE(bar.resetWidthEnabled());
    f.summaryLayout.changeWidth(true, 300);
    EXPECT_TRUE(bar.resetWidthEnabled());
    bar.resetWidth();
    EXPECT_FALSE(f.summaryLayout.hasWidth());

    // Hiding and showing the tally treat the highlight differently, so it is set before each
    // toggle: the first toggle must clear it, the second must leave it alone.
    f.pagination.toggleHighlight(QStringLiteral("Soup"));
    bar.toggleTally();  // hides: the highlight goes
    EXPECT_FALSE(bar.tallyOn());
    EXPECT_FALSE(bar.resetWidthVisible());
    EXPECT_EQ(bar.tallyTooltip(), QStringLiteral("Show the running item totals beside the orders"));
    EXPECT_EQ(f.pagination.highlightedMenuItemName(), QString());
    f.pagination.toggleHighlight(QStringLiteral("Soup"));
    bar.toggleTally();  // shows: the highlight stays
    EXPECT_EQ(f.pagination.highlightedMenuItemName(), QStringLiteral("Soup"));

    // One step is ten percentage points, so the default 100% becomes 110%.
    bar.increase();
    EXPECT_EQ(bar.percentText(), QStringLiteral("110%"));
    bar.reset();
    EXPECT_EQ(bar.percentText(), QStringLiteral("100%"));
    bar.done();
    EXPECT_FALSE(f.editMode.state());
}

// The counts are of cards, not tickets: the five current tickets give 3, because tickets sharing a
// group share a card.
TEST(ModeHeaderTest, CountsCardsPerModeAsTheBoardShowsThem) {
    const QList<OrderEntity> current{inGroup(ticket(1), 9), inGroup(ticket(2), 9), inGroup(ticket(3), 9), ticket(4),
                                     ticket(5, OrderStatus::process, {}) /* no items */};
    // A held ticket counts by its held items; one without items counts nowhere.
    OrderEntity noItems = ticket(6);
    noItems.edit().orderItems.clear();
    // Of these three, ticket 7 alone has a held line. Ticket 8 has the hold status but no line set
    // to hold, so the expected count is 1.
    const QList<OrderEntity> hold{ticket(7, OrderStatus::hold, {line(71, OrderItemStatus::hold)}),
                                  ticket(8, OrderStatus::hold), noItems};
    // Ticket 10 was prepared 200 minutes ago, which is beyond the two-hour history window of 120
    // minutes, so ticket 9 alone is counted.
    const QList<OrderEntity> recent{ticket(9, OrderStatus::done),
                                    preparedAt(ticket(10, OrderStatus::done), minutesAgo(200))};
    const OrderLoaded board(SelectedCategoryType::hold, std::nullopt, std::nullopt, current, recent, hold, kBoardNow);

    const auto segments = modeHeaderSegments(board, false, {}, std::nullopt, kBoardNow);
    EXPECT_EQ(segments.at(0), (ModeHeaderSegment{"BY ORDER", 3, SelectedCategoryType::currentOrders, false}));
    EXPECT_EQ(segments.at(1), (ModeHeaderSegment{"ON HOLD", 1, SelectedCategoryType::hold, true}));
    EXPECT_EQ(segments.at(2), (ModeHeaderSegment{"HISTORY", 1, SelectedCategoryType::recentOrders, false}));
    // "ON HOLD" selected hides both dividers; "BY ORDER" only the left one.
    EXPECT_FALSE(modeHeaderDividerVisible(segments, 0));
    // Divider i stands between segments i and i + 1 and is hidden when it touches the selected
    // one. The middle segment touches both.
    EXPECT_FALSE(modeHeaderDividerVisible(segments, 1));
    const OrderLoaded byOrder(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, current, recent, hold,
                              kBoardNow);
    // Passes the "all" entry where the call above passed no station. The count stays 3, so both
    // mean that nothing is filtered out.
    const auto byOrderSegments = modeHeaderSegments(byOrder, false, {}, allCategoryKdsEntry(), kBoardNow);
    EXPECT_FALSE(modeHeaderDividerVisible(byOrderSegments, 0));
    EXPECT_TRUE(modeHeaderDividerVisible(byOrderSegments, 1));
    EXPECT_EQ(byOrderSegments.at(0).count, 3);
}

// Ticket 3 has a line for each station and so counts at both. Grill gets tickets 1 and 3, bar gets
// 2 and 3, and without a station there are 3 cards; the station counts may therefore add up to
// more than the total.
TEST(ModeHeaderTest, AStationCountsOnlyCardsKeepingItsItems) {
    const QList<CategoryKdsEntity> stations{category(QStringLiteral("grill")), category(QStringLiteral("bar"))};
    const QList<OrderEntity> current{
        ticket(1, OrderStatus::process, {line(11, OrderItemStatus::notdone, {QStringLiteral("grill")})}),
        ticket(2, OrderStatus::process, {line(21, OrderItemStatus::notdone, {QStringLiteral("bar")})}),
        ticket(3, OrderStatus::process,
               {line(31, OrderItemStatus::notdone, {QStringLiteral("bar")}),
                line(32, OrderItemStatus::notdone, {QStringLiteral("grill")})}),
    };
    const OrderLoaded board = OrderLoaded::fresh(current, {}, {}, kBoardNow);
    EXPECT_EQ(modeHeaderSegments(board, false, stations, stations.at(0), kBoardNow).at(0).count, 2);
    EXPECT_EQ(modeHeaderSegments(board, false, stations, stations.at(1), kBoardNow).at(0).count, 2);
    EXPECT_EQ(modeHeaderSegments(board, false, stations, std::nullopt, kBoardNow).at(0).count, 3);
}

// A loading state must not blank the header: it goes on showing the counts of the last loaded
// board. A search text leaves the counts alone too, although one of the two tickets might not
// match it.
TEST(ModeHeaderTest, KeepsTheLastLoadedBoardAndIgnoresSearch) {
    ChromeFixture f;
    DashboardCategoryHeaderPresenter& header = f.chrome().modeHeader();
    EXPECT_FALSE(header.hasBoard());
    header.tap(0);  // nothing before the first loaded board
    EXPECT_TRUE(f.log.isEmpty());
    f.board.set(OrderLoaded::fresh({ticket(1), ticket(2)}, {}, {}, kBoardNow));
    EXPECT_EQ(header.segments().at(0).count, 2);
    f.board.set(OrderLoading{});
    EXPECT_TRUE(header.hasBoard());
    EXPECT_EQ(header.segments().at(0).count, 2);
    f.search.changeSearchText(QStringLiteral("1"));
    EXPECT_EQ(header.segments().at(0).count, 2);

    EXPECT_EQ(modeHeaderBadgeSize(std::nullopt), 19.0);
    EXPECT_EQ(modeHeaderBadgeSize(8.0), 18.0);
    EXPECT_EQ(modeHeaderBadgeSize(20.0), 26.0);
    // With a badge of 19, a tile of 49 leaves 30 for the label, which is just enough; at 48.9 the
    // label is dropped.
    EXPECT_TRUE(modeHeaderTileShowsLabel(49, 19));
    EXPECT_FALSE(modeHeaderTileShowsLabel(48.9, 19));
}

// The header counts a mode again only when its count can have changed, and the counts stay
// those of counting afresh: a push that brings a ticket counts the current mode again and
// keeps the history's count, a board with the same counts tells no one, and a history
// ticket that has left the window since is counted out although its list is the same.
TEST(ModeHeaderTest, CountsAgainWhatAPushOrTheClockChanged) {
    ChromeFixture f;
    DashboardCategoryHeaderPresenter& header = f.chrome().modeHeader();
    // Counts the change signals, since telling too often would not show in the counts themselves.
    int told = 0;
    QObject::connect(&header, &DashboardCategoryHeaderPresenter::headerChanged, [&] { ++told; });
    // The fixture's clock stands at 12:34:10; ticket 8 leaves the two-hour window at 12:36.
    const QList<OrderEntity> recent{preparedAt(ticket(8, OrderStatus::done), minutesAgo(84)),
                                    ticket(9, OrderStatus::done)};
    // Sends a board, checks the header against a full count made at the fixture clock's present
    // time, and returns the three counts. The comparison guards against kept counts that have gone
    // stale.
    const auto show = [&](const QList<OrderEntity>& current) {
        const OrderLoaded board = OrderLoaded::fresh(current, recent, {}, kBoardNow);
        f.board.set(board);
        EXPECT_EQ(header.segments(), modeHeaderSegments(board, false, {}, std::nullopt, f.clock.now()));
        return std::array{header.segments()[0].count, header.segments()[1].count, header.segments()[2].count};
    };

    EXPECT_EQ(show({ticket(1)}), (std::array{1, 0, 2}));
    EXPECT_EQ(told, 1);
    // An equal board with newly made tickets: the counts come out the same, so the signal count
    // must stay at 1.
    EXPECT_EQ(show({ticket(1)}), (std::array{1, 0, 2}));
    EXPECT_EQ(told, 1) << "the same counts were told again";
    EXPECT_EQ(show({ticket(1), ticket(2)}), (std::array{2, 0, 2}));
    EXPECT_EQ(told, 2);
    // Moves the clock from 12:34:10 to 12:36:10, ten seconds after ticket 8 leaves the window. The
    // next board then brings a third current ticket and a history of 1 instead of 2, and both
    // changes are told in one signal.
    f.clock.advance(2 * 60 * 1000);
    EXPECT_EQ(show({ticket(1), ticket(2), ticket(3)}), (std::array{3, 0, 1}));
    EXPECT_EQ(told, 3);
}

// With a pool, the counts are taken off the UI thread: the header shows no board until its
// first counts come, a board being counted shows its mode at once with the counts shown
// before, and the boards that came meanwhile end in the last one's counts.
TEST(ModeHeaderTest, CountsTakenOnAPoolEndAsTheLastBoardsCounts) {
    // Declared before the fixture, so the pool outlives the chrome that holds a pointer to it.
    // With one thread, a single blocking task is enough to hold back the counts queued behind it.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore release;
    // Keeps the pool's one thread busy until released, so that a count waits its turn.
    const auto holdPool = [&] { pool.start([&release] { release.acquire(); }); };
    ChromeFixture f;
    // Must come before the first chrome() call, which copies the pointer into the dependencies;
    // set later, it would have no effect on this chrome.
    f.countsPool = &pool;
    DashboardCategoryHeaderPresenter& header = f.chrome().modeHeader();
    const auto counts = [&] {
        return std::array{header.segments()[0].count, header.segments()[1].count, header.segments()[2].count};
    };
    const QList<OrderEntity> recent{ticket(8, OrderStatus::done), ticket(9, OrderStatus::done)};

    // The blocker has to be in the pool before the board is set, or the count could finish before
    // the next two checks.
    holdPool();
    f.board.set(OrderLoaded::fresh({ticket(1)}, recent, {}, kBoardNow));
    EXPECT_FALSE(header.hasBoard());
    EXPECT_TRUE(header.segmentsValue().isEmpty());
    release.release();
    // Waiting this way keeps the event loop running, so a result from the pool can reach the
    // header on this thread. The ten seconds are an upper limit, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return header.hasBoard(); }, 10'000));
    EXPECT_EQ(counts(), (std::array{1, 0, 2}));

    holdPool();
    // Differs from the first board in mode, held tickets and history. Its own counts would be 1, 1
    // and 3, which match neither the counts shown before nor the final ones, so a mix-up would be
    // noticed.
    const OrderLoaded held(SelectedCategoryType::hold, std::nullopt, std::nullopt, {ticket(1)},
                           recent + QList{ticket(10, OrderStatus::done)},
                           {ticket(2, OrderStatus::hold, {line(21, OrderItemStatus::hold)})}, kBoardNow);
    f.board.set(held);
    // The selected mode changes at once, while the numbers are still those of the first board
    // because the pool is blocked.
    EXPECT_TRUE(header.segments()[1].selected);
    EXPECT_EQ(counts(), (std::array{1, 0, 2}));
    // Arrives while the pool is still held. It has two current tickets, the held ticket carried
    // over and the shorter history, which makes 2, 1 and 2.
    const OrderLoaded last = held.copyWith(kBoardNow, QList{ticket(1), ticket(3)}, std::nullopt, recent);
    f.board.set(last);
    release.release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Checking for an idle pool as well keeps the wait from ending while a count is still
            // running.
            return pool.activeThreadCount() == 0 && counts() == std::array{2, 1, 2};
        },
        10'000));
    EXPECT_EQ(header.segments(), modeHeaderSegments(last, false, {}, std::nullopt, f.clock.now()));
}

// Without a stored width the default depends on the screen: 260 at 1280 and 180 at 1000. A stored
// width is held between 140 and 40% of the screen, so 600 becomes 512 at 1280. On a very narrow
// screen the upper limit wins over the minimum: 40% of 300 is 120.
TEST(MenuSummaryTest, WidthClampAndSnap) {
    struct Case {
        std::optional<double> stored;
        double screen;
        double width;
    };
    const Case cases[] = {
        {std::nullopt, 1280, 260}, {std::nullopt, 1000, 180}, {600.0, 300, 120},
        {600.0, 1280, 512},        {100.0, 1280, 140},        {300.0, 1920, 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuSummaryWidth(c.stored, c.screen), c.width) << c.screen;
    }
    // Widths snap to multiples of 4: 263 / 4 is 65.75, which rounds to 66 and gives 264.
    EXPECT_EQ(menuSummarySnappedWidth(263, 1280), 264);
    EXPECT_EQ(menuSummarySnappedWidth(262, 1280), 264);  // 65.5 rounds away from zero
    // 261.9 / 4 is 65.475, just under the half, so it rounds down to 65 and gives 260.
    EXPECT_EQ(menuSummarySnappedWidth(261.9, 1280), 260);
    // The 40% limit holds for snapped widths too, and 512 is itself a multiple of 4.
    EXPECT_EQ(menuSummarySnappedWidth(600, 1280), 512);
    // The panel needs both its switch on and a loaded mode other than the history; each of the
    // three refusals breaks one of these conditions.
    EXPECT_FALSE(menuSummaryShouldShow(true, std::nullopt));
    EXPECT_FALSE(menuSummaryShouldShow(true, SelectedCategoryType::recentOrders));
    EXPECT_FALSE(menuSummaryShouldShow(false, SelectedCategoryType::currentOrders));
    EXPECT_TRUE(menuSummaryShouldShow(true, SelectedCategoryType::hold));
}

// Gives each test a new fixture with three current tickets whose first items are Soup, Bread and
// Fish. They are deliberately out of alphabetical order, and Fish is sold by weight, so sorting
// and quantity text can both be checked.
class MenuSummaryPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrderPaginationInputs inputs;
        inputs.mode = SelectedCategoryType::currentOrders;
        inputs.columnWidth = 200;
        inputs.maxHeight = 1000;
        OrderEntity first = ticket(1);
        first.edit().orderItems.first().menuName = QStringLiteral("Soup");
        first.edit().orderItems.first().quantity = 3;
        OrderEntity second = ticket(2);
        second.edit().orderItems.first().menuName = QStringLiteral("Bread");
        OrderEntity third = ticket(3);
        third.edit().orderItems.first().menuName = QStringLiteral("Fish");
        third.edit().orderItems.first().menuWeightable = true;
        inputs.tickets = {first, second, third};
        // The pages are filled before chrome() is first called, so the panel has to read totals
        // that already exist. The screen width of 1280 then gives the default panel width of 260.
        f.pagination.initPages(inputs);
        f.chrome().summary().setScreenWidth(1280);
    }

    ChromeFixture f;
};

// The handle takes its space out of the panel and does not add to it: 258 + 2 normally and 234 +
// 26 in edit mode both make 260. When the tally is hidden, the handle gives up its width as well.
TEST_F(MenuSummaryPanelTest, PanelAndHandleShareTheWidth) {
    MenuSummaryPanelPresenter& panel = f.chrome().summary();
    EXPECT_TRUE(panel.shown());
    EXPECT_EQ(panel.width(), 260);
    EXPECT_EQ(panel.panelWidth(), 258);
    EXPECT_EQ(panel.handleWidth(), 2);
    f.editMode.toggle();
    EXPECT_EQ(panel.panelWidth(), 234);
    EXPECT_EQ(panel.handleWidth(), 26);
    f.summaryVisibility.toggle();
    EXPECT_FALSE(panel.shown());
    EXPECT_EQ(panel.width(), 0);
    EXPECT_EQ(panel.handleWidth(), 0);
}

// Rows are sorted by name, not by ticket, and their colors alternate by position. An item sold by
// weight has no quantity text, which is why "Fish" stands without a "1x".
TEST_F(MenuSummaryPanelTest, RowsAlternateAndTheHighlightMovesAndClears) {
    MenuSummaryPanelPresenter& panel = f.chrome().summary();
    QVariantList rows = panel.rows();
    ASSERT_EQ(rows.size(), 3);
    QStringList texts;
    for (const QVariant& row : rows) {
        texts << row.toMap().value("quantityText").toString() + row.toMap().value("name").toString();
    }
    EXPECT_EQ(texts, (QStringList{"1xBread", "Fish", "3xSoup"}));
    EXPECT_EQ(rows.at(0).toMap().value("color").value<QColor>(), QColor::fromRgba(0xFFC2D8FC));
    EXPECT_EQ(rows.at(1).toMap().value("color").value<QColor>(), QColor::fromRgba(0xFFDCE6F7));
    EXPECT_EQ(rows.at(2).toMap().value("color").value<QColor>(), QColor::fromRgba(0xFFC2D8FC));

    // The index refers to the sorted rows, so row 2 is Soup although Soup is on the first ticket.
    panel.tapRow(2);
    EXPECT_EQ(f.pagination.highlightedMenuItemName(), QStringLiteral("Soup"));
    // Asks for the rows again, because the list taken earlier is a copy and does not follow the
    // highlight.
    EXPECT_TRUE(panel.rows().at(2).toMap().value("highlighted").toBool());
    panel.tapRow(0);
    EXPECT_EQ(f.pagination.highlightedMenuItemName(), QStringLiteral("Bread"));
    // Tapping the highlighted row a second time clears the highlight, whereas tapping another row
    // moves it.
    panel.tapRow(0);
    EXPECT_EQ(f.pagination.highlightedMenuItemName(), QString());
}

// A negative distance is a move to the left and widens the panel, so -3 turns 260 into 263, which
// snaps to 264. The preferences are read at each stage to tell the width being shown from the
// width being stored.
TEST_F(MenuSummaryPanelTest, DragWidensLeftInStepsOfFourAndStoresOnRelease) {
    MenuSummaryPanelPresenter& panel = f.chrome().summary();
    f.editMode.toggle();
    panel.dragStarted();
    EXPECT_TRUE(panel.dragging());
    EXPECT_TRUE(panel.handleActive());
    panel.dragUpdated(-3);  // 263 shows as 264
    EXPECT_EQ(panel.width(), 264);
    // While the drag lasts, the new width is visible but not yet in the preferences; dragEnded()
    // is what writes it.
    EXPECT_FALSE(f.preferences->getValue<double>(MenuSummaryLayoutCubit::widthKey).has_value());
    panel.dragEnded();
    EXPECT_FALSE(panel.dragging());
    EXPECT_EQ(f.preferences->getValue<double>(MenuSummaryLayoutCubit::widthKey), 264.0);

    // A cancelled drag keeps what it showed but stores nothing.
    panel.dragStarted();
    // Far past the limit: 264 + 1000 is cut to 512, which is 40% of the 1280 screen.
    panel.dragUpdated(-1000);
    EXPECT_EQ(panel.width(), 512);
    panel.dragCanceled();
    EXPECT_EQ(panel.width(), 512);
    EXPECT_EQ(f.preferences->getValue<double>(MenuSummaryLayoutCubit::widthKey), 264.0);

    // The drag is over by now, so hovering alone must be enough to make the handle active.
    panel.setHovering(true);
    EXPECT_TRUE(panel.handleActive());
}

// Needs a second fixture, because the shared one already has rows and is in the current-orders
// mode.
TEST_F(MenuSummaryPanelTest, EmptyTextsFollowTheMode) {
    ChromeFixture empty;
    OrderPaginationInputs inputs;
    inputs.mode = SelectedCategoryType::hold;
    empty.pagination.initPages(inputs);
    MenuSummaryPanelPresenter& panel = empty.chrome().summary();
    EXPECT_TRUE(panel.rows().isEmpty());
    EXPECT_EQ(panel.emptyTitle(), QStringLiteral("Nothing on hold"));
    EXPECT_EQ(panel.emptySubtitle(), QStringLiteral("Held orders appear here"));
    // The title follows the mode alone: this panel has three rows and still answers with the text
    // for its mode.
    EXPECT_EQ(f.chrome().summary().emptyTitle(), QStringLiteral("Nothing to prepare"));
}

}  // namespace
}  // namespace kds::test
