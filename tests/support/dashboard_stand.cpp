#include "support/dashboard_stand.h"

#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/ticket_text_metrics.h"
#include "features/orders/presentation/pages/board_section_presenter.h"
#include "features/orders/presentation/pages/order_bottom_presenter.h"

#include <QFont>

namespace kds::stand {

UserInformationDefinedState standSession() {
    UserInformationDefinedState session;
    session.user.username = QStringLiteral("chef");
    BranchEntity branch;
    branch.id = QStringLiteral("3");
    branch.timezone = QStringLiteral("Australia/Sydney");
    session.branch = branch;
    return session;
}

DashboardStand::DashboardStand(DateTime now, BoardColumnCardsFactory columns)
    : clock(std::make_shared<StandClock>(now)) {
    estimator = std::make_shared<TicketHeightEstimator>(
        [](const QList<OrderItemEntity>& items) { return OrderHelper::visibleItems(items, false); }, clock,
        TicketTextMetrics::fromFont(QFont(QStringLiteral("Inter"))));
    pagination = std::make_unique<OrderPaginationCubit>(
        &OrderHelper::getGroupedOrders,
        [estimator = estimator](const QList<CourseAliasEntity>& aliases, const OrderGroupEntity& card,
                                const TicketEstimateOptions& options) {
            return estimator->estimateOrderGroup(aliases, card, options);
        });
    DashboardController::Parts parts;
    parts.board = &board;
    parts.pagination = pagination.get();
    BoardSectionDependencies section;
    section.board = &board;
    section.session = &session;
    section.selectedCategory = &selectedCategory;
    section.kdsSettings = &kdsSettings;
    section.textScale = &textScale;
    section.showCompleted = &showCompleted;
    section.search = &search;
    section.pagination = pagination.get();
    section.clock = clock;
    parts.section = new BoardSectionPresenter(std::move(section));
    parts.bottom = new OrderBottomPresenter(editMode, *pagination);
    parts.columns = new BoardColumnsModel(columns ? std::move(columns) : cardKeyColumns());
    controller = std::make_unique<DashboardController>(std::move(parts));
}

// The controller (with the columns and their cards) goes before the holders it follows.
DashboardStand::~DashboardStand() {
    controller.reset();
}

void DashboardStand::showBoard(QList<OrderEntity> current) {
    board.set(OrderLoaded(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, std::move(current), {}, {},
                          clock->now()));
}

}  // namespace kds::stand
