// The board screen as a cook sees it: the loaded board with the sample tickets in its paged
// columns and the bottom bar, the loading and failure bodies, the connection banner in each
// of its states and the sync-failure toast over the board.

#include "screenshot_scene.h"

#include "core/services/internet_connection_status_service.h"
#include "core/widgets/sync_failure_toast.h"

#include "support/dashboard_stand.h"

#include <QQuickView>

namespace {

using kds::screenshots::SceneContext;
using namespace kds;

const QUrl dashboardPage(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml"));
const DateTime kSceneNow = DateTime::utc(2024, 5, 1, 12, 0, 0);

QList<OrderEntity> sceneTickets() {
    QList<OrderEntity> tickets;
    for (qint64 id = 801; id <= 824; ++id) {
        OrderEntity ticket;
        ticket.id = id;
        ticket.dailyNumber = QString::number(id - 800);
        ticket.preparing = kSceneNow.addSecs(-60 * (40 - (id - 800)));
        for (qint64 line = 0; line < 1 + id % 4; ++line) {
            OrderItemEntity item;
            item.id = id * 10 + line;
            item.quantity = 1 + line;
            item.menuName = QStringLiteral("Dish %1").arg(line + 1);
            ticket.orderItems.append(item);
        }
        tickets.append(ticket);
    }
    return tickets;
}

// The scene lives as long as the view, which outlives the picture.
stand::DashboardStand& load(SceneContext& scene) {
    auto* owner = new QObject(&scene.view());
    auto* dashboard = new stand::DashboardStand(kSceneNow);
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
KDS_SCREENSHOT_SCENE("dashboard-sync-failure", "the sync-failure toast over the board", syncFailure);
