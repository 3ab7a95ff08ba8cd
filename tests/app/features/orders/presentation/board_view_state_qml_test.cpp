// The board's view-state holders as QML sees them: bindings to their properties follow every
// change, and the grids' columns follow only changes of the current page.

#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"

#include "board_fixtures.h"
#include "support/fake_preferences.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

// Binds a small QML object to the four holders through context properties, then changes the
// holders from C++ and reads the bound values back from the object. A binding only moves when its
// property notifies, so a stale value here means a missing change signal. The object also counts
// how often its columns change, which tells a page move from a highlight. At the end the direction
// turns, and the holders are called by method name as QML would.
const QByteArray kProbe = R"(
import QtQml
QtObject {
    property int pages: pagination.pageCount
    property int page: pagination.currentPageIndex
    property bool empty: pagination.hasNoPages
    property string highlighted: pagination.highlightedMenuItemName
    property var columns: pagination.currentPageColumns
    property int columnsSeen: 0
    onColumnsChanged: columnsSeen += 1
    property var totals: pagination.menuItemTotals
    property bool searching: search.searchEnabled
    property string text: search.searchText
    property string sortLabel: sorting.sortModeLabel
    property int sortChoices: sorting.sortModes.length
    property bool allShown: showCompleted.globalShowCompleted
}
)";

TEST(BoardViewStateQml, BindingsFollowTheHolders) {
    // Each card is estimated at a fixed 100, so the split into pages depends on the numbers below
    // and not on the tickets' contents.
    OrderPaginationCubit pagination(&OrderHelper::getGroupedOrders, [](const auto&, const OrderGroupEntity&,
                                                                       const TicketEstimateOptions&) { return 100.0; });
    OrderSearchCubit search;
    OrderSortCubit sorting(OrderSortMode::defaultOrder, std::make_shared<test::FakePreferences>());
    ShowCompletedCubit showCompleted;

    // The context properties do not pass ownership to the engine. Declared after the holders, it
    // is destroyed before them, so no binding outlives the object it reads.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("pagination"), &pagination);
    engine.rootContext()->setContextProperty(QStringLiteral("search"), &search);
    engine.rootContext()->setContextProperty(QStringLiteral("sorting"), &sorting);
    engine.rootContext()->setContextProperty(QStringLiteral("showCompleted"), &showCompleted);
    QQmlComponent component(&engine);
    component.setData(kProbe, QUrl(QStringLiteral("qrc:/BoardProbe.qml")));
    // create hands the object to the caller, and returns null when the QML fails to compile; the
    // assertion below then prints the reason.
    const std::unique_ptr<QObject> probe(component.create());
    ASSERT_NE(probe, nullptr) << component.errorString().toStdString();
    EXPECT_TRUE(probe->property("empty").toBool());
    EXPECT_EQ(probe->property("sortChoices").toInt(), 2);

    // Two cards take 200 of the 205, and the space between them does not fit any more, so each
    // column holds one card. Four tickets over two columns give two pages, and the second starts
    // with order:3.
    OrderPaginationInputs inputs{.mode = SelectedCategoryType::currentOrders, .columns = 2, .maxHeight = 205};
    for (qint64 id = 1; id <= 4; ++id)
        inputs.tickets.append(test::ticketOf(id, {test::lineItem(id, QStringLiteral("Soup"))}));
    pagination.initPages(inputs);
    // Creating the object and filling the pages may already have counted changes, so later checks
    // compare with this value and not with zero.
    const int columnsSeen = probe->property("columnsSeen").toInt();
    EXPECT_EQ(probe->property("pages").toInt(), 2);
    EXPECT_EQ(probe->property("columns").toList().size(), 2);
    // All four tickets hold the same dish, which makes one total and not four.
    EXPECT_EQ(probe->property("totals").toList().size(), 1);
    pagination.toggleHighlight(QStringLiteral("Soup"));
    EXPECT_EQ(probe->property("highlighted").toString(), QStringLiteral("Soup"));
    // A highlight leaves the columns alone; a notification here would make the grids rebuild for a
    // mere change of colour or mark.
    EXPECT_EQ(probe->property("columnsSeen").toInt(), columnsSeen);
    pagination.goNext();
    EXPECT_EQ(probe->property("page").toInt(), 1);
    // Turning the page notifies the columns exactly once.
    EXPECT_EQ(probe->property("columnsSeen").toInt(), columnsSeen + 1);
    EXPECT_EQ(probe->property("columns").toList().first().toStringList(), QStringList{QStringLiteral("order:3")});

    search.enableSearch();
    search.changeSearchText(QStringLiteral("soup"));
    sorting.changeSortMode(OrderSortMode::category);
    showCompleted.toggleGlobal();
    EXPECT_TRUE(probe->property("searching").toBool());
    EXPECT_EQ(probe->property("text").toString(), QStringLiteral("soup"));
    EXPECT_EQ(probe->property("sortLabel").toString(), QStringLiteral("Category"));
    EXPECT_TRUE(probe->property("allShown").toBool());

    // The QML entry points change the holders as the C++ ones do.
    ASSERT_TRUE(QMetaObject::invokeMethod(&search, "disableSearch"));
    // The global flag is on by now, so this toggle makes order:3 an exception that is hidden.
    ASSERT_TRUE(QMetaObject::invokeMethod(&showCompleted, "toggle", Q_ARG(QString, QStringLiteral("order:3"))));
    // Starts as true, so the false checked below can only come from the call.
    bool shown = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(&showCompleted, "isShown", Q_RETURN_ARG(bool, shown),
                                          Q_ARG(QString, QStringLiteral("order:3"))));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(probe->property("searching").toBool());
    EXPECT_EQ(probe->property("text").toString(), QString());
}

}  // namespace
}  // namespace kds
