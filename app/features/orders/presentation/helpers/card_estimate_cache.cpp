/*
 * Answers a card's height from its last estimate where it still fits, and calls the given height
 * function otherwise. The checks go from cheap to dear: the card and its options, then, for a card
 * with timed lines, the icons the clock gives it now, and only then a new measurement. Kept
 * heights are stamped with the run that last used them. So beginRun() comes before a run's
 * estimates and dropUnused() after them; called straight after beginRun(), it would empty the
 * mode.
 */
#include "features/orders/presentation/helpers/card_estimate_cache.h"

#include "core/extensions/order_extension.h"
#include "features/orders/presentation/helpers/card_cache_key.h"

#include <algorithm>

namespace kds {

namespace card_estimate_detail {

// A preparing line with a cook time shows the close-to-serve or overtime icon by the clock.
bool linesRunAgainstTime(const QList<OrderItemEntity>& items) {
    return std::ranges::any_of(items, [](const OrderItemEntity& item) {
        if (item.estimatedCookTime && item.status == OrderItemStatus::preparing)
            return true;
        return item.package && std::ranges::any_of(item.package->courses, [](const OrderItemCourseEntity& course) {
                   return linesRunAgainstTime(course.items);
               });
    });
}

bool cardRunsAgainstTime(const OrderGroupEntity& card) {
    return std::ranges::any_of(card.orders,
                               [](const OrderEntity& ticket) { return linesRunAgainstTime(ticket->orderItems); });
}

// The icons the clock gives each line of the card at now, as the estimate reads them, and (when
// asked) until when they hold: none for ever after.
void addIcons(const QList<OrderItemEntity>& items, const DateTime& now, std::vector<quint8>& icons,
              std::optional<DateTime>* holdUntil) {
    for (const OrderItemEntity& item : items) {
        // Only a preparing line with a cook time ever shows either.
        const bool timed = item.estimatedCookTime && item.status == OrderItemStatus::preparing;
        // Close-to-serve is bit 0 and overtime bit 1, so a line that is overtime alone gives 2. An
        // untimed line still adds its 0, which keeps every value at its line's place when two
        // lists are compared.
        icons.push_back(timed ? quint8(int(OrderItemExtension::isCloseToServe(item, now))
                                       | int(OrderItemExtension::isOvertime(item, now)) << 1)
                              : quint8(0));
        if (timed && holdUntil) {
            const std::optional<DateTime> line = OrderItemExtension::timingIconsHoldUntil(item, now);
            // The card's icons hold only as long as those of its first line to change: lines
            // holding until 12:05 and 12:03 give 12:03. A line without an end leaves the time
            // alone.
            if (line && (!*holdUntil || *line < **holdUntil))
                *holdUntil = line;
        }
        if (item.package) {
            for (const OrderItemCourseEntity& course : item.package->courses)
                addIcons(course.items, now, icons, holdUntil);
        }
    }
}

std::vector<quint8> iconsOf(const OrderGroupEntity& card, const DateTime& now,
                            std::optional<DateTime>* holdUntil = nullptr) {
    std::vector<quint8> icons;
    for (const OrderEntity& ticket : card.orders)
        addIcons(ticket->orderItems, now, icons, holdUntil);
    return icons;
}

}  // namespace card_estimate_detail

CardEstimateCache::CardEstimateCache(EstimateCardHeight estimateCardHeight)
    : m_estimateCardHeight(std::move(estimateCardHeight)) {}

double CardEstimateCache::estimate(const OrderPaginationInputs& inputs, const OrderGroupEntity& card,
                                   EstimateHold* hold) {
    EstimateHold ignored;
    EstimateHold& held = hold ? *hold : ignored;
    held = EstimateHold{};
    if (!m_estimateCardHeight)
        return 0.0;
    const ShowCompletedState& shown = inputs.showCompletedState;
    const bool everyCardAlike =
        shown.globalShowCompleted ? shown.hiddenCardIds.isEmpty() : shown.shownCardIds.isEmpty();
    const TicketEstimateOptions options{
        .fineDining = inputs.fineDining,
        .onlineOrderTracking = inputs.onlineOrderTracking,
        .showCompleted =
            everyCardAlike ? shown.globalShowCompleted : shown.isShown(ShowCompletedCubit::orderGroupCardId(card)),
        .showServiceName = inputs.showServiceName,
        .width = inputs.columnWidth,
        .uiScale = inputs.uiScale,
        .textScale = inputs.textScale,
        .variant = ticketCardVariantOf(inputs.mode)};
    const quint64 key = cardCacheKey(card);
    QHash<quint64, CachedEstimate>& known = m_cards[inputs.mode];
    const auto found = known.find(key);
    // The key only finds a candidate, since two cards may share one; options and tickets decide.
    // The course aliases are not compared, so whoever changes them has to call forget() for the
    // mode.
    const bool same = found != known.end() && found->options == options && sameCard(found->card, card);
    // The same tickets run against the clock as they did.
    const bool timed = same ? found->timed : card_estimate_detail::cardRunsAgainstTime(card);
    held.timed = timed;
    if (timed && !m_clock) {
        held.kept = false;
        return m_estimateCardHeight(inputs.courseAliases, card, options);
    }
    // Read once, so that the icons, their window and the hold speak of one moment.
    const std::optional<DateTime> now = timed ? std::optional(m_clock->now()) : std::nullopt;
    // A window from 12:00 until 12:05 answers at 12:04 without reading a line; at 12:05, or with
    // the clock set back before 12:00, the icons are read again.
    if (same && (!timed || found->holdsIconsAt(*now))) {
        found->run = m_run;
        held.from = found->iconsFrom;
        held.until = found->iconsUntil;
        return found->height;
    }
    std::optional<DateTime> until;
    std::vector<quint8> icons = timed ? card_estimate_detail::iconsOf(card, *now, &until) : std::vector<quint8>{};
    held.from = now;
    held.until = until;
    if (same && found->icons == icons) {
        found->iconsFrom = now;
        found->iconsUntil = until;
        found->run = m_run;
        return found->height;
    }
    const double height = m_estimateCardHeight(inputs.courseAliases, card, options);
    // Kept only when the icons were the same before and after the estimate read the clock.
    if (!timed || card_estimate_detail::iconsOf(card, m_clock->now()) == icons) {
        known.insert(key, CachedEstimate{card, options, timed, std::move(icons), now, until, height, m_run});
    } else {
        // An icon turned during the estimate, so the height cannot be tied to either reading. It
        // serves this call only, and an older entry under the key goes too.
        known.remove(key);
        held.kept = false;
    }
    return height;
}

bool CardEstimateCache::holdsNone(SelectedCategoryType mode) const {
    const auto found = m_cards.find(mode);
    return found == m_cards.end() || found->second.isEmpty();
}

void CardEstimateCache::forget(SelectedCategoryType mode) {
    m_cards[mode].clear();
}

void CardEstimateCache::forgetReplaced(SelectedCategoryType mode, const OrderGroupEntity& card,
                                       const OrderGroupEntity& replacement) {
    QHash<quint64, CachedEstimate>& known = m_cards[mode];
    const quint64 key = cardCacheKey(card);
    const auto stale = known.find(key);
    // A group's card keeps its key when its tickets change (group 5 gives 21 before and after), so
    // the entry may already be the replacement's and is left alone. Otherwise sameCard spares an
    // entry that another card has since put under the key.
    if (key != cardCacheKey(replacement) && stale != known.end() && sameCard(stale->card, card))
        known.erase(stale);
}

void CardEstimateCache::dropUnused(SelectedCategoryType mode) {
    // An entry holds its card and so keeps the card's tickets alive; dropping it lets go of those
    // too.
    m_cards[mode].removeIf(
        [this](const QHash<quint64, CachedEstimate>::iterator& entry) { return entry->run != m_run; });
}

}  // namespace kds
