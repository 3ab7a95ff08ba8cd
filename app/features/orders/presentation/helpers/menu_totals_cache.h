#pragma once

// The menu totals of the pagination's pages, kept from one set of pages to the next: what each
// card adds (its counted lines, read again only when the card no longer holds the very same
// tickets or the category changed), and each mode's sums by name, carried from one layout to
// the next through the cards that changed. Whatever the path, the totals are those
// OrderPaginationState::allPagesMenuItemTotals reads from every page.
//
// Names are numbers here, so that adding up the totals of unchanged cards hashes no text.
//
// Not thread-safe; one per pagination, on its thread.

#include "core/enums/enums.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/bloc/order_pagination_state.h"
#include "shared/domain/entities/category_kds_entity.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kds {

class MenuTotalsCache {
public:
    // A card of a layout and the one that replaces it in the next.
    struct CardChange {
        const OrderGroupEntity* before;
        const OrderGroupEntity* after;
    };

    // The totals of the shown pages, which are those of their mode's layout numbered `layout`
    // (0: none). Worked out once per layout and category.
    [[nodiscard]] QList<MenuItemTotal> totals(const OrderPaginationState& shown, quint64 layout);

    // Carries the mode's sums from the layout `from` to `to`, which differs from it in the
    // changed cards; forgets them (for a reading of every page) when they were not of `from`,
    // the category is another or a name touched has another equal but for case.
    void carry(SelectedCategoryType mode, const std::optional<CategoryKdsEntity>& category, quint64 from, quint64 to,
               const std::vector<CardChange>& changes);

private:
    struct TotalledLine {
        int name = 0;
        qint64 quantity = 0;
        bool weighted = false;
    };
    // What a card adds to the totals, its lines in order.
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
        // The last totals' cards by cardCacheKey.
        QHash<quint64, CardTotals> cards;
        // Whether the mode's pages were added up before with this category.
        bool read = false;
        // The sums of the pages of the mode's layout `layout` (0: none) by name number, and the
        // names counted, in the totals' order. A layout reworked from that one carries them.
        quint64 layout = 0;
        std::vector<NameSum> sums;
        std::vector<int> shown;
    };
    // The totals last given, and of which layout and category.
    struct GivenTotals {
        quint64 layout = 0;
        std::optional<CategoryKdsEntity> category;
        QList<MenuItemTotal> totals;
    };

    [[nodiscard]] QList<MenuItemTotal> addUp(const OrderPaginationState& shown, quint64 layout);
    [[nodiscard]] QList<MenuItemTotal> totalsOf(const ModeTotals& known) const;
    [[nodiscard]] std::vector<TotalledLine> totalledLines(const OrderGroupEntity& card,
                                                          const std::optional<CategoryKdsEntity>& category);
    [[nodiscard]] int menuNameId(const QString& name);

    std::optional<GivenTotals> m_given;
    std::map<SelectedCategoryType, ModeTotals> m_modes;
    quint64 m_pass = 0;
    QHash<QString, int> m_nameIds;
    QList<QString> m_names;
    // Each name's lower-case form, and how many names share it: names equal but for case keep
    // the order of their first lines, which only a reading of every page gives.
    std::vector<int> m_lowerNameOf;
    QList<QString> m_lowerNames;
    std::vector<int> m_namesOfLower;
    QHash<QString, int> m_lowerNameIds;
};

}  // namespace kds
