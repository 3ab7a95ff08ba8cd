#include "features/orders/presentation/widgets/dashboard_category_header.h"

#include "features/orders/presentation/helpers/order_board_rules.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"
#include "shared/utils/data_util.h"

#include <QVariantMap>

#include <algorithm>

namespace kds {

namespace {

template <typename Include>
int countModeHeaderCards(const QList<OrderEntity>& tickets, Include include) {
    int count = 0;
    for (const OrderGroupEntity& card : OrderHelper::getGroupedOrders(tickets)) {
        if (card.orders.isEmpty()) {
            continue;
        }
        const OrderEntity& representative = card.orders.last();
        if (!representative->orderItems.isEmpty() && include(representative)) {
            ++count;
        }
    }
    return count;
}

}  // namespace

std::array<ModeHeaderSegment, 3> modeHeaderSegments(const OrderLoaded& board, bool fineDining,
                                                    const QList<CategoryKdsEntity>& sessionCategories,
                                                    const std::optional<CategoryKdsEntity>& selected,
                                                    const DateTime& now) {
    BucketedOrders lists{board.loadedInitialOrders(), board.loadedInitialHoldOrders(),
                         board.loadedInitialRecentOrders()};
    if (!OrderHelper::isAllCategories(selected)) {
        QList<OrderEntity> joined = board.loadedInitialOrders();
        joined.append(board.loadedInitialHoldOrders());
        joined.append(board.loadedInitialRecentOrders());
        lists = OrderHelper::bucketByCategoryKds(sessionCategories, selected, fineDining, joined);
    }
    const int current = countModeHeaderCards(lists.current, [fineDining](const OrderEntity& ticket) {
        return OrderHelper::shouldIncludeInCurrentOrders(fineDining, ticket);
    });
    const int hold = countModeHeaderCards(lists.hold, [fineDining](const OrderEntity& ticket) {
        return OrderHelper::shouldIncludeInHoldOrders(fineDining, ticket);
    });
    const int recent = countModeHeaderCards(lists.recent, [fineDining, &now](const OrderEntity& ticket) {
        return OrderHelper::shouldIncludeInRecentOrders(fineDining, ticket, now);
    });
    const SelectedCategoryType shown = board.categoryType();
    return {ModeHeaderSegment{QStringLiteral("BY ORDER"), current, SelectedCategoryType::currentOrders,
                              shown == SelectedCategoryType::currentOrders},
            ModeHeaderSegment{QStringLiteral("ON HOLD"), hold, SelectedCategoryType::hold,
                              shown == SelectedCategoryType::hold},
            ModeHeaderSegment{QStringLiteral("HISTORY"), recent, SelectedCategoryType::recentOrders,
                              shown == SelectedCategoryType::recentOrders}};
}

bool modeHeaderDividerVisible(const std::array<ModeHeaderSegment, 3>& segments, int left) {
    if (left < 0 || left > 1) {
        return false;
    }
    return !segments.at(left).selected && !segments.at(left + 1).selected;
}

double modeHeaderBadgeSize(std::optional<double> smallLabelFontSize) {
    return std::clamp(smallLabelFontSize.value_or(10.0) * 1.9, 18.0, 26.0);
}

bool modeHeaderTileShowsLabel(double tileWidth, double badgeSize) {
    return tileWidth >= badgeSize + 30.0;
}

DashboardCategoryHeaderPresenter::DashboardCategoryHeaderPresenter(DashboardCategoryHeaderDependencies dependencies,
                                                                   QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    const OrderState initial = m_deps.board->state();
    if (const OrderLoaded* loaded = loadedBoard(initial)) {
        m_board = *loaded;
    }
    rebuild();
    m_boardStates = m_deps.board->listen([this](const OrderState& state) {
        if (const OrderLoaded* loaded = loadedBoard(state)) {
            m_board = *loaded;
            rebuild();
        }
    });
    m_sessionStates = m_deps.session->listen([this](const UserInformationState&) { rebuild(); });
    connect(m_deps.selectedCategory, &SelectedCategoryKdsCubit::stateChanged, this,
            &DashboardCategoryHeaderPresenter::rebuild);
    if (m_deps.selectedPrinterGroup != nullptr) {
        connect(m_deps.selectedPrinterGroup, &SelectedPrinterGroupCubit::stateChanged, this,
                &DashboardCategoryHeaderPresenter::rebuild);
    }
}

QVariantList DashboardCategoryHeaderPresenter::segmentsValue() const {
    QVariantList list;
    if (!m_board) {
        return list;
    }
    for (const ModeHeaderSegment& segment : m_segments) {
        list.append(QVariantMap{{QStringLiteral("label"), segment.label},
                                {QStringLiteral("count"), QString::number(segment.count)},
                                {QStringLiteral("selected"), segment.selected}});
    }
    return list;
}

qreal DashboardCategoryHeaderPresenter::badgeSizeFor(qreal smallLabelFontSize) const {
    return modeHeaderBadgeSize(smallLabelFontSize > 0 ? std::optional<double>(smallLabelFontSize) : std::nullopt);
}

bool DashboardCategoryHeaderPresenter::showsLabel(qreal tileWidth, qreal badgeSize) const {
    return modeHeaderTileShowsLabel(tileWidth, badgeSize);
}

void DashboardCategoryHeaderPresenter::tap(int index) {
    if (!m_board || index < 0 || index >= static_cast<int>(m_segments.size())) {
        return;
    }
    // The callbacks may change the board; work on this tap's copies.
    const OrderLoaded shown = *m_board;
    const SelectedCategoryType mode = m_segments.at(index).mode;
    if (m_deps.onReachedMaxHeight) {
        m_deps.onReachedMaxHeight();
    }
    if (m_deps.onChangedCategoryType) {
        m_deps.onChangedCategoryType(shown, mode, std::nullopt, m_deps.selectedCategory->category());
    }
}

void DashboardCategoryHeaderPresenter::rebuild() {
    if (!m_board) {
        return;
    }
    const UserInformationState session = m_deps.session->state();
    const UserInformationDefinedState* signedIn = definedSession(session);
    m_segments = modeHeaderSegments(*m_board, DataUtil::isEnvFineDining(session),
                                    signedIn != nullptr ? signedIn->categoriesKds : QList<CategoryKdsEntity>{},
                                    m_deps.selectedCategory->category(), m_deps.clock->now());
    Q_EMIT headerChanged();
}

}  // namespace kds
