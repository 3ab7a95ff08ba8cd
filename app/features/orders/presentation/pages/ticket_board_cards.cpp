/*
 * Gathers the settings that shape the cards from six sources and puts them into one environment
 * shared by the columns. Any change in a source recomputes the whole set, so no source needs its
 * own update path. Each column gets its own list model from the factory, built over that same
 * environment.
 */
#include "features/orders/presentation/pages/ticket_board_cards.h"

#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/widgets/ticket_card_list_model.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"

namespace kds {

namespace {

// One column's cards: it owns the list model and lends out its address, so the model pointer is
// good only while this object lives.
class TicketColumnCards final : public BoardColumnCards {
public:
    explicit TicketColumnCards(TicketCardEnvironment& environment) : m_model(environment) {}

    QObject* model() override { return &m_model; }
    void setCards(const QList<OrderGroupEntity>& cards, int pageIndex) override { m_model.setGroups(cards, pageIndex); }

private:
    TicketCardListModel m_model;
};

}  // namespace

// The environment is built from m_deps, since the parameter has been moved from; m_deps must
// therefore stay declared before it.
TicketBoardCards::TicketBoardCards(TicketBoardCardsDependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_environment(m_deps.scheduler, m_deps.clock) {
    m_environment.follow(*m_deps.selection, *m_deps.showCompleted);
    m_boardStates = m_deps.board->listen([this](const OrderState&) { updateSettings(); });
    m_sessionStates = m_deps.session->listen([this](const UserInformationState&) { updateSettings(); });
    connect(m_deps.kdsSettings, &KdsSettingsCubit::stateChanged, this, &TicketBoardCards::updateSettings);
    connect(m_deps.sort, &OrderSortCubit::stateChanged, this, &TicketBoardCards::updateSettings);
    connect(m_deps.selectedCategory, &SelectedCategoryKdsCubit::stateChanged, this, &TicketBoardCards::updateSettings);
    connect(m_deps.pagination, &OrderPaginationCubit::stateChanged, this, &TicketBoardCards::updateSettings);
    updateSettings();
}

// Members go in reverse order of declaration, so both subscriptions end before the environment
// that their listeners write to.
TicketBoardCards::~TicketBoardCards() = default;

// The factory captures this and may be called many times; each call makes a separate model.
BoardColumnCardsFactory TicketBoardCards::columns() {
    return [this] { return std::make_unique<TicketColumnCards>(m_environment); };
}

void TicketBoardCards::updateSettings() {
    // Held in a local because loaded is a pointer obtained from it and is used further down. While
    // no board is loaded, tab stays empty and the other settings are still applied.
    const OrderState board = m_deps.board->state();
    const OrderLoaded* loaded = loadedBoard(board);
    const std::optional<SelectedCategoryType> tab =
        loaded != nullptr ? std::optional(loaded->categoryType()) : std::nullopt;
    const std::optional<QString> highlight = m_deps.pagination->state().highlightedMenuItemName;
    m_environment.setSettings(ticketCardSettingsOf(m_deps.session->state(), m_deps.kdsSettings->state(),
                                                   m_deps.sort->state().mode, m_deps.selectedCategory->category(),
                                                   highlight, tab));
}

}  // namespace kds
