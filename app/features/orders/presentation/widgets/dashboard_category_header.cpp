/*
 * Counts the cards of the three modes and offers them to QML as header segments. A change of
 * board, session, station or printer group leads to rebuild(), which asks ModeHeaderCounts whether
 * its kept counts still hold and recounts only when they do not. With a counts pool the recount
 * runs in the background, one at a time, while the header shows the old counts under the new
 * selection; without one it runs at once. A tap only calls the callbacks, and the selection moves
 * when the board reports its new mode.
 */
#include "features/orders/presentation/widgets/dashboard_category_header.h"

#include "features/orders/presentation/helpers/order_board_rules.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"
#include "core/utils/background_job.h"
#include "shared/utils/data_util.h"

#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace kds {

namespace {

// The cards of these tickets that have items and pass the mode's rule; with `until`, also when
// the first counted card leaves the history's window (the rule then holds no more).
template <typename Include>
int countModeHeaderCards(const QList<OrderEntity>& tickets, Include include, std::optional<DateTime>* until = nullptr) {
    int count = 0;
    // A card made of several tickets counts once, and only its last ticket is tested for items and
    // against the mode's rule. The helper gives indexes into tickets, not tickets.
    for (const qsizetype last : OrderHelper::lastTicketOfEachCard(tickets)) {
        const OrderEntity& representative = tickets[last];
        if (!representative->orderItems.isEmpty() && include(representative)) {
            ++count;
            // A card without a preparing time is counted but sets no limit on how long the count
            // holds.
            if (until != nullptr && representative->preparing) {
                const DateTime leaves = representative->preparing->addSecs(OrderHelper::kRecentOrdersWindowSeconds);
                // The earliest leaving time wins: with cards prepared at 12:00 and 12:05, the
                // count must be redone once the window of the 12:00 card has passed. With no such
                // card, until stays empty.
                if (!*until || leaves < **until) {
                    *until = leaves;
                }
            }
        }
    }
    return count;
}

int countCurrent(const QList<OrderEntity>& tickets, bool fineDining) {
    return countModeHeaderCards(tickets, [fineDining](const OrderEntity& ticket) {
        return OrderHelper::shouldIncludeInCurrentOrders(fineDining, ticket);
    });
}

int countHold(const QList<OrderEntity>& tickets, bool fineDining) {
    return countModeHeaderCards(tickets, [fineDining](const OrderEntity& ticket) {
        return OrderHelper::shouldIncludeInHoldOrders(fineDining, ticket);
    });
}

int countRecent(const QList<OrderEntity>& tickets, bool fineDining, const DateTime& now,
                std::optional<DateTime>* until = nullptr) {
    // Of the three counts only this one depends on the time, so it alone can go stale while its
    // list stays the same. Capturing now by reference is fine because the lambda is used only
    // during this call.
    return countModeHeaderCards(
        tickets,
        [fineDining, &now](const OrderEntity& ticket) {
            return OrderHelper::shouldIncludeInRecentOrders(fineDining, ticket, now);
        },
        until);
}

// The three lists the counts are taken from: the board's own, or, for one station, the
// board's tickets bucketed again by what that station keeps of them.
BucketedOrders countedLists(const OrderLoaded& board, bool fineDining,
                            const QList<CategoryKdsEntity>& sessionCategories,
                            const std::optional<CategoryKdsEntity>& selected) {
    if (OrderHelper::isAllCategories(selected)) {
        return {board.loadedInitialOrders(), board.loadedInitialHoldOrders(), board.loadedInitialRecentOrders()};
    }
    // The station's buckets are decided anew from what it keeps of each ticket, so a ticket may
    // land in another list than the board's. That is why all three lists go in together.
    QList<OrderEntity> joined = board.loadedInitialOrders();
    joined.append(board.loadedInitialHoldOrders());
    joined.append(board.loadedInitialRecentOrders());
    return OrderHelper::bucketByCategoryKds(sessionCategories, selected, fineDining, joined);
}

// The order is fixed: positions 0, 1 and 2 are also the mode numbers in ModeHeaderCounts and the
// indexes QML passes to tap(). A board mode that is none of these leaves no segment selected.
std::array<ModeHeaderSegment, 3> segmentsOf(const std::array<int, 3>& counts, SelectedCategoryType shown) {
    return {ModeHeaderSegment{QStringLiteral("BY ORDER"), counts[0], SelectedCategoryType::currentOrders,
                              shown == SelectedCategoryType::currentOrders},
            ModeHeaderSegment{QStringLiteral("ON HOLD"), counts[1], SelectedCategoryType::hold,
                              shown == SelectedCategoryType::hold},
            ModeHeaderSegment{QStringLiteral("HISTORY"), counts[2], SelectedCategoryType::recentOrders,
                              shown == SelectedCategoryType::recentOrders}};
}

}  // namespace

// Counts everything afresh, keeping nothing between calls; ModeHeaderCounts gives the same numbers
// through the same counting functions, but remembers them.
std::array<ModeHeaderSegment, 3> modeHeaderSegments(const OrderLoaded& board, bool fineDining,
                                                    const QList<CategoryKdsEntity>& sessionCategories,
                                                    const std::optional<CategoryKdsEntity>& selected,
                                                    const DateTime& now) {
    const BucketedOrders lists = countedLists(board, fineDining, sessionCategories, selected);
    return segmentsOf({countCurrent(lists.current, fineDining), countHold(lists.hold, fineDining),
                       countRecent(lists.recent, fineDining, now)},
                      board.categoryType());
}

// These choices affect all three counts, so a difference in one of them makes every kept count
// useless, even when the lists are the same.
bool ModeHeaderCounts::sameChoices(bool fineDining, const QList<CategoryKdsEntity>& sessionCategories,
                                   const std::optional<CategoryKdsEntity>& selected) const {
    return fineDining == m_fineDining && sessionCategories == m_categories && selected == m_selected;
}

bool ModeHeaderCounts::stillCounted(int mode, const QList<OrderEntity>& list, const DateTime& now) const {
    const Counted& counted = m_counted[std::size_t(mode)];
    // Lists are compared by buffer and size, not ticket by ticket. This works because the kept
    // copy shares the buffer: it cannot be freed and reused for another list, and a change to the
    // board's list detaches to a new buffer. An equal list in another buffer is merely counted
    // again.
    return counted.valid && counted.list.constData() == list.constData() && counted.list.size() == list.size()
           && !(counted.until && now >= *counted.until) && !(now < counted.at);
}

// True when count() with the same arguments would answer from its kept counts alone, which lets
// the caller skip the background job.
bool ModeHeaderCounts::holds(const OrderLoaded& board, bool fineDining,
                             const QList<CategoryKdsEntity>& sessionCategories,
                             const std::optional<CategoryKdsEntity>& selected, const DateTime& now) const {
    return sameChoices(fineDining, sessionCategories, selected) && stillCounted(0, board.loadedInitialOrders(), now)
           && stillCounted(1, board.loadedInitialHoldOrders(), now)
           && stillCounted(2, board.loadedInitialRecentOrders(), now);
}

std::array<int, 3> ModeHeaderCounts::count(const OrderLoaded& board, bool fineDining,
                                           const QList<CategoryKdsEntity>& sessionCategories,
                                           const std::optional<CategoryKdsEntity>& selected, const DateTime& now) {
    if (!sameChoices(fineDining, sessionCategories, selected)) {
        m_fineDining = fineDining;
        m_categories = sessionCategories;
        m_selected = selected;
        // The old numbers stay in place but are marked invalid, so each mode is counted again
        // below.
        for (Counted& counted : m_counted) {
            counted.valid = false;
        }
    }
    // Copying a QList shares its buffer, so these copies are cheap and keep the addresses that
    // stillCounted() compares.
    const std::array<QList<OrderEntity>, 3> shown{board.loadedInitialOrders(), board.loadedInitialHoldOrders(),
                                                  board.loadedInitialRecentOrders()};
    const auto keep = [&](int mode, int count, std::optional<DateTime> until = std::nullopt) {
        // The board's own list is stored even when a station's bucketed list was counted, since
        // later calls compare against the board's lists. A bucketed list is built anew each time
        // and would never match.
        m_counted[std::size_t(mode)] = {shown[std::size_t(mode)], count, until, now, true};
    };
    if (OrderHelper::isAllCategories(selected)) {
        // Each mode counts its own list.
        if (!stillCounted(0, shown[0], now)) {
            // When only the hold list changed, this mode and the history keep their counts and
            // just the hold cards are gone through.
            keep(0, countCurrent(shown[0], fineDining));
        }
        if (!stillCounted(1, shown[1], now)) {
            keep(1, countHold(shown[1], fineDining));
        }
        if (!stillCounted(2, shown[2], now)) {
            std::optional<DateTime> until;
            const int count = countRecent(shown[2], fineDining, now, &until);
            keep(2, count, until);
        }
    } else if (!stillCounted(0, shown[0], now) || !stillCounted(1, shown[1], now) || !stillCounted(2, shown[2], now)) {
        // A station's lists are bucketed from all three.
        const BucketedOrders lists = countedLists(board, fineDining, sessionCategories, selected);
        // One changed list is enough to redo all three, since any station bucket may draw on any
        // board list. The time limit comes from the station's own history cards.
        std::optional<DateTime> until;
        const int recent = countRecent(lists.recent, fineDining, now, &until);
        keep(0, countCurrent(lists.current, fineDining));
        keep(1, countHold(lists.hold, fineDining));
        keep(2, recent, until);
    }
    return {m_counted[0].count, m_counted[1].count, m_counted[2].count};
}

bool modeHeaderDividerVisible(const std::array<ModeHeaderSegment, 3>& segments, int left) {
    // left is the segment to the left of the divider, so three segments have dividers 0 and 1
    // only. With segment 0 selected just divider 1 shows; with segment 1 selected neither does.
    if (left < 0 || left > 1) {
        return false;
    }
    return !segments.at(left).selected && !segments.at(left + 1).selected;
}

double modeHeaderBadgeSize(std::optional<double> smallLabelFontSize) {
    // A missing font size counts as 10 and gives 19. Size 8 gives 15.2, raised to 18, and size 14
    // gives 26.6, cut to 26.
    return std::clamp(smallLabelFontSize.value_or(10.0) * 1.9, 18.0, 26.0);
}

bool modeHeaderTileShowsLabel(double tileWidth, double badgeSize) {
    // The label needs 30 beside the badge: with a badge of 19 it appears from a tile width of 49.
    return tileWidth >= badgeSize + 30.0;
}

DashboardCategoryHeaderPresenter::DashboardCategoryHeaderPresenter(DashboardCategoryHeaderDependencies dependencies,
                                                                   QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    const OrderState initial = m_deps.board->state();
    // When the board is not loaded yet, m_board stays empty, rebuild() returns at once and the
    // header remains blank until the first loaded state.
    if (const OrderLoaded* loaded = loadedBoard(initial)) {
        m_board = *loaded;
    }
    rebuild();
    m_boardStates = m_deps.board->listen([this](const OrderState& state) {
        // Other states are skipped, so the header keeps showing the last loaded board, for
        // instance during a reload.
        if (const OrderLoaded* loaded = loadedBoard(state)) {
            m_board = *loaded;
            rebuild();
        }
    });
    m_sessionStates = m_deps.session->listen([this](const UserInformationState&) { rebuild(); });
    connect(m_deps.selectedCategory, &SelectedCategoryKdsCubit::stateChanged, this,
            &DashboardCategoryHeaderPresenter::rebuild);
    // The printer group is optional, while the board, session, selected category and clock are
    // used without a check and must be set.
    if (m_deps.selectedPrinterGroup != nullptr) {
        connect(m_deps.selectedPrinterGroup, &SelectedPrinterGroupCubit::stateChanged, this,
                &DashboardCategoryHeaderPresenter::rebuild);
    }
}

QVariantList DashboardCategoryHeaderPresenter::segmentsValue() const {
    QVariantList list;
    // QML gets an empty list until the first counts are in, rather than three zeros.
    if (!m_shown) {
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
    // Zero or a negative size stands for no size given, which leads to the default badge of 19.
    return modeHeaderBadgeSize(smallLabelFontSize > 0 ? std::optional<double>(smallLabelFontSize) : std::nullopt);
}

bool DashboardCategoryHeaderPresenter::showsLabel(qreal tileWidth, qreal badgeSize) const {
    return modeHeaderTileShowsLabel(tileWidth, badgeSize);
}

void DashboardCategoryHeaderPresenter::tap(int index) {
    // m_shown also guarantees a board: it is set only in showCounts(), which is reached only once
    // m_board has a value.
    if (!m_shown || index < 0 || index >= static_cast<int>(m_segments.size())) {
        return;
    }
    // The callbacks may change the board; work on this tap's copies.
    const OrderLoaded shown = *m_board;
    const SelectedCategoryType mode = m_segments.at(index).mode;
    if (m_deps.onReachedMaxHeight) {
        m_deps.onReachedMaxHeight();
    }
    // The segments are not touched here. The new selection appears when the board emits a state
    // with the new mode and rebuild() runs.
    if (m_deps.onChangedCategoryType) {
        m_deps.onChangedCategoryType(shown, mode, std::nullopt, m_deps.selectedCategory->category());
    }
}

void DashboardCategoryHeaderPresenter::rebuild() {
    if (!m_board) {
        return;
    }
    // One count runs at a time, because each job starts from a copy of m_counts and hands it back
    // whole; two at once would overwrite each other's results.
    if (m_counting) {
        // Counted again once the counting on its way is done; the selection moves at once.
        m_countAgain = true;
        showSelection();
        return;
    }
    const UserInformationState session = m_deps.session->state();
    const UserInformationDefinedState* signedIn = definedSession(session);
    const bool fineDining = DataUtil::isEnvFineDining(session);
    // Without a signed-in user the station list is empty, and counting goes on with that.
    QList<CategoryKdsEntity> categories = signedIn != nullptr ? signedIn->categoriesKds : QList<CategoryKdsEntity>{};
    std::optional<CategoryKdsEntity> selected = m_deps.selectedCategory->category();
    const DateTime now = m_deps.clock->now();
    // Kept counts that still hold are shown at once even with a pool, so a mere change of mode
    // starts no job.
    if (m_deps.countsPool == nullptr || m_counts.holds(*m_board, fineDining, categories, selected, now)) {
        showCounts(m_counts.count(*m_board, fineDining, categories, selected, now));
        return;
    }
    // Set before showSelection(), which may emit headerChanged: a handler that leads back to
    // rebuild() then finds the count under way and queues behind it instead of starting a second
    // one.
    m_counting = true;
    showSelection();
    // The worker counts on a copy of what was counted before, so that it too counts only the
    // modes that changed, and hands the copy back.
    auto work = [counts = m_counts, board = *m_board, fineDining, categories = std::move(categories),
                 selected = std::move(selected), now]() mutable {
        // The job uses only its own copies, including the time, so the presenter's board and
        // choices may change while it runs. The result is taken before counts is moved out.
        const std::array<int, 3> result = counts.count(board, fineDining, categories, selected, now);
        return std::pair{std::move(counts), result};
    };
    startInBackground(*m_deps.countsPool, std::move(work), this,
                      [this](std::pair<ModeHeaderCounts, std::array<int, 3>> counted) {
                          // Cleared first, since the rebuild() below would otherwise take the
                          // waiting branch and never count.
                          m_counting = false;
                          m_counts = std::move(counted.first);
                          // These counts may belong to an earlier board, but the selection is read
                          // from the current one. They are shown even if another count follows.
                          showCounts(counted.second);
                          // The flag is cleared before rebuild(), which may set it again. However
                          // many changes came in during the count, they lead to one further
                          // rebuild, made from the latest state.
                          if (std::exchange(m_countAgain, false)) {
                              rebuild();
                          }
                      });
}

void DashboardCategoryHeaderPresenter::showSelection() {
    // Before its first counts the header shows nothing.
    if (m_shown) {
        // Passes the shown numbers back in, so only the selection can differ, taken from the
        // board's current mode.
        showCounts({m_segments[0].count, m_segments[1].count, m_segments[2].count});
    }
}

void DashboardCategoryHeaderPresenter::showCounts(const std::array<int, 3>& counts) {
    const std::array<ModeHeaderSegment, 3> segments = segmentsOf(counts, m_board->categoryType());
    // A recount that ends in the same numbers and mode emits nothing, so QML does not redraw the
    // header for it.
    if (segments == m_segments && m_shown) {
        return;
    }
    m_segments = segments;
    // Must be set before the signal, because a handler that reads the segments would still get an
    // empty list otherwise.
    m_shown = true;
    Q_EMIT headerChanged();
}

}  // namespace kds
