// The board screen as a cook sees it: the loaded board with the back office's sample tickets
// (dine-in at tables, take-away, delivery, a bistro group, a set menu in courses, notes and
// choices, an overdue and a critically overdue ticket) in its paged columns and the bottom bar, the loading and failure bodies, the connection banner in each
// of its states and the sync-failure toast over the board.

#include "screenshot_scene.h"

#include "core/services/internet_connection_status_service.h"
#include "core/widgets/sync_failure_toast.h"
#include "features/orders/presentation/pages/customer_page_presenter.h"

#include "support/dashboard_stand.h"
#include "support/sample_board_cards.h"

#include <QQuickView>

namespace {

using kds::screenshots::SceneContext;
using namespace kds;

const QUrl dashboardPage(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml"));
// The back office's sample tickets with an overdue and a critically overdue one, at the
// sample board's instant, on the sample branch's fine-dining board.
const samples::SampleBoard& sample() {
    static const samples::SampleBoard board = samples::sampleBoard(true);
    return board;
}

QList<OrderEntity> sceneTickets() {
    QList<OrderEntity> tickets;
    for (const OrderGroupEntity& card : sample().cards) {
        tickets.append(card.orders);
    }
    return tickets;
}

// The scene lives as long as the view, which outlives the picture.
stand::DashboardStand& load(SceneContext& scene) {
    auto* owner = new QObject(&scene.view());
    auto* dashboard = new stand::DashboardStand(sample().now, sample().settings);
    QObject::connect(owner, &QObject::destroyed, [dashboard] { delete dashboard; });
    scene.load(dashboardPage, {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(dashboard->controller.get())}});
    return *dashboard;
}

QCoro::Task<void> loadedBoard(SceneContext& scene) {
    load(scene).showBoard(sceneTickets());
    scene.settle(500);
    co_return;
}

QCoro::Task<void> loading(SceneContext& scene) {
    load(scene);
    co_return;
}

QCoro::Task<void> failure(SceneContext& scene) {
    load(scene).board.set(OrderFailure{});
    co_return;
}

QCoro::Task<void> offline(SceneContext& scene) {
    InternetConnectionStatusService::instance().internet().set(false);
    load(scene).showBoard(sceneTickets());
    scene.settle(500);
    co_return;
}

QCoro::Task<void> serverUnreachable(SceneContext& scene) {
    InternetConnectionStatusService::instance().serverReachable().set(false);
    load(scene).showBoard(sceneTickets());
    scene.settle(500);
    co_return;
}

QCoro::Task<void> syncFailure(SceneContext& scene) {
    load(scene).showBoard(sceneTickets());
    SyncFailureToast::shared().report();
    scene.settle(500);
    co_return;
}

// The pick-up display over the sample tickets, seven of them collected-ready.
QCoro::Task<void> customerDisplay(SceneContext& scene) {
    auto* owner = new QObject(&scene.view());
    auto* dashboard = new stand::DashboardStand(sample().now, sample().settings);
    QList<OrderEntity> ready;
    const QList<OrderEntity> tickets = sceneTickets();
    for (qsizetype i = 0; i < std::min<qsizetype>(7, tickets.size()); ++i) {
        OrderEntity done = tickets[i];
        done.status = OrderStatus::done;
        done.done = sample().now.addSecs(-60 * (i + 1));
        ready.append(done);
    }
    dashboard->board.set(OrderLoaded(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, tickets, ready,
                                     {}, sample().now));
    CustomerPagePresenter::Dependencies deps;
    deps.board = &dashboard->board;
    deps.isFullscreen = [] { return true; };
    deps.toggleFullscreen = [] {};
    auto* presenter = new CustomerPagePresenter(std::move(deps), owner);
    QObject::connect(owner, &QObject::destroyed, [dashboard] { delete dashboard; });
    scene.load(QUrl(QStringLiteral("qrc:/Kds/Dashboard/CustomerPage.qml")),
               {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(presenter)}});
    scene.settle(300);
    co_return;
}

QCoro::Task<void> emptyBoard(SceneContext& scene) {
    load(scene).showBoard({});
    co_return;
}

}  // namespace

KDS_SCREENSHOT_SCENE("dashboard", "the board with the sample tickets, first page", loadedBoard);
KDS_SCREENSHOT_SCENE("dashboard-empty", "the board with no open tickets", emptyBoard);
KDS_SCREENSHOT_SCENE("dashboard-loading", "the board while its first fetch runs", loading);
KDS_SCREENSHOT_SCENE("dashboard-failure", "the board when its fetch failed", failure);
KDS_SCREENSHOT_SCENE("dashboard-offline", "the connection banner without internet", offline);
KDS_SCREENSHOT_SCENE("dashboard-server-unreachable", "the connection banner when the server cannot be reached",
                     serverUnreachable);
KDS_SCREENSHOT_SCENE("customer-display", "the customer pick-up display over the sample tickets", customerDisplay);
KDS_SCREENSHOT_SCENE("dashboard-sync-failure", "the sync-failure toast over the board", syncFailure);
