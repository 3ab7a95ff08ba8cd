#pragma once

// The pagination's card heights, kept per mode from one run to the next: a card holding the very
// same tickets, estimated with the same options, keeps its height, so that a rebuild, or a
// return to a mode, estimates only the cards that changed.
//
// A card with a preparing line that has a cook time runs against the clock: its close-to-serve
// and overtime icons narrow its text. Such a card keeps its height only while those icons stay
// as they were when it was estimated, which needs the clock the estimate reads
// (setClock); without one it is estimated again at every run. Each estimate says how long it
// holds (EstimateHold), so that a layout knows when its cards must be read again.
//
// Not thread-safe; one per pagination, on its thread.

#include "core/enums/enums.h"
#include "core/time/scheduler.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/order_pagination_inputs.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"

#include <QHash>
#include <QList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kds {

class CardEstimateCache {
public:
    // A card's height (TicketHeightEstimator::estimateOrderGroup).
    using EstimateCardHeight =
        std::function<double(const QList<CourseAliasEntity>& courseAliases, const OrderGroupEntity& card,
                             const TicketEstimateOptions& options)>;

    // What an estimate leaves for the next runs: whether it was kept and, for a card that runs
    // against the clock, when its icons hold, from `from` until `until` (none: for ever after).
    struct EstimateHold {
        bool kept = true;
        bool timed = false;
        std::optional<DateTime> from;
        std::optional<DateTime> until;
    };

    explicit CardEstimateCache(EstimateCardHeight estimateCardHeight);

    void setClock(ClockPtr clock) { m_clock = std::move(clock); }
    [[nodiscard]] const ClockPtr& clock() const { return m_clock; }

    // Starts a run: the estimates it reads or makes count as used by it (dropUnused).
    void beginRun() { ++m_run; }

    // The card's height, from the last estimate when the card holds the very same tickets and is
    // estimated with the same options and, for a card that runs against the clock, the same
    // icons; worked out and kept otherwise.
    [[nodiscard]] double estimate(const OrderPaginationInputs& inputs, const OrderGroupEntity& card,
                                  EstimateHold* hold = nullptr);

    // Whether the mode keeps no estimate at all: its next layout estimates every card.
    [[nodiscard]] bool holdsNone(SelectedCategoryType mode) const;
    // Forgets every estimate of the mode.
    void forget(SelectedCategoryType mode);
    // Forgets the estimate of a card that leaves the mode for `replacement`, unless its key now
    // holds another card's.
    void forgetReplaced(SelectedCategoryType mode, const OrderGroupEntity& card, const OrderGroupEntity& replacement);
    // Forgets the estimates of the mode's cards that this run did not read.
    void dropUnused(SelectedCategoryType mode);

private:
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

    EstimateCardHeight m_estimateCardHeight;
    ClockPtr m_clock;
    // Each mode's cards by their group or ticket (cardCacheKey).
    std::map<SelectedCategoryType, QHash<quint64, CachedEstimate>> m_cards;
    quint64 m_run = 0;
};

}  // namespace kds
