#pragma once

#include "core/state/cubit.h"
#include "core/time/scheduler.h"
#include "features/orders/presentation/bloc/order_pagination_state.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/helpers/order_pagination_inputs.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "shared/domain/entities/course_alias_entity.h"

#include <QVariantList>

#include <QHash>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kds {

// Packs the cards of the board's mode into pages of columns and keeps the page shown in each
// mode. The grouping section calls initPages on every rebuild of the board; the bottom bar and
// the dashboard turn pages, the summary panel highlights a menu item. One for the process.
//
// For QML: the page row binds to pageCount and currentPageIndex, the grids to currentPageColumns
// (card ids, column by column), which announces a change only when the current page's index or
// columns change; the summary panel to menuItemTotals and highlightedMenuItemName.
class OrderPaginationCubit final : public Cubit<OrderPaginationState> {
    Q_OBJECT
    Q_PROPERTY(int pageCount READ pageCount NOTIFY stateChanged)
    Q_PROPERTY(int currentPageIndex READ currentPageIndex NOTIFY stateChanged)
    Q_PROPERTY(bool hasNoPages READ hasNoPages NOTIFY stateChanged)
    Q_PROPERTY(QString highlightedMenuItemName READ highlightedMenuItemName NOTIFY stateChanged)
    // One list of card ids (ShowCompletedCubit::orderGroupCardId) per column, top to bottom.
    Q_PROPERTY(QVariantList currentPageColumns READ currentPageColumns NOTIFY boardChanged)
    // One map per menu item: "name" (text), "quantity" (number), "isWeighted" (bool).
    Q_PROPERTY(QVariantList menuItemTotals READ menuItemTotals NOTIFY menuItemTotalsChanged)

public:
    // The board's cards from its tickets: a bistro group's tickets make one card, every other
    // ticket its own (OrderHelper::getGroupedOrders). Cards come in the order of their first
    // tickets, each with its tickets in list order; two tickets are on one card exactly when the
    // grouping of the two alone gives one card, and a card is the grouping of its tickets alone.
    // A rebuild in which a few tickets changed regroups only their cards on that promise.
    using GroupTickets = std::function<QList<OrderGroupEntity>(const QList<OrderEntity>& tickets)>;
    // A card's height (TicketHeightEstimator::estimateOrderGroup).
    using EstimateCardHeight = std::function<double(const QList<CourseAliasEntity>& courseAliases,
                                                    const OrderGroupEntity& card,
                                                    const TicketEstimateOptions& options)>;

    OrderPaginationCubit(GroupTickets groupTickets, EstimateCardHeight estimateCardHeight,
                         QObject* parent = nullptr);

    // Packs the tickets into pages, unless the inputs lay the board out as the last run's did:
    // then nothing is worked out and nothing is emitted. A change of the kitchen display category
    // sends every mode back to its first page; otherwise the mode keeps its page, clamped to the
    // new page count.
    void initPages(const OrderPaginationInputs& inputs);

    // The clock the height estimate reads. With it, a card whose lines show the close-to-serve or
    // overtime icon by the clock keeps its estimate while those icons stay as they were; without
    // it, such a card is estimated again at every run.
    void setEstimateClock(ClockPtr clock) { m_estimateClock = std::move(clock); }

    // Page moves in the active mode; each emits only when the page changes.
    Q_INVOKABLE void goNext();
    Q_INVOKABLE void goPrevious();
    Q_INVOKABLE void goToFirst();
    Q_INVOKABLE void goToLast();

    // Highlights the name, or clears the highlight when it is the highlighted one.
    Q_INVOKABLE void toggleHighlight(const QString& name);
    Q_INVOKABLE void clearHighlight();

    [[nodiscard]] int pageCount() const { return state().pageCount(); }
    [[nodiscard]] int currentPageIndex() const { return state().currentPageIndex(); }
    [[nodiscard]] bool hasNoPages() const { return state().hasNoPages(); }
    [[nodiscard]] QString highlightedMenuItemName() const { return state().highlightedMenuItemName.value_or(QString()); }
    [[nodiscard]] QVariantList currentPageColumns() const;
    // Worked out once per change of the pages.
    [[nodiscard]] QList<MenuItemTotal> allPagesMenuItemTotals() const;
    [[nodiscard]] QVariantList menuItemTotals() const;

Q_SIGNALS:
    // The current page's index or columns changed: the grids redraw only then.
    void boardChanged();
    void menuItemTotalsChanged();

private:
    void publish(OrderPaginationState next);
    void movePage(int index);
    // What an estimate leaves for the next runs: whether it was kept and, for a card that runs
    // against the clock, when its icons hold, from `from` until `until` (none: for ever after).
    struct EstimateHold {
        bool kept = true;
        bool timed = false;
        std::optional<DateTime> from;
        std::optional<DateTime> until;
    };
    // The card's height, from the last run's estimate when the card holds the very same tickets
    // and is estimated with the same options and, for a card that runs against the clock (a
    // preparing line with a cook time, whose icons narrow its text), the same icons.
    [[nodiscard]] double estimate(const OrderPaginationInputs& inputs, const OrderGroupEntity& card,
                                  EstimateHold* hold = nullptr);
    // Forgets the estimates of the mode's cards that the run did not lay out.
    void dropUnusedEstimates(SelectedCategoryType mode);
    // The menu totals of the pages, each card's counted lines read again only when the card no
    // longer holds the very same tickets or the category changed.
    [[nodiscard]] QList<MenuItemTotal> addUpTotals() const;
    [[nodiscard]] int menuNameId(const QString& name) const;

    struct CachedEstimate {
        OrderGroupEntity card;
        TicketEstimateOptions options;
        bool timed = false;
        std::vector<quint8> icons;
        // The icons were those from iconsFrom on and stay so until iconsUntil (none: for ever
        // after): a run in between need not read them again.
        std::optional<DateTime> iconsFrom;
        std::optional<DateTime> iconsUntil;
        double height = 0;
        quint64 run = 0;

        [[nodiscard]] bool holdsIconsAt(const DateTime& now) const {
            return iconsFrom && *iconsFrom <= now && (!iconsUntil || now < *iconsUntil);
        }
    };

    GroupTickets m_groupTickets;
    EstimateCardHeight m_estimateCardHeight;
    // The inputs of the last run and its category id (empty for none); none before the first.
    std::optional<OrderPaginationInputs> m_lastInputs;
    std::optional<QString> m_lastCategoryId;
    mutable std::optional<QList<MenuItemTotal>> m_totals;
    // Each mode's cards by their group or ticket, with the run's other inputs (its tickets left
    // out), so that a rebuild, or a return to a mode, estimates only the cards that changed; a
    // run with any other input changed estimates every card again.
    struct ModeEstimates {
        OrderPaginationInputs inputs;
        QHash<quint64, CachedEstimate> cards;
    };
    std::map<SelectedCategoryType, ModeEstimates> m_estimates;

    // A mode's last pages and how they were made: its tickets, its cards in board order with
    // their heights and places, and the cards whose estimate reads the clock. A run with the
    // same other inputs whose tickets differ from these at a few places, each changed ticket on
    // the card its predecessor was on, regroups, estimates and lays out only the changed cards
    // and the pages they are on; the other pages stay the very same lists.
    struct ModeLayout {
        bool laidOut = false;
        QList<OrderEntity> tickets;
        QList<OrderGroupEntity> cards;
        // Each ticket's card and its place among the card's tickets; worked out when first
        // needed, empty until then or when some ticket is on the board twice.
        std::vector<qint32> cardOfTicket;
        std::vector<qint32> placeOnCard;
        bool ticketsPlaced = false;
        std::vector<double> heights;
        std::vector<CardPlace> places;
        std::vector<qsizetype> pageStarts;
        QList<OrderPage> pages;
        // The cards that ran against the clock or whose estimate was not kept; while now lies
        // in [heldFrom, heldUntil) and every estimate was kept, none of their heights can differ.
        std::vector<qsizetype> clockCards;
        std::vector<bool> onClock;
        bool everyEstimateKept = true;
        std::optional<DateTime> heldFrom;
        std::optional<DateTime> heldUntil;
        quint64 number = 0;
    };
    std::map<SelectedCategoryType, ModeLayout> m_layouts;
    // Lays the cards out from scratch, every card's height from estimate.
    void layOut(const OrderPaginationInputs& inputs, QList<OrderGroupEntity> cards, ModeLayout& layout);
    // Reworks the mode's last layout for these inputs, when their tickets differ from its own only
    // in a few tickets that stay on their cards (and, in history, in their cards' places); false,
    // and the layout left as it was, otherwise.
    [[nodiscard]] bool relayOut(const OrderPaginationInputs& inputs, ModeLayout& layout);
    [[nodiscard]] static bool placeTickets(ModeLayout& layout);
    static void noteHold(ModeLayout& layout, qsizetype card, const EstimateHold& hold);
    quint64 m_run = 0;
    ClockPtr m_estimateClock;

    // What a card adds to the menu totals, its lines in order, kept per mode like the
    // estimates; the last totals' cards are kept. Names are numbers here, so that adding up the
    // totals of unchanged cards hashes no text.
    struct TotalledLine {
        int name = 0;
        qint64 quantity = 0;
        bool weighted = false;
    };
    struct CardTotals {
        OrderGroupEntity card;
        std::vector<TotalledLine> lines;
        quint64 pass = 0;
    };
    struct NameSum {
        qint64 quantity = 0;
        qint32 lines = 0;
        qint32 weighted = 0;
    };
    struct ModeTotals {
        std::optional<CategoryKdsEntity> category;
        QHash<quint64, CardTotals> cards;
        // Whether the mode's pages were added up before with this category.
        bool read = false;
        // The sums of the pages of the mode's layout `layout` (0: none) by name number, and the
        // names counted, in the totals' order. A layout reworked from that one carries them.
        quint64 layout = 0;
        std::vector<NameSum> sums;
        std::vector<int> shown;
    };
    mutable std::map<SelectedCategoryType, ModeTotals> m_cardTotals;
    mutable quint64 m_totalsPass = 0;
    mutable QHash<QString, int> m_menuNameIds;
    mutable QList<QString> m_menuNames;
    // Each name's lower-case form, and how many names share it: names equal but for case keep
    // the order of their first lines, which only a reading of every page gives.
    mutable std::vector<int> m_lowerNameOf;
    mutable QList<QString> m_lowerNames;
    mutable std::vector<int> m_namesOfLower;
    mutable QHash<QString, int> m_lowerNameIds;
    // Each layout's number, new at every run that changes the pages.
    quint64 m_layoutCount = 0;

    struct CardChange {
        const OrderGroupEntity* before;
        const OrderGroupEntity* after;
    };
    // Carries the mode's sums from the layout `from` to `to`, which differs from it in the
    // changed cards; forgets them (for a reading of every page) when they were not of `from`,
    // the category is another or a name touched has another equal but for case.
    void carryTotals(SelectedCategoryType mode, const std::optional<CategoryKdsEntity>& category, quint64 from,
                     quint64 to, const std::vector<CardChange>& changes);
    [[nodiscard]] QList<MenuItemTotal> totalsOf(const ModeTotals& known) const;
    [[nodiscard]] std::vector<TotalledLine> totalledLines(const OrderGroupEntity& card,
                                                          const std::optional<CategoryKdsEntity>& category) const;
};

} // namespace kds
