// The top bar's presenters: the clock's first tick, the station list and its resets, the
// search debounce, the sort menu, and the mode change with its side effects in order.
#include "chrome_fixture.h"

#include "support/board_test_support.h"

#include "core/widgets/category_kds_dropdown.h"
#include "core/widgets/custom_app_bar_presenter.h"
#include "core/widgets/live_clock.h"
#include "features/orders/presentation/widgets/dashboard_category_header.h"

#include <gtest/gtest.h>

namespace kds::test {
namespace {

// Each call builds a new card, so a test that passes selectedCard() and
// selectedCard().orders.first() hands over two equal but separate values. The reference from
// first() points into a temporary that lasts until the end of that statement, which is long enough
// for the call.
OrderGroupEntity selectedCard() {
    OrderGroupEntity card;
    card.orders = {ticket(7)};
    return card;
}

// The lists are taken as current, hold, recent, but the constructor receives them as current,
// recent, hold. All three have the same type, so the compiler would not notice a swap.
OrderLoaded loadedBoard(QList<OrderEntity> current, QList<OrderEntity> hold = {}, QList<OrderEntity> recent = {},
                        SelectedCategoryType mode = SelectedCategoryType::currentOrders) {
    return OrderLoaded(mode, std::nullopt, std::nullopt, std::move(current), std::move(recent), std::move(hold),
                       kBoardNow);
}

// The delay is what is left of the running minute: 30.250 s in leaves 60'000 - 30'250 = 29'750 ms.
// A clock created exactly on a minute waits the full 60'000 ms and not 0, since that minute is
// already shown.
TEST(LiveClockTest, FirstTickLandsOnTheNextWholeMinute) {
    struct Case {
        DateTime created;
        qint64 firstDelayMs;
    };
    const Case cases[] = {
        {DateTime::utc(2024, 5, 1, 12, 34, 0, 0), 60'000},
        {DateTime::utc(2024, 5, 1, 12, 34, 59, 990'000), 10},
        {DateTime::utc(2024, 5, 1, 12, 34, 59, 990'999), 10},  // microseconds do not count
        {DateTime::utc(2024, 5, 1, 12, 34, 30, 250'000), 29'750},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(liveClockFirstDelayMs(c.created), c.firstDelayMs) << c.created.toIsoString().toStdString();
    }
}

TEST(LiveClockTest, RedrawsAtTheMinuteThenEverySixtySeconds) {
    // Ten milliseconds before 12:35, so the first tick is due after 10 ms and the second 60'000 ms
    // later.
    FakeClock clock(DateTime::utc(2024, 5, 1, 12, 34, 59, 990'000));
    auto scheduler = std::make_shared<FakeScheduler>(&clock);
    // The clock lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete an object that was never allocated with new. The clock is declared
    // first and so outlives the presenter and the scheduler that point to it.
    LiveClockPresenter presenter(std::shared_ptr<FakeClock>(&clock, [](FakeClock*) {}), scheduler);
    EXPECT_EQ(presenter.text(), QStringLiteral("12:34"));
    presenter.start();
    // Steps of 9 and 1 ms, and later 59'999 and 1, pin each tick from both sides: a tick one
    // millisecond early or late fails.
    scheduler->advance(9);
    EXPECT_EQ(presenter.text(), QStringLiteral("12:34"));
    scheduler->advance(1);
    EXPECT_EQ(presenter.text(), QStringLiteral("12:35"));
    scheduler->advance(59'999);
    EXPECT_EQ(presenter.text(), QStringLiteral("12:35"));
    scheduler->advance(1);
    EXPECT_EQ(presenter.text(), QStringLiteral("12:36"));
    // After two ticks a single timer is waiting, so a tick arms one successor and timers do not
    // pile up.
    EXPECT_EQ(scheduler->pendingCount(), 1);
}

TEST(StationDropdownTest, FlattensTheTreeDepthFirstAfterAll) {
    UserInformationDefinedState session = signedInSession();
    // The tree is built from the leaf upwards, because a parent is given its finished children.
    CategoryKdsEntity a1x = category(QStringLiteral("A1x"), {}, QStringLiteral("A1"));
    CategoryKdsEntity a1 = category(QStringLiteral("A1"), {a1x}, QStringLiteral("A"));
    session.categoriesKds = {category(QStringLiteral("A"), {a1}), category(QStringLiteral("B"))};
    QStringList names;
    for (const CategoryKdsEntity& entry : flattenedCategoriesKds(session)) {
        names << entry.id + QLatin1Char('/') + entry.name;
    }
    // The "ALL" entry has an empty id, hence the leading slash. A1x comes before B because a
    // branch is followed to its end before the next sibling.
    EXPECT_EQ(names, (QStringList{"/ALL", "A/Station A", "A1/Station A1", "A1x/Station A1x", "B/Station B"}));
    // Without a signed-in session the list still holds the "ALL" entry, so index 0 stays valid.
    EXPECT_EQ(flattenedCategoriesKds(UserInformationNotDefinedState{}),
              QList<CategoryKdsEntity>{allCategoryKdsEntry()});
}

TEST(StationDropdownTest, StartsOnAllAndResetsWhenAReloadDropsTheStation) {
    ChromeFixture f;
    UserInformationDefinedState session = signedInSession();
    session.categoriesKds = {category(QStringLiteral("A")), category(QStringLiteral("B"))};
    f.session.set(session);
    // Station B is chosen before the first f.chrome() call. The check after that call expects
    // "ALL", so an earlier choice does not survive the start of the top bar.
    f.selectedCategory.changeSelectedCategoryKds(session.categoriesKds.at(1));
    CategoryKdsDropdownPresenter& station = f.chrome().station();
    EXPECT_EQ(f.selectedCategory.category(), allCategoryKdsEntry());
    // Names are shown in upper case, and "ALL" takes index 0. Dropdown indexes are therefore one
    // higher than those in categoriesKds: choose(2) picks categoriesKds.at(1).
    EXPECT_EQ(station.entryNames(), (QStringList{"ALL", "STATION A", "STATION B"}));

    station.choose(2);
    EXPECT_EQ(station.shownName(), QStringLiteral("STATION B"));

    // A reload that keeps B (equal by value) keeps the choice ...
    UserInformationDefinedState kept = session;
    // The new token makes the session differ while its stations stay equal, which tells a reset on
    // a lost station from a reset on just any session change.
    kept.user.accessToken = QStringLiteral("new token");
    f.session.set(kept);
    EXPECT_EQ(f.selectedCategory.category(), session.categoriesKds.at(1));
    // ... one that changes it goes back to "ALL".
    UserInformationDefinedState dropped = session;
    // The list shrinks to "ALL" and A, so the old index 2 would point past its end.
    dropped.categoriesKds = {category(QStringLiteral("A"))};
    f.session.set(dropped);
    EXPECT_EQ(f.selectedCategory.category(), allCategoryKdsEntry());
    EXPECT_EQ(station.shownIndex(), 0);
}

TEST(StationDropdownTest, OnlyAnotherEntryClearsTheBoardsSelection) {
    ChromeFixture f;
    UserInformationDefinedState session = signedInSession();
    session.categoriesKds = {category(QStringLiteral("A"))};
    f.session.set(session);
    CategoryKdsDropdownPresenter& station = f.chrome().station();
    f.selection.select(OrderSelectionType::order, selectedCard(), selectedCard().orders.first());
    // Drops what the set-up logged, so the checks below see the effects of choose() alone.
    f.log.clear();

    station.choose(0);  // "ALL", already shown
    EXPECT_TRUE(f.log.isEmpty());
    station.choose(1);
    // The whole log is compared, so a second deselect or any other logged effect would fail here
    // too.
    EXPECT_EQ(f.log, QStringList{"deselect"});
    EXPECT_EQ(f.selectedCategory.categoryId(), QStringLiteral("A"));
    // An unknown selection shows "ALL" without changing it.
    f.selectedCategory.changeSelectedCategoryKds(category(QStringLiteral("Z")));
    // The shown name is a fallback and can differ from the stored selection, so code that needs
    // the real station has to read the id.
    EXPECT_EQ(station.shownName(), QStringLiteral("ALL"));
    EXPECT_EQ(f.selectedCategory.categoryId(), QStringLiteral("Z"));
}

TEST(SearchDebounceTest, PublishesTheFieldsTextOnce200MsAfterTheLastKey) {
    ChromeFixture f;
    CustomAppBarPresenter& bar = f.chrome().appBar();
    bar.openSearch();
    EXPECT_TRUE(bar.searchEnabled());
    bar.searchEdited(QStringLiteral("1"));
    // The second key at 150 ms restarts the wait. At 150 + 199 = 349 ms nothing is published yet,
    // and at 350 ms "12" is. Without the restart "1" would have gone out at 200 ms.
    f.scheduler->advance(150);
    bar.searchEdited(QStringLiteral("12"));
    f.scheduler->advance(199);
    EXPECT_EQ(f.search.searchText(), QString());
    f.scheduler->advance(1);
    EXPECT_EQ(f.search.searchText(), QStringLiteral("12"));
    EXPECT_EQ(f.scheduler->pendingCount(), 0);

    // Enter publishes at once and drops the pending debounce.
    bar.searchEdited(QStringLiteral("123"));
    bar.submitSearchNow();
    EXPECT_EQ(f.search.searchText(), QStringLiteral("123"));
    EXPECT_EQ(f.scheduler->pendingCount(), 0);
}

TEST(SearchDebounceTest, ClosingWithTextLeavesSearchClosedAndEmpty) {
    ChromeFixture f;
    CustomAppBarPresenter& bar = f.chrome().appBar();
    int cleared = 0;
    QObject::connect(&bar, &CustomAppBarPresenter::clearSearchField, &bar, [&cleared] { ++cleared; });
    bar.openSearch();
    bar.searchEdited(QStringLiteral("42"));
    // Publishes "42" first, so that closing has a published text to wipe; otherwise the empty
    // searchText() below would prove nothing.
    bar.submitSearchNow();
    bar.closeSearch();
    EXPECT_FALSE(f.search.isSearchEnabled());
    EXPECT_EQ(f.search.searchText(), QString());
    EXPECT_EQ(bar.searchFieldText(), QString());
    // A lower bound: the view must be told to clear its field, but how often the signal comes is
    // left open.
    EXPECT_GE(cleared, 1);
    // The debounce armed by the clearing publishes the empty text again: nothing changes.
    f.scheduler->advance(200);
    EXPECT_FALSE(f.search.isSearchEnabled());
    EXPECT_EQ(f.search.searchText(), QString());
}

TEST(SortMenuTest, CategoryModeShowsTheActiveLookAndItsCheckMark) {
    ChromeFixture f;
    CustomAppBarPresenter& bar = f.chrome().appBar();
    EXPECT_FALSE(bar.sortActive());
    bar.chooseSortMode(QStringLiteral("category"));
    EXPECT_TRUE(bar.sortActive());
    const QVariantList rows = bar.sortRows();
    // Stops the test on a wrong size, because rows.at(1) needs two rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toMap().value("label").toString(), QStringLiteral("Default"));
    EXPECT_FALSE(rows.at(0).toMap().value("current").toBool());
    EXPECT_EQ(rows.at(1).toMap().value("label").toString(), QStringLiteral("Category"));
    EXPECT_TRUE(rows.at(1).toMap().value("current").toBool());
    // The choice is also stored under the preference key by the time chooseSortMode() returns; no
    // scheduler step is needed.
    EXPECT_EQ(f.preferences->getValue<QString>(OrderSortCubit::preferenceKey), QStringLiteral("category"));
}

TEST(ModeChangeTest, HidesScrollButtonsThenChangesModeThenClearsSelection) {
    ChromeFixture f;
    // The default mode of loadedBoard() is currentOrders, which is the "from" mode expected in the
    // log.
    f.board.set(loadedBoard({ticket(1)}));
    DashboardChrome& chrome = f.chrome();
    // Gives the mode change a selection to clear; the log is emptied afterwards so that it starts
    // with the tap.
    f.selection.select(OrderSelectionType::order, selectedCard(), selectedCard().orders.first());
    f.log.clear();
    chrome.modeHeader().tap(2);
    EXPECT_EQ(f.log, (QStringList{"hide scroll buttons", "mode recentOrders from currentOrders", "deselect"}));
}

TEST(ModeChangeTest, TheAppBarButtonsReachTheirHolders) {
    ChromeFixture f;
    CustomAppBarPresenter& bar = f.chrome().appBar();
    bar.refresh();
    // The log is not cleared beforehand, so this also requires that fetching the app bar from the
    // fixture logs nothing.
    EXPECT_EQ(f.log, QStringList{"refetch"});
    EXPECT_EQ(bar.editTooltip(), QStringLiteral("Edit board"));
    bar.toggleEditMode();
    EXPECT_TRUE(f.editMode.state());
    EXPECT_EQ(bar.editTooltip(), QStringLiteral("Done editing"));
    bar.toggleShowCompleted();
    EXPECT_TRUE(bar.showCompleted());
}

}  // namespace
}  // namespace kds::test
