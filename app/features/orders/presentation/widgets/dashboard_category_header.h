#pragma once

// DashboardCategoryHeader's presenter: the segmented control in the top bar that switches the
// board between "BY ORDER", "ON HOLD" and "HISTORY" and shows on each segment how many cards
// that mode holds. It is the only control that changes the board's mode.
//
// It keeps the last loaded board (a loading or failed board leaves the header as it was;
// before the first loaded board there is no header) and follows the station and printer group
// choices and the session. Counts: the board's three lists, narrowed to the chosen station
// unless that is "ALL" or none, grouped into cards (a bistro group is one card, represented by
// its last ticket), counting the representatives that have items and pass the mode's
// inclusion rule. The search text plays no part.
//
// A board comes with every push, and the history's count alone groups thousands of tickets:
// a mode's count is taken again only when it can have changed, that is when its list is
// another list than the one counted (the board's lists are shared, unchanged values), the
// station or the session changed, or, for the history, when a counted ticket has since left
// the history's window (or the clock was set back). headerChanged is emitted only when a segment changed.
// With a pool, what must be counted again is counted on it, off the UI thread: a morning start
// brings thousands of history tickets in the turn that also makes the board's first cards.
// Until the first counts come the header shows no board; after, a board that is being counted
// shows its mode at once with the counts shown before, and boards that come meanwhile are
// counted together once the counting on its way is done.
//
// QML reads hasBoard, segments (maps: "label", "count", "selected"), the dividers
// leftDividerVisible/rightDividerVisible, badgeSizeFor(font size) and showsLabel(tile width, badge), and calls
// tap(index).

#include "core/enums/enums.h"
#include "core/state/state_holder.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_state.h"
#include "shared/domain/entities/category_kds_entity.h"
#include "shared/domain/entities/printer_group_entity.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QObject>
#include <QThreadPool>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>

namespace kds {

class SelectedCategoryKdsCubit;
class SelectedPrinterGroupCubit;

struct ModeHeaderSegment {
    QString label;
    int count = 0;
    SelectedCategoryType mode = SelectedCategoryType::currentOrders;
    bool selected = false;

    bool operator==(const ModeHeaderSegment&) const = default;
};

// The three segments, left to right, for a loaded board.
[[nodiscard]] std::array<ModeHeaderSegment, 3> modeHeaderSegments(const OrderLoaded& board, bool fineDining,
                                                                  const QList<CategoryKdsEntity>& sessionCategories,
                                                                  const std::optional<CategoryKdsEntity>& selected,
                                                                  const DateTime& now);
// The divider between segment `left` and the next one: shown only when neither is selected.
[[nodiscard]] bool modeHeaderDividerVisible(const std::array<ModeHeaderSegment, 3>& segments, int left);
// The count badge's side: the small label's font size (10 when the theme gives none) times
// 1.9, within 18 to 26.
[[nodiscard]] double modeHeaderBadgeSize(std::optional<double> smallLabelFontSize);
// A tile narrower than the badge plus 30 shows the badge alone.
[[nodiscard]] bool modeHeaderTileShowsLabel(double tileWidth, double badgeSize);

// The segments' counts of the boards shown one after another, each mode counted again only
// when its count can have changed (the header's comment says when); the same counts as
// modeHeaderSegments gives.
class ModeHeaderCounts {
public:
    [[nodiscard]] std::array<int, 3> count(const OrderLoaded& board, bool fineDining,
                                           const QList<CategoryKdsEntity>& sessionCategories,
                                           const std::optional<CategoryKdsEntity>& selected, const DateTime& now);
    // Whether count would give its last counts again without counting anything.
    [[nodiscard]] bool holds(const OrderLoaded& board, bool fineDining,
                             const QList<CategoryKdsEntity>& sessionCategories,
                             const std::optional<CategoryKdsEntity>& selected, const DateTime& now) const;

private:
    // One mode's count, and the list it counted (holding it keeps its shared data, so an
    // equal data pointer means the very same tickets).
    struct Counted {
        QList<OrderEntity> list;
        int count = 0;
        // The history's: when the first of its counted tickets leaves the window.
        std::optional<DateTime> until;
        // When it was counted: a clock set back can bring a ticket into the window again.
        DateTime at;
        bool valid = false;
    };

    [[nodiscard]] bool sameChoices(bool fineDining, const QList<CategoryKdsEntity>& sessionCategories,
                                   const std::optional<CategoryKdsEntity>& selected) const;
    [[nodiscard]] bool stillCounted(int mode, const QList<OrderEntity>& list, const DateTime& now) const;

    bool m_fineDining = false;
    QList<CategoryKdsEntity> m_categories;
    std::optional<CategoryKdsEntity> m_selected;
    std::array<Counted, 3> m_counted;
};

struct DashboardCategoryHeaderDependencies {
    StateHolder<OrderState>* board = nullptr;
    StateHolder<UserInformationState>* session = nullptr;
    SelectedCategoryKdsCubit* selectedCategory = nullptr;
    SelectedPrinterGroupCubit* selectedPrinterGroup = nullptr;
    ClockPtr clock;
    // Where counts are taken again; none: at once, on the caller's thread.
    QThreadPool* countsPool = nullptr;
    // First the reached-max-height callback, then the mode change; both the app bar's.
    std::function<void()> onReachedMaxHeight;
    std::function<void(const OrderLoaded& orderState, SelectedCategoryType categoryType,
                       std::optional<PrinterGroupEntity> selectedPrinterGroup,
                       std::optional<CategoryKdsEntity> selectedCategoryKds)>
        onChangedCategoryType;
};

class DashboardCategoryHeaderPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasBoard READ hasBoard NOTIFY headerChanged)
    Q_PROPERTY(QVariantList segments READ segmentsValue NOTIFY headerChanged)
    Q_PROPERTY(bool leftDividerVisible READ leftDividerVisible NOTIFY headerChanged)
    Q_PROPERTY(bool rightDividerVisible READ rightDividerVisible NOTIFY headerChanged)

public:
    explicit DashboardCategoryHeaderPresenter(DashboardCategoryHeaderDependencies dependencies,
                                              QObject* parent = nullptr);

    [[nodiscard]] bool hasBoard() const { return m_shown; }
    [[nodiscard]] const std::array<ModeHeaderSegment, 3>& segments() const { return m_segments; }
    [[nodiscard]] QVariantList segmentsValue() const;
    [[nodiscard]] bool leftDividerVisible() const { return hasBoard() && modeHeaderDividerVisible(m_segments, 0); }
    [[nodiscard]] bool rightDividerVisible() const { return hasBoard() && modeHeaderDividerVisible(m_segments, 1); }
    // The badge's side for the theme's small label size (0 or less: none given).
    [[nodiscard]] Q_INVOKABLE qreal badgeSizeFor(qreal smallLabelFontSize) const;
    [[nodiscard]] Q_INVOKABLE bool showsLabel(qreal tileWidth, qreal badgeSize) const;

    // A tap on a segment, the selected one included. Nothing before the first loaded board.
    Q_INVOKABLE void tap(int index);

Q_SIGNALS:
    void headerChanged();

private:
    void rebuild();
    // The counts shown, with the board's mode selected.
    void showSelection();
    void showCounts(const std::array<int, 3>& counts);

    DashboardCategoryHeaderDependencies m_deps;
    std::optional<OrderLoaded> m_board;
    std::array<ModeHeaderSegment, 3> m_segments{};
    // Whether headerChanged has told of a board (hasBoard turned true with it).
    bool m_shown = false;
    ModeHeaderCounts m_counts;
    // A count on the pool is on its way; boards, sessions or stations came meanwhile.
    bool m_counting = false;
    bool m_countAgain = false;
    Subscription m_boardStates;
    Subscription m_sessionStates;
};

}  // namespace kds
