/*
 * Gathers the state of several holders into one set of inputs, runs the ticket pipeline on it,
 * hands the result to the pagination and signals QML when a value it reads has changed. Every
 * trigger ends in rebuild(), which reads all sources afresh, so it does not matter which one
 * changed or in what order. Viewport and search changes are first compared with the last values
 * seen and stop there if equal. While no board is loaded, rebuild() returns early and the previous
 * pages and properties stand.
 */
#include "features/orders/presentation/pages/board_section_presenter.h"

#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/pages/board_section_pipeline.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"
#include "shared/utils/data_util.h"

namespace kds {

BoardSectionPresenter::BoardSectionPresenter(BoardSectionDependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    // Every board shown, the loading and failed states included: they change what the
    // grid has, but only a shown board is run.
    m_boardStates = m_deps.board->listen([this](const OrderState&) { rebuild(); });
    connect(m_deps.selectedCategory, &SelectedCategoryKdsCubit::stateChanged, this, &BoardSectionPresenter::rebuild);
    connect(m_deps.showCompleted, &ShowCompletedCubit::stateChanged, this, &BoardSectionPresenter::rebuild);
    connect(m_deps.textScale, &TicketTextScaleCubit::stateChanged, this, &BoardSectionPresenter::rebuild);
    connect(m_deps.kdsSettings, &KdsSettingsCubit::stateChanged, this, &BoardSectionPresenter::rebuild);
    connect(m_deps.session, &StateHolderBase::stateChanged, this, &BoardSectionPresenter::rebuild);
    // Goes through its own slot, unlike the others, because only the on/off flag and the text
    // matter to the pipeline.
    connect(m_deps.search, &OrderSearchCubit::stateChanged, this, &BoardSectionPresenter::onSearchChanged);
    // The search as it stands is the baseline, so a first signal that repeats the same flag and
    // text causes no run.
    m_lastSearch = std::pair{m_deps.search->isSearchEnabled(), m_deps.search->searchText()};
}

BoardSectionPresenter::~BoardSectionPresenter() = default;

void BoardSectionPresenter::setViewport(qreal screenWidth, qreal boardWidth, qreal boardHeight, qreal uiScale) {
    // Compared exactly, so even a fraction of a pixel counts as a change. The values are stored
    // before the run because rebuild() reads them from the members.
    if (screenWidth == m_screenWidth && boardWidth == m_boardWidth && boardHeight == m_boardHeight
        && uiScale == m_uiScale) {
        return;
    }
    m_screenWidth = screenWidth;
    m_boardWidth = boardWidth;
    m_boardHeight = boardHeight;
    m_uiScale = uiScale;
    rebuild();
}

void BoardSectionPresenter::onSearchChanged() {
    std::pair next{m_deps.search->isSearchEnabled(), m_deps.search->searchText()};
    if (m_lastSearch == next) {
        return;
    }
    m_lastSearch = std::move(next);
    rebuild();
}

void BoardSectionPresenter::rebuild() {
    // Kept in a local because board is a pointer obtained from it and is read further down; the
    // same goes for session and signedIn.
    const OrderState state = m_deps.board->state();
    const OrderLoaded* board = loadedBoard(state);
    if (board == nullptr) {
        return;
    }
    const UserInformationState session = m_deps.session->state();
    const UserInformationDefinedState* signedIn = definedSession(session);
    const ShowCompletedState showCompleted = m_deps.showCompleted->state();

    BoardSectionInputs inputs;
    inputs.mode = board->categoryType();
    inputs.current = board->loadedInitialOrders();
    inputs.hold = board->loadedInitialHoldOrders();
    inputs.recent = board->loadedInitialRecentOrders();
    inputs.selectedCategoryKds = m_deps.selectedCategory->category();
    inputs.categories = signedIn != nullptr ? signedIn->categoriesKds : QList<CategoryKdsEntity>();
    inputs.fineDining = DataUtil::isEnvFineDining(session);
    inputs.globalShowCompleted = showCompleted.globalShowCompleted;
    inputs.searchText = m_deps.search->searchText();
    inputs.now = m_deps.clock->now();
    // Either one is enough: an open field with no text yet still prepares the index, and text that
    // remains after the field is closed still filters.
    const bool searching = m_deps.search->isSearchEnabled() || !inputs.searchText.isEmpty();
    // The pipeline calls this once per run, before it returns, with the list of the mode already
    // chosen. With the search off, the list passes through untouched and the index is emptied.
    QList<OrderEntity> tickets =
        boardSectionTickets(inputs, [this, searching](const QList<OrderEntity>& list, const QString& text) {
            if (!searching) {
                m_searchIndex.clear();
                return list;
            }
            // Lowered as the field opens rather than at its first keystroke; a push while it is
            // open lowers only the tickets it changed.
            m_searchIndex.prepare(list);
            return m_searchIndex.search(list, text);
        });

    const int columns = OrderHelper::getCrossAxisCount(m_screenWidth);
    const qreal width = boardColumnWidth(m_boardWidth, columns);
    // Taken now because the list is moved into pages below and can't be asked afterwards.
    const bool hasTickets = !tickets.isEmpty();

    OrderPaginationInputs pages;
    pages.mode = inputs.mode;
    pages.columns = columns;
    pages.courseAliases = DataUtil::getCourseAlias(session).value_or(QList<CourseAliasEntity>());
    pages.fineDining = inputs.fineDining;
    pages.onlineOrderTracking = DataUtil::isOnlineOrderTrackingEnabled(session);
    pages.columnWidth = width;
    pages.maxHeight = m_boardHeight;
    pages.heightRatio = DataUtil::kdsMaxHeight(session);
    pages.uiScale = m_uiScale;
    pages.textScale = m_deps.textScale->state();
    pages.tickets = std::move(tickets);
    pages.selectedCategoryKds = inputs.selectedCategoryKds;
    pages.showCompletedState = showCompleted;
    pages.showServiceName = DataUtil::showServiceName(session, m_deps.kdsSettings->state());
    pages.searchText = inputs.searchText;
    // Counted past the early return, so a call without a loaded board does not add to it.
    ++m_runs;
    // Comes before the signals, so QML reacting to them finds the pagination already given the new
    // inputs. Whatever runs inside this call still reads the old column count, width and text
    // scale from the presenter.
    m_deps.pagination->initPages(pages);

    // The three values share one signal and are all stored before it goes out, so a handler never
    // sees a new count with an old width.
    if (columns != m_columnCount || width != m_columnWidth || pages.textScale != m_textScale) {
        m_columnCount = columns;
        m_columnWidth = width;
        m_textScale = pages.textScale;
        Q_EMIT layoutChanged();
    }
    // The text is compared as well as the flag because it depends on the mode: going from an empty
    // current board to an empty hold board leaves hasTickets false but changes the text, and
    // contentChanged must still go out. Between two modes that both have tickets, neither changes
    // and nothing is emitted.
    const QString emptyText = hasTickets ? QString() : emptyBoardText(inputs.mode);
    if (hasTickets != m_hasTickets || emptyText != m_emptyText) {
        m_hasTickets = hasTickets;
        m_emptyText = emptyText;
        Q_EMIT contentChanged();
    }
}

}  // namespace kds
