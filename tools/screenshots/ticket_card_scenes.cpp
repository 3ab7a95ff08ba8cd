// The ticket cards of the current-orders board: the back office's sample tickets (dine-in at
// tables, take-away, delivery, a bistro group, a set menu in courses, notes and choices, an
// overdue and a critically overdue ticket), packed into the board's columns by their
// estimated heights, on the fine-dining board and on a casual one with one line selected.

#include "screenshot_scene.h"

#include "core/theme/app_theme.h"
#include "core/time/app_time.h"
#include "features/orders/presentation/bloc/order_selection_manager_state.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/order_column_packing.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "features/orders/presentation/widgets/ticket_card_environment.h"
#include "features/orders/presentation/widgets/ticket_card_list_model.h"
#include "features/orders/presentation/widgets/ticket_card_presenter.h"

#include "support/sample_board_cards.h"

#include <QFont>
#include <QQuickView>

namespace {

using kds::screenshots::SceneContext;

// The sample board's instant, whatever the wall clock says.
class SampleClock final : public kds::Clock {
public:
    explicit SampleClock(kds::DateTime now) : m_now(now) {}
    [[nodiscard]] kds::DateTime now() const override { return m_now; }
    [[nodiscard]] qint64 elapsedMs() const override { return 0; }

private:
    kds::DateTime m_now;
};

void showBoard(SceneContext& scene, bool fineDining, bool withSelection) {
    const kds::samples::SampleBoard board = kds::samples::sampleBoard(fineDining);
    const QSize size = scene.view().size();
    const int columns = kds::OrderHelper::getCrossAxisCount(size.width());
    const double boardWidth = size.width() - 4;
    const double columnWidth = (boardWidth - (columns - 1) * kds::kBoardCardGap) / columns;
    const double uiScale = kds::AppTheme::scaleSize(kds::ViewMetrics{.width = double(size.width())}, 1);
    auto clock = std::make_shared<SampleClock>(board.now);
    const kds::TicketHeightEstimator estimator(
        [](const QList<kds::OrderItemEntity>& items) { return kds::OrderHelper::visibleItems(items, false); }, clock,
        kds::TicketTextMetrics::fromFont(QFont(QStringLiteral("Inter"))));
    const kds::TicketEstimateOptions options{.fineDining = fineDining,
                                             .onlineOrderTracking = true,
                                             .showServiceName = true,
                                             .width = columnWidth,
                                             .uiScale = uiScale,
                                             .textScale = 1.0};
    const auto heightOf = [&](const kds::OrderGroupEntity& card) {
        return estimator.estimateOrderGroup(board.settings.courseAliases, card, options);
    };

    // The scene's objects live as long as the view, which outlives the picture.
    auto* environment = new kds::TicketCardEnvironment(kds::appScheduler(), clock, &scene.view());
    environment->setSettings(board.settings);
    if (withSelection) {
        // A line of the first card with open lines, as a tap starts a multi-selection.
        for (const kds::OrderGroupEntity& card : board.cards) {
            const kds::OrderEntity& ticket = card.orders.last();
            if (!card.bistroGroupId && ticket->orderItems.size() > 1) {
                const kds::OrderItemEntity& line = ticket->orderItems.first();
                kds::OrderSelectionManagerState selection;
                selection.orderSelectionType = kds::OrderSelectionType::multiItem;
                selection.selectedOrderItems = QList<kds::OrderItemPair>{{line, ticket}};
                selection.multiSelectStatus = line.status;
                selection.multiSelectCategoryType = kds::SelectedCategoryType::currentOrders;
                environment->setSelection(selection);
                break;
            }
        }
    }
    const QList<kds::OrderPage> pages = kds::paginateIntoColumns(board.cards, columns, size.height() - 10.0, heightOf);
    QVariantList models;
    // Every page's columns side by side: the pictures show every card; the first page's fill
    // the window.
    for (const kds::OrderPage& page : pages) {
        for (const kds::OrderColumn& column : page) {
            auto* model = new kds::TicketCardListModel(*environment, &scene.view());
            model->setGroups(column);
            models.append(QVariant::fromValue<QObject*>(model));
        }
    }
    scene.load(QUrl(QStringLiteral("qrc:/Kds/Screenshots/qml/TicketCardBoard.qml")),
               {{QStringLiteral("columns"), models}, {QStringLiteral("columnWidth"), columnWidth}});
}

QCoro::Task<void> fineDiningBoard(SceneContext& scene) {
    showBoard(scene, true, false);
    scene.settle(500);
    co_return;
}

QCoro::Task<void> casualBoard(SceneContext& scene) {
    showBoard(scene, false, true);
    scene.settle(500);
    co_return;
}

}  // namespace

KDS_SCREENSHOT_SCENE("board-cards", "the sample tickets' cards on the fine-dining board", fineDiningBoard);
KDS_SCREENSHOT_SCENE("board-cards-casual", "the same cards on a casual board, one line selected", casualBoard);
