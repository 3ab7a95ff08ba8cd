// Search, sort and show-completed: what each starts from, what it emits and stores, and when
// it stays quiet; and the search over a mode's tickets.

#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/order_search.h"

#include "board_fixtures.h"
#include "support/fake_preferences.h"
#include "support/task_runner.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kds {
namespace {

using test::FakePreferences;
using test::lineItem;
using test::ticketOf;

// Each test builds its own holder, counts stateChanged with a QSignalSpy and looks up stored
// values in FakePreferences, so staying quiet shows as a count that does not move. The sort tests
// run the posted events before they count writes. Show-completed is checked through its whole
// state as well as card by card, since a global toggle has to drop the exceptions too. The search
// tests take searchOrders as the reference for OrderSearchIndex, and read loweredCount to see
// which tickets the index had to lower again.
TEST(OrderSearchCubit, TextAndFieldChangeApartAndClosingEmptiesThenCallsBack) {
    OrderSearchCubit cubit;
    QSignalSpy changed(&cubit, &OrderSearchCubit::stateChanged);
    cubit.changeSearchText(QStringLiteral("soup"));
    // Typing does not open the field: the text is kept while isSearchEnabled stays false, and
    // opening the field later keeps the text.
    EXPECT_EQ(cubit.state(), (OrderSearchState{.isSearchEnabled = false, .searchText = QStringLiteral("soup")}));
    cubit.enableSearch();
    EXPECT_EQ(cubit.state(), (OrderSearchState{.isSearchEnabled = true, .searchText = QStringLiteral("soup")}));
    cubit.enableSearch();
    // Two changes so far, the text and the first enableSearch; enabling an open field emits
    // nothing.
    EXPECT_EQ(changed.count(), 2);

    std::optional<OrderSearchState> seenByCallback;
    // The callback reads the state itself, which pins the order: the field is closed and the text
    // emptied before the callback runs, so a caller may act on the cleared search.
    cubit.disableSearch([&] { seenByCallback = cubit.state(); });
    EXPECT_EQ(seenByCallback, OrderSearchState{});
    // Closing a closed field still calls back.
    int calls = 0;
    cubit.disableSearch([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // Only the first closing added a change. It resets flag and text in one emission; the second
    // finds the default state and only calls back.
    EXPECT_EQ(changed.count(), 3);
}

TEST(OrderSortCubit, RestoresOnlyTheBoardsModes) {
    struct Case {
        const char* name;
        std::optional<PreferenceValue> stored;
        OrderSortMode expected;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, OrderSortMode::defaultOrder},
        {"category", PreferenceValue(QStringLiteral("category")), OrderSortMode::category},
        {"default", PreferenceValue(QStringLiteral("defaultOrder")), OrderSortMode::defaultOrder},
        {"a mode the board does not offer", PreferenceValue(QStringLiteral("nameAscending")),
         OrderSortMode::defaultOrder},
        {"another letter case", PreferenceValue(QStringLiteral("Category")), OrderSortMode::defaultOrder},
        {"garbage", PreferenceValue(QStringLiteral("{}")), OrderSortMode::defaultOrder},
        {"not a text", PreferenceValue(true), OrderSortMode::defaultOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePreferences prefs;
        // A missing value is a key never seeded, not an empty one. The visit hands seed the held
        // type itself, so the last case really stores a bool under a key that is read as text.
        if (c.stored)
            std::visit([&](const auto& value) { prefs.seed(OrderSortCubit::preferenceKey, value); }, *c.stored);
        // Whatever is unreadable or not offered falls back to defaultOrder. Names match by exact
        // case, so "Category" does not restore category.
        EXPECT_EQ(OrderSortCubit::restore(prefs), c.expected);
    }
}

TEST(OrderSortCubit, StoresEachChangeAndNothingElse) {
    auto prefs = std::make_shared<FakePreferences>();
    OrderSortCubit cubit(OrderSortMode::defaultOrder, prefs);
    QSignalSpy changed(&cubit, &OrderSortCubit::stateChanged);

    // Three calls that must leave no trace: the mode already set, a mode that exists but is not
    // offered on the board, and a name that is no mode.
    cubit.changeSortMode(OrderSortMode::defaultOrder);
    cubit.changeSortMode(OrderSortMode::mostOrdered);
    cubit.changeSortMode(QStringLiteral("no such mode"));
    // A write may be carried out by a posted event, so the events run before the count is read;
    // otherwise zero writes would prove nothing.
    test::processPostedEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(prefs->writeCount(), 0);

    cubit.changeSortMode(QStringLiteral("category"));
    test::processPostedEvents();
    EXPECT_EQ(cubit.mode(), OrderSortMode::category);
    EXPECT_EQ(cubit.sortModeLabel(), QStringLiteral("Category"));
    EXPECT_EQ(prefs->getValue<QString>(OrderSortCubit::preferenceKey), QStringLiteral("category"));
    // What changeSortMode stores must be a text restore accepts, or the choice would be lost at
    // the next start.
    EXPECT_EQ(OrderSortCubit::restore(*prefs), OrderSortMode::category);
    cubit.changeSortMode(OrderSortMode::category);
    test::processPostedEvents();
    // One change and one write in the whole test, both from the call by name; choosing category
    // again adds neither.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(prefs->writeCount(), 1);

    EXPECT_EQ(OrderSortCubit::sortModes(),
              (QVariantList{QVariantMap{{"name", QStringLiteral("defaultOrder")}, {"label", QStringLiteral("Default")}},
                            QVariantMap{{"name", QStringLiteral("category")}, {"label", QStringLiteral("Category")}}}));
}

TEST(ShowCompletedCubit, CardChoicesAreExceptionsToTheGlobalFlag) {
    ShowCompletedCubit cubit;
    const QString a = QStringLiteral("order:1");
    const QString b = QStringLiteral("order:2");
    EXPECT_FALSE(cubit.isShown(a));
    cubit.toggle(a);
    EXPECT_TRUE(cubit.isShown(a));
    EXPECT_FALSE(cubit.isShown(b));
    cubit.toggle(a);
    EXPECT_FALSE(cubit.isShown(a));

    // The card is toggled first so that an exception exists when the global flag flips.
    cubit.toggle(a);
    cubit.toggleGlobal();
    // Equality with a state that has only the flag set shows that flipping it dropped the
    // exception. Had it stayed, the card would now be the hidden one, since an exception inverts
    // the flag.
    EXPECT_EQ(cubit.state(), (ShowCompletedState{.globalShowCompleted = true}));
    EXPECT_TRUE(cubit.isShown(a));
    // With the flag on, the same toggle hides a card instead of showing it.
    cubit.toggle(b);
    EXPECT_FALSE(cubit.isShown(b));
    EXPECT_TRUE(cubit.isShown(a));
    cubit.toggleGlobal();
    // The exception for the second card goes as well, so two global toggles end in the default
    // state, not in the state before them.
    EXPECT_EQ(cubit.state(), ShowCompletedState{});
}

TEST(ShowCompletedCubit, CardIds) {
    const OrderBistroGroupEntity group = test::bistroGroup(42);
    // Without a bistro group the id comes from a ticket, here 9 out of 3 and 9; in the next check
    // both tickets share group 42, and the group's id takes its place.
    EXPECT_EQ(ShowCompletedCubit::orderGroupCardId(test::cardOf({ticketOf(3, {}), ticketOf(9, {})})),
              QStringLiteral("order:9"));
    EXPECT_EQ(ShowCompletedCubit::orderGroupCardId(
                  test::cardOf({test::inGroup(ticketOf(3, {}), group), test::inGroup(ticketOf(9, {}), group)})),
              QStringLiteral("order:42"));
    EXPECT_EQ(ShowCompletedCubit::orderGroupCardId(test::cardOf({ticketOf(std::nullopt, {})})),
              QStringLiteral("order:"));
    // A card without tickets gets the bare prefix, the same id as a card whose ticket has none, so
    // such cards share one show-completed choice.
    EXPECT_EQ(ShowCompletedCubit::orderGroupCardId(OrderGroupEntity{}), QStringLiteral("order:"));
}

// A ticket without id becomes -1 and not a gap, so the expected lists can tell that it was found
// and where.
QList<qint64> idsOf(const QList<OrderEntity>& tickets) {
    QList<qint64> ids;
    for (const OrderEntity& ticket : tickets)
        ids.append(ticket->id.value_or(-1));
    return ids;
}

TEST(SearchOrders, MatchesAndBringsInTheWholeBistroGroup) {
    const OrderBistroGroupEntity group = test::bistroGroup(50, QStringLiteral("B7"));
    OrderEntity guest = ticketOf(1, {lineItem(10, QStringLiteral("Soup"))});
    guest.edit().guest = QStringLiteral("Ana");
    const QList<OrderEntity> tickets = {
        guest,
        test::inGroup(ticketOf(2, {lineItem(20, QStringLiteral("Steak"))}), group),
        ticketOf(3, {lineItem(30, QStringLiteral("Salad"))}),
        test::inGroup(ticketOf(4, {lineItem(40, QStringLiteral("Fries"))}), group),
        ticketOf(std::nullopt, {lineItem(50, QStringLiteral("Steak tartare"))}),
    };
    struct Case {
        const char* text;
        QList<qint64> expected;
    };
    OrderSearchIndex index;
    // Results keep the board's order. " STEAK " is trimmed and lowered, matches ticket 2 and the
    // ticket without id, and ticket 4 comes along because it shares group 50 with ticket 2. "b7"
    // matches the group's code. A blank text filters nothing, while a text that matches nowhere
    // gives an empty list.
    for (const Case& c :
         {Case{"", {1, 2, 3, 4, -1}}, Case{"   ", {1, 2, 3, 4, -1}}, Case{" STEAK ", {2, 4, -1}}, Case{"fries", {2, 4}},
          Case{"ana", {1}}, Case{"b7", {2, 4}}, Case{"pizza", {}}, Case{"soup\nsteak", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(idsOf(searchOrders(tickets, QString::fromUtf8(c.text))), c.expected);
        EXPECT_EQ(idsOf(index.search(tickets, QString::fromUtf8(c.text))), c.expected);
    }
}

TEST(OrderSearchIndex, LowersEachTicketOnceAndFindsWhatSearchOrdersFinds) {
    OrderEntity dessert = ticketOf(1, {lineItem(10, QStringLiteral("CRÈME Brûlée"))});
    dessert.edit().table = TableEntity{.name = QStringLiteral("TABLE STICK 9"), .areaName = QStringLiteral("Patio")};
    OrderEntity guest = ticketOf(3, {lineItem(30, QStringLiteral("🍔 BURGER"))});
    guest.edit().guest = QStringLiteral("İpek ΣΟΦΙΑ Straße");
    QList<OrderEntity> tickets = {
        dessert,
        ticketOf(2, {test::setMenu(20, QStringLiteral("Kids Set"), {{lineItem(21, QStringLiteral("Burger"))}})}),
        guest};
    OrderSearchIndex index;
    index.prepare(tickets);
    EXPECT_EQ(index.loweredCount(), 3);
    // Texts QString::toLower lowers otherwise than character by character (a dotted capital I,
    // a surrogate pair) are lowered as it does.
    for (const char* text : {"brûl", "crème", " 9", "patio", "set - bur", "burger", "t - b", "kids set - burger",
                             "i\xCC\x87pek", "pek", "σοφ", "straße", "🍔 burger", "zzz", "sticky"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(idsOf(index.search(tickets, QString::fromUtf8(text))),
                  idsOf(searchOrders(tickets, QString::fromUtf8(text))));
        // The tickets are unchanged, so no search lowers them again after prepare.
        EXPECT_EQ(index.loweredCount(), 3);
    }
    // The loop only compares two results, which would also agree if both were empty; this makes
    // sure the two-character form is really found.
    EXPECT_FALSE(searchOrders(tickets, QString::fromUtf8("i\xCC\x87pek")).isEmpty());

    // A changed board is a new list: only the changed and the new tickets are lowered.
    tickets[1].edit().orderItems = {lineItem(22, QStringLiteral("Pancakes"))};
    tickets.append(ticketOf(4, {lineItem(40, QStringLiteral("Pancakes"))}));
    // The guest's ticket moves to another position without being edited, so its lowered text has
    // to survive the move.
    tickets.removeFirst();
    EXPECT_EQ(idsOf(index.search(tickets, QStringLiteral("pancake"))), (QList<qint64>{2, 4}));
    // Three from prepare, plus the edited ticket 2 and the new ticket 4, make five.
    EXPECT_EQ(index.loweredCount(), 5);
    // Ticket 2 no longer holds its burger, so finding only ticket 3 shows that the old lowered
    // text is gone.
    EXPECT_EQ(idsOf(index.search(tickets, QStringLiteral("burger"))), (QList<qint64>{3}));
    EXPECT_EQ(idsOf(index.search(tickets, QStringLiteral("pek"))), (QList<qint64>{3}));

    // A ticket twice in a list is lowered once; a cleared index lowers all again.
    const OrderEntity fresh = ticketOf(5, {lineItem(50, QStringLiteral("Tea"))});
    EXPECT_EQ(idsOf(index.search({fresh, fresh}, QStringLiteral("tea"))), (QList<qint64>{5, 5}));
    EXPECT_EQ(index.loweredCount(), 6);
    index.clear();
    index.prepare(tickets);
    // The count is a running total that clear leaves alone: six so far plus the three tickets
    // lowered again.
    EXPECT_EQ(index.loweredCount(), 9);
}

}  // namespace
}  // namespace kds
