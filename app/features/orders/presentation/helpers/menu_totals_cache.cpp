/*
 * Adds up how much of each menu the pages hold, redoing as little as possible from one layout to
 * the next. totals answers from its last result when layout and category match; otherwise addUp
 * reuses the mode's sums if they belong to that layout, or walks the cards and takes the stored
 * lines of those it knows. carry moves the sums to a new layout by taking out the replaced cards
 * and adding their successors, so that the next addUp for it goes straight to totalsOf. Name
 * numbers index m_names, m_lowerNameOf and the sums alike.
 */
#include "features/orders/presentation/helpers/menu_totals_cache.h"

#include "features/orders/presentation/helpers/card_cache_key.h"

#include <algorithm>

namespace kds {

namespace menu_totals_detail {

// Past this many menu names (a menu renamed again and again over a long day) the numbering
// starts afresh.
constexpr qsizetype kMaxMenuNames = 100000;

}  // namespace menu_totals_detail

QList<MenuItemTotal> MenuTotalsCache::totals(const OrderPaginationState& shown, quint64 layout) {
    if (layout == 0)
        return addUp(shown, layout);
    // The mode is not compared, so a layout number must belong to a single mode. Only one result
    // is kept; returning to another mode's layout passes through addUp, which can still answer
    // from that mode's own sums.
    if (!m_given || m_given->layout != layout || m_given->category != shown.selectedCategoryKds)
        m_given = GivenTotals{.layout = layout, .category = shown.selectedCategoryKds, .totals = addUp(shown, layout)};
    return m_given->totals;
}

QList<MenuItemTotal> MenuTotalsCache::addUp(const OrderPaginationState& shown, quint64 layout) {
    if (!shown.activeCategoryType)
        return shown.allPagesMenuItemTotals();
    // Stored cards and sums refer to names by number, so the modes must go together with the
    // numbering, or their lines would point at the wrong names. m_given holds names as text and
    // can stay.
    if (m_names.size() > menu_totals_detail::kMaxMenuNames) {
        m_modes.clear();
        m_nameIds.clear();
        m_names.clear();
        m_lowerNameOf.clear();
        m_lowerNames.clear();
        m_namesOfLower.clear();
        m_lowerNameIds.clear();
    }
    ModeTotals& known = m_modes[*shown.activeCategoryType];
    if (known.category != shown.selectedCategoryKds) {
        known = ModeTotals{};
        known.category = shown.selectedCategoryKds;
    }
    // Sums marked 0 are not reused: they come from pages without a layout number, from a mode read
    // only once, or from a carry that gave up.
    if (known.layout != 0 && known.layout == layout)
        return totalsOf(known);
    // A mode's first pages are the costliest run (every card estimated): they are added up from
    // scratch, and the cards are kept from the next reading on, a lighter run.
    if (!known.read) {
        known.read = true;
        return shown.allPagesMenuItemTotals();
    }
    if (known.cards.isEmpty()) {
        // The cards go in without a rehash (a reserve rehashes even a table that has room).
        qsizetype cardCount = 0;
        for (const OrderPage& page : shown.pages) {
            for (const OrderColumn& column : page)
                cardCount += column.size();
        }
        known.cards.reserve(cardCount);
    }
    const quint64 pass = ++m_pass;
    known.sums.assign(std::size_t(m_names.size()), NameSum{});
    // The names in the order of their first counted line.
    std::vector<int> named;
    for (const OrderPage& page : shown.pages) {
        for (const OrderColumn& column : page) {
            for (const OrderGroupEntity& card : column) {
                const quint64 key = cardCacheKey(card);
                auto found = known.cards.find(key);
                // The key only finds a candidate; sameCard decides whether its stored lines still
                // hold. On a mismatch the insert replaces the entry under that key.
                if (found == known.cards.end() || !sameCard(found->card, card)) {
                    found = known.cards.insert(
                        key, CardTotals{.card = card, .lines = totalledLines(card, known.category), .pass = pass});
                    // Reading a new card may number names not met before, so the sums must grow
                    // before they are indexed: with 5 names known and two new ones, ids 5 and 6
                    // need a size of 7.
                    known.sums.resize(std::size_t(m_names.size()));
                }
                found->pass = pass;
                for (const TotalledLine& line : found->lines) {
                    NameSum& sum = known.sums[std::size_t(line.name)];
                    if (sum.lines++ == 0)
                        named.push_back(line.name);
                    sum.quantity += line.quantity;
                    sum.weighted += line.weighted ? 1 : 0;
                }
            }
        }
    }
    known.cards.removeIf([pass](const QHash<quint64, CardTotals>::iterator& entry) { return entry->pass != pass; });
    // By lower-case name; names equal but for case in the order of their first lines.
    std::ranges::stable_sort(named, [this](int a, int b) {
        return m_lowerNames[m_lowerNameOf[std::size_t(a)]] < m_lowerNames[m_lowerNameOf[std::size_t(b)]];
    });
    known.shown = std::move(named);
    known.layout = layout;
    return totalsOf(known);
}

QList<MenuItemTotal> MenuTotalsCache::totalsOf(const ModeTotals& known) const {
    QList<MenuItemTotal> totals;
    totals.reserve(qsizetype(known.shown.size()));
    for (const int name : known.shown) {
        const NameSum& sum = known.sums[std::size_t(name)];
        totals.append(MenuItemTotal{.isWeighted = sum.weighted > 0, .name = m_names[name], .quantity = sum.quantity});
    }
    return totals;
}

std::vector<MenuTotalsCache::TotalledLine> MenuTotalsCache::totalledLines(
    const OrderGroupEntity& card, const std::optional<CategoryKdsEntity>& category) {
    std::vector<TotalledLine> lines;
    forEachTotalledLine(card, category, [&](const OrderItemEntity& item) {
        lines.push_back({menuNameId(item.menuName), item.quantity, item.menuWeightable});
    });
    return lines;
}

// The pointers in the changes are followed unchecked and must be valid during the call. Giving up
// sets the layout to 0 but keeps the stored cards, whose lines the next full walk can use if the
// category is still the same.
void MenuTotalsCache::carry(SelectedCategoryType mode, const std::optional<CategoryKdsEntity>& category, quint64 from,
                            quint64 to, const std::vector<CardChange>& changes) {
    const auto found = m_modes.find(mode);
    if (found == m_modes.end())
        return;
    ModeTotals& known = found->second;
    if (known.layout == 0 || known.layout != from || known.category != category) {
        known.layout = 0;
        return;
    }
    // Each name whose count of lines went from none to some or back, with its count before.
    std::vector<std::pair<int, qint32>> touched;
    const auto add = [&](const std::vector<TotalledLine>& lines, int sign) {
        known.sums.resize(std::size_t(m_names.size()));
        for (const TotalledLine& line : lines) {
            NameSum& sum = known.sums[std::size_t(line.name)];
            // The count is noted at the first touch only, so a name's start is compared with its
            // end: going from 1 to 0 with one card and back to 1 with another leaves the order
            // alone.
            if (std::ranges::find(touched, line.name, &std::pair<int, qint32>::first) == touched.end())
                touched.emplace_back(line.name, sum.lines);
            sum.lines += sign;
            sum.quantity += sign * line.quantity;
            sum.weighted += line.weighted ? sign : 0;
        }
    };
    for (const CardChange& change : changes) {
        const quint64 before = cardCacheKey(*change.before);
        const auto kept = known.cards.find(before);
        if (kept != known.cards.end() && sameCard(kept->card, *change.before)) {
            add(kept->lines, -1);
            known.cards.erase(kept);
        } else {
            add(totalledLines(*change.before, category), -1);
        }
        CardTotals read{.card = *change.after, .lines = totalledLines(*change.after, category), .pass = m_pass};
        add(read.lines, 1);
        known.cards.insert(cardCacheKey(*change.after), std::move(read));
    }
    for (const auto& [name, linesBefore] : touched) {
        const qint32 lines = known.sums[std::size_t(name)].lines;
        if ((linesBefore > 0) == (lines > 0))
            continue;
        // Which of two names equal but for case comes first is for a reading of every page.
        if (m_namesOfLower[std::size_t(m_lowerNameOf[std::size_t(name)])] > 1) {
            // The sums have already been altered here; the 0 makes the next addUp reset and
            // rebuild them.
            known.layout = 0;
            return;
        }
        const QString& lower = m_lowerNames[m_lowerNameOf[std::size_t(name)]];
        // The names shown are sorted by lower-case form and this one shares its form with no
        // other, so the lower bound is both where it must be inserted and where it stands if
        // present.
        const auto place = std::ranges::lower_bound(known.shown, lower, {}, [this](int shown) -> const QString& {
            return m_lowerNames[m_lowerNameOf[std::size_t(shown)]];
        });
        if (lines > 0)
            known.shown.insert(place, name);
        else if (place != known.shown.end() && *place == name)
            known.shown.erase(place);
    }
    known.layout = to;
}

// Numbers run from 0 without gaps, each the name's index in m_names and m_lowerNameOf. After "Tea"
// and then "tea" the ids are 0 and 1, both lead to lower-case number 0, and m_namesOfLower holds 2
// for it.
int MenuTotalsCache::menuNameId(const QString& name) {
    const auto found = m_nameIds.constFind(name);
    if (found != m_nameIds.constEnd())
        return *found;
    const int id = int(m_names.size());
    m_nameIds.insert(name, id);
    m_names.append(name);
    const QString lower = name.toLower();
    const auto lowerFound = m_lowerNameIds.constFind(lower);
    int lowerId = 0;
    if (lowerFound != m_lowerNameIds.constEnd()) {
        lowerId = *lowerFound;
    } else {
        lowerId = int(m_lowerNames.size());
        m_lowerNameIds.insert(lower, lowerId);
        m_lowerNames.append(lower);
        m_namesOfLower.push_back(0);
    }
    m_lowerNameOf.push_back(lowerId);
    ++m_namesOfLower[std::size_t(lowerId)];
    return id;
}

}  // namespace kds
