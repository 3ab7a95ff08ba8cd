/*
 * Decides which list each ticket of the order board goes to, which cards and lines stay visible,
 * and which lines a tap on a course selects. Tickets are narrowed to the chosen category first and
 * then placed in hold, recent or current, with the tickets of a bistro group placed as one.
 * Clearing and grouping both work on cards, built from a key that prefers the group over the
 * ticket. Throughout, a live line is finished when done and a voided one when its void has been
 * noticed, though some tests accept either status. Results depend only on the arguments, including
 * the current time where it matters.
 */
#include "features/orders/presentation/helpers/order_board_rules.h"

#include "core/extensions/order_extension.h"
#include "features/orders/presentation/bloc/order_selection_manager_state.h"
#include "features/orders/presentation/helpers/ordered_map.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace kds {

namespace {

// Goes by the menuPackage number alone and does not check that a package is present;
// forEachCourseLine copes with one that is missing.
bool isPackageItem(const OrderItemEntity& item) {
    return item.menuPackage == 2 || item.menuPackage == 3;
}

bool isLiveItem(const OrderItemEntity& item) {
    return !item.isVoid && !item.isOrderVoided;
}

// Accepts either end status whether or not the line is voided. isOutstandingItem is stricter: a
// voided line with status done is resolved here but still outstanding there.
bool isResolvedItem(const OrderItemEntity& item) {
    return item.status == OrderItemStatus::done || item.status == OrderItemStatus::voidNoticed;
}

// The status that settles a line depends on its kind: a live line is open until done, a voided one
// until its void is noticed. A line voided while cooking therefore stays outstanding.
bool isOutstandingItem(const OrderItemEntity& item) {
    return isLiveItem(item) ? item.status != OrderItemStatus::done : item.status != OrderItemStatus::voidNoticed;
}

// Visits the lines directly under the courses and goes no deeper. Without a package it visits
// nothing.
template <typename Visit>
void forEachCourseLine(const OrderItemEntity& packageItem, Visit visit) {
    if (!packageItem.package) {
        return;
    }
    for (const OrderItemCourseEntity& course : packageItem.package->courses) {
        for (const OrderItemEntity& line : course.items) {
            visit(line);
        }
    }
}

// The lines the board judges a ticket by: on a fine-dining ticket a set menu counts by
// its course lines instead of itself.
void appendBoardItems(bool fineDining, const OrderEntity& ticket, QList<OrderItemEntity>& into) {
    const bool expand = ticket.isFineDining(fineDining);
    for (const OrderItemEntity& item : ticket->orderItems) {
        // A set menu without course lines adds nothing here, so a ticket can end up with an empty
        // list even though it has items.
        if (expand && isPackageItem(item)) {
            forEachCourseLine(item, [&](const OrderItemEntity& line) { into.append(line); });
        } else {
            into.append(item);
        }
    }
}

// Voided lines are ignored: hold, hold and a voided line count as all held, while hold and cook do
// not.
bool allItemsHeld(const QList<OrderItemEntity>& boardItems) {
    bool anyLive = false;
    for (const OrderItemEntity& item : boardItems) {
        if (!isLiveItem(item)) {
            continue;
        }
        anyLive = true;
        if (item.status != OrderItemStatus::hold) {
            return false;
        }
    }
    // Without a live line the answer is no, so an empty or fully voided list is not taken for a
    // held one.
    return anyLive;
}

bool allItemsResolved(const QList<OrderItemEntity>& boardItems) {
    // all_of is true for an empty list, so without the first check a ticket with no board lines
    // would land in recent.
    return !boardItems.isEmpty() && std::all_of(boardItems.begin(), boardItems.end(), isResolvedItem);
}

// The station view's ladder; `held` and `voidNoticed` come from the ticket's status or,
// for a group, its group's status.
BoardList placeByItems(bool held, bool voidNoticed, const QList<OrderItemEntity>& boardItems) {
    // Hold is tested before recent and wins when both apply: a ticket with status voidNoticed
    // whose live lines are all on hold goes to the hold list.
    if (held || allItemsHeld(boardItems)) {
        return BoardList::hold;
    }
    if (voidNoticed || allItemsResolved(boardItems)) {
        return BoardList::recent;
    }
    return BoardList::current;
}

// None both for a ticket without a group and for a group without id, so the latter is handled as a
// lone ticket.
std::optional<qint64> bistroGroupIdOf(const OrderEntity& ticket) {
    return ticket->bistroGroup ? ticket->bistroGroup->id : std::nullopt;
}

// A ticket passes when its own test holds, or, on a fine-dining ticket, a set menu's
// course line does in its place.
template <typename Test>
bool anyBoardItem(bool fineDining, const OrderEntity& ticket, Test test) {
    const bool expand = ticket.isFineDining(fineDining);
    for (const OrderItemEntity& item : ticket->orderItems) {
        if (expand && isPackageItem(item)) {
            bool found = false;
            // The visit cannot be stopped early, so the flag skips the test once a line has
            // passed. The set menu's own status is not tested on this path.
            forEachCourseLine(item, [&](const OrderItemEntity& line) { found = found || test(line); });
            if (found) {
                return true;
            }
        } else if (test(item)) {
            return true;
        }
    }
    return false;
}

// The card a ticket is drawn on: "g:" and its bistro group's id, or "o:" and its own id.
// Group and ticket ids are counted apart on the server, so the prefixes keep a lone ticket
// out of a group whose id happens to equal its own. A lone ticket without id gets a key no
// other ticket shares.
// A card by its bistro group, else its ticket, else (no id) its place: kept apart by the kind.
using CardKey = std::pair<int, qint64>;

CardKey cardKey(const OrderEntity& ticket, qsizetype position) {
    // The group is asked first, so tickets of one group share a key whatever their own ids are.
    // Group 12 gives {0, 12} and lone ticket 12 gives {1, 12}.
    if (const auto group = bistroGroupIdOf(ticket)) {
        return {0, *group};
    }
    if (ticket->id) {
        return {1, *ticket->id};
    }
    // The position is unique only within one list, so such keys must not be compared between two
    // lists.
    return {2, qint64(position)};
}

// The tickets of each card, cards in order of first appearance.
OrderedMap<CardKey, QList<OrderEntity>> ticketsByCard(const QList<OrderEntity>& tickets) {
    OrderedMap<CardKey, QList<OrderEntity>> cards;
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        const CardKey key = cardKey(tickets[i], i);
        // Tickets A (group 5), B (no group) and C (group 5) give the cards A with C, then B: C
        // joins the earlier card instead of opening a new one.
        if (QList<OrderEntity>* members = cards.find(key)) {
            members->append(tickets[i]);
        } else {
            cards.insertOrAssign(key, {tickets[i]});
        }
    }
    return cards;
}

bool allPairsMixable(const QList<OrderItemPair>& pairs, const std::optional<SelectedCategoryType>& tab) {
    // An empty list passes, which courseTapConstituents relies on when a selection holds no lines.
    return std::all_of(pairs.begin(), pairs.end(), [&](const OrderItemPair& pair) {
        return OrderHelper::canJoinMixedSelection(tab, pair.item, pair.order);
    });
}

}  // namespace

bool OrderHelper::isAllCategories(const std::optional<CategoryKdsEntity>& selected) {
    // The name must match exactly, in capitals.
    return !selected || selected->name == QLatin1String("ALL");
}

// A sub-category is widened to its whole family: with parent P holding A and B, selecting P, A or
// B gives P, A and B alike.
QList<QString> OrderHelper::getCategoryKdsComparisonIds(const QList<CategoryKdsEntity>& categories,
                                                        const CategoryKdsEntity& selected) {
    const CategoryKdsEntity* root = &selected;
    if (selected.isSubCategory) {
        // Only the top-level entries are searched for the parent, and a selection without parentId
        // matches none of them.
        const auto parent = std::find_if(categories.begin(), categories.end(), [&](const CategoryKdsEntity& entry) {
            return selected.parentId && entry.id == *selected.parentId;
        });
        if (parent == categories.end()) {
            // With no parent to widen to, the sub-category is compared by its own id alone.
            return {selected.id};
        }
        root = &*parent;
    }
    QList<QString> ids{root->id};
    for (const CategoryKdsEntity& child : root->subCategories) {
        ids.append(child.id);
    }
    return ids;
}

QList<OrderItemEntity> OrderHelper::getFilteredItemsByCategoryKds(const QList<CategoryKdsEntity>& categories,
                                                                  const std::optional<CategoryKdsEntity>& selected,
                                                                  const QList<OrderItemEntity>& items) {
    // Also covers the case of no selection, which makes it valid to dereference it below.
    if (isAllCategories(selected)) {
        return items;
    }
    const QList<QString> ids = getCategoryKdsComparisonIds(categories, *selected);
    QList<OrderItemEntity> kept;
    for (const OrderItemEntity& item : items) {
        const QList<QString> itemIds = item.categoryKdsIds();
        // One shared id is enough. An item without category ids drops out as soon as a real
        // category is chosen.
        if (std::any_of(itemIds.begin(), itemIds.end(), [&](const QString& id) { return ids.contains(id); })) {
            kept.append(item);
        }
    }
    return kept;
}

BucketedOrders OrderHelper::bucketByCategoryKds(const QList<CategoryKdsEntity>& categories,
                                                const std::optional<CategoryKdsEntity>& selected, bool fineDining,
                                                const QList<OrderEntity>& tickets) {
    BucketedOrders lists;
    QSet<qint64> seen;
    OrderedMap<qint64, QList<OrderEntity>> groups;
    QList<OrderItemEntity> boardItems;
    for (const OrderEntity& ticket : tickets) {
        if (ticket->id) {
            // The first ticket with an id wins and later ones are skipped, even if the first had
            // no line in the category. Tickets without id are all kept.
            if (seen.contains(*ticket->id)) {
                continue;
            }
            seen.insert(*ticket->id);
        }
        QList<OrderItemEntity> items = getFilteredItemsByCategoryKds(categories, selected, ticket->orderItems);
        if (items.isEmpty()) {
            continue;
        }
        OrderEntity narrowed = ticket;
        // From here on the ticket holds only the category's lines, and placement is judged on
        // those: if they are all done, the ticket can go to recent while other stations still cook
        // the rest.
        narrowed.edit().orderItems = std::move(items);
        // Group members are set aside, since their list can be chosen only once all of them are
        // known.
        if (const auto groupId = bistroGroupIdOf(narrowed)) {
            if (QList<OrderEntity>* members = groups.find(*groupId)) {
                members->append(std::move(narrowed));
            } else {
                groups.insertOrAssign(*groupId, {std::move(narrowed)});
            }
            continue;
        }
        // The list is reused between tickets and must be emptied, or lines of the previous ticket
        // would count too.
        boardItems.clear();
        appendBoardItems(fineDining, narrowed, boardItems);
        const BoardList bucket = placeByItems(narrowed->status == OrderStatus::hold,
                                              narrowed->status == OrderStatus::voidNoticed, boardItems);
        listIn(lists, bucket).append(std::move(narrowed));
    }
    // Groups are added after the loop, so in each list they follow all the lone tickets.
    for (auto& [groupId, members] : groups) {
        (void)groupId;
        boardItems.clear();
        // The lines of all members are judged together, so one open line keeps the entire group in
        // current unless the group's status decides otherwise.
        for (const OrderEntity& member : members) {
            appendBoardItems(fineDining, member, boardItems);
        }
        // The group is present, because only tickets with a group id were put in this map. The
        // first member's copy stands for all.
        const std::optional<OrderBistroGroupStatus> status = members.first()->bistroGroup->status;
        const BoardList bucket = placeByItems(status == OrderBistroGroupStatus::hold,
                                              status == OrderBistroGroupStatus::voidNoticed, boardItems);
        listIn(lists, bucket).append(members);
    }
    return lists;
}

// Asks only whether there is a line to show, whatever its status. A fine-dining ticket whose sole
// item is a set menu without course lines is left out.
bool OrderHelper::shouldIncludeInCurrentOrders(bool fineDining, const OrderEntity& ticket) {
    const bool expand = ticket.isFineDining(fineDining);
    for (const OrderItemEntity& item : ticket->orderItems) {
        if (!expand || !isPackageItem(item)) {
            return true;
        }
        bool hasLine = false;
        forEachCourseLine(item, [&](const OrderItemEntity&) { hasLine = true; });
        if (hasLine) {
            return true;
        }
    }
    return false;
}

// One held line is enough here, unlike allItemsHeld, which needs every live line on hold.
bool OrderHelper::shouldIncludeInHoldOrders(bool fineDining, const OrderEntity& ticket) {
    return anyBoardItem(fineDining, ticket,
                        [](const OrderItemEntity& item) { return item.status == OrderItemStatus::hold; });
}

bool OrderHelper::shouldIncludeInRecentOrders(bool fineDining, const OrderEntity& ticket, const DateTime& now) {
    // The window comes first: an older ticket stays out even when it is done.
    if (!isWithinRecentOrdersWindow(ticket, now)) {
        return false;
    }
    if (ticket->status == OrderStatus::done || ticket->status == OrderStatus::voidNoticed) {
        return true;
    }
    return anyBoardItem(fineDining, ticket, [](const OrderItemEntity& item) {
        return item.isVoid ? item.status == OrderItemStatus::voidNoticed : item.status == OrderItemStatus::done;
    });
}

// A ticket without a preparing time is never inside, and one exactly as old as the window is
// already out.
bool OrderHelper::isWithinRecentOrdersWindow(const OrderEntity& ticket, const DateTime& now) {
    // Instants are compared as they are: the branch's zone would not move them.
    return ticket->preparing && *ticket->preparing > now.addSecs(-kRecentOrdersWindowSeconds);
}

QList<OrderEntity> OrderHelper::withinRecentOrdersWindow(const QList<OrderEntity>& tickets, const DateTime& now) {
    QList<OrderEntity> kept;
    kept.reserve(tickets.size());
    // The limit is worked out once for the list. The comparison below must stay the same as in
    // isWithinRecentOrdersWindow, or the two would disagree at the edge.
    const DateTime from = now.addSecs(-kRecentOrdersWindowSeconds);
    for (const OrderEntity& ticket : tickets) {
        if (ticket->preparing && *ticket->preparing > from) {
            kept.append(ticket);
        }
    }
    return kept;
}

QList<OrderEntity> OrderHelper::removeClearedTickets(const QList<OrderEntity>& tickets, bool showCompleted) {
    if (showCompleted) {
        return tickets;
    }
    // A card is kept or removed whole, so one open line keeps every ticket of its bistro group.
    // The result follows card order, which brings tickets of a group together; with showCompleted
    // the list keeps its given order.
    const auto cards = ticketsByCard(tickets);
    QList<OrderEntity> kept;
    for (const auto& [key, members] : cards) {
        (void)key;
        bool anyItem = false;
        bool anyOutstanding = false;
        for (const OrderEntity& member : members) {
            for (const OrderItemEntity& item : member->orderItems) {
                anyItem = true;
                // A set menu is judged by its own status here, not by its course lines.
                anyOutstanding = anyOutstanding || isOutstandingItem(item);
            }
        }
        // A card without any items has nothing finished and stays.
        if (!anyItem || anyOutstanding) {
            kept.append(members);
        }
    }
    return kept;
}

QSet<qint64> OrderHelper::doneCourseNumbers(const QList<OrderItemEntity>& items) {
    // What is known about one course so far. allLiveDone starts true and can only fall, so it
    // means something only together with anyLive.
    struct CourseTally {
        bool anyLive = false;
        bool allLiveDone = true;
        bool unnoticedVoid = false;
    };
    OrderedMap<qint64, CourseTally> courses;
    for (const OrderItemEntity& item : items) {
        CourseTally* tally = courses.find(item.course);
        if (!tally) {
            courses.insertOrAssign(item.course, CourseTally{});
            tally = courses.find(item.course);
        }
        if (isLiveItem(item)) {
            tally->anyLive = true;
            tally->allLiveDone = tally->allLiveDone && item.status == OrderItemStatus::done;
        } else if (item.status != OrderItemStatus::voidNoticed) {
            // A void nobody has noticed keeps its course open: one done line and one such void are
            // not finished, but become so once the void is noticed.
            tally->unnoticedVoid = true;
        }
    }
    QSet<qint64> done;
    for (const auto& [course, tally] : courses) {
        // A course with only voided lines has no live line and never counts as done.
        if (tally.anyLive && tally.allLiveDone && !tally.unnoticedVoid) {
            done.insert(course);
        }
    }
    return done;
}

// Hides done lines by course, not one by one: with course 1 all done and course 2 half done, the
// lines of course 1 disappear and the done ones of course 2 stay.
QList<OrderItemEntity> OrderHelper::visibleItems(const QList<OrderItemEntity>& items, bool showCompleted) {
    if (showCompleted) {
        return items;
    }
    const QSet<qint64> finished = doneCourseNumbers(items);
    if (finished.isEmpty()) {
        return items;
    }
    QList<OrderItemEntity> kept;
    for (const OrderItemEntity& item : items) {
        // Voided lines are kept even in a finished course.
        const bool hidden = isLiveItem(item) && item.status == OrderItemStatus::done && finished.contains(item.course);
        if (!hidden) {
            kept.append(item);
        }
    }
    return kept;
}

QList<OrderGroupEntity> OrderHelper::getGroupedOrders(const QList<OrderEntity>& tickets) {
    auto cards = ticketsByCard(tickets);
    QList<OrderGroupEntity> groups;
    groups.reserve(cards.size());
    for (auto& [key, members] : cards) {
        (void)key;
        OrderGroupEntity group;
        // Read before the move below, which empties the member list. A group without id still
        // passes on its code, on a card of its own.
        if (const auto& bistroGroup = members.first()->bistroGroup) {
            group.bistroGroupId = bistroGroup->id;
            group.code = bistroGroup->code;
        }
        group.orders = std::move(members);
        groups.append(std::move(group));
    }
    return groups;
}

QList<qsizetype> OrderHelper::lastTicketOfEachCard(const QList<OrderEntity>& tickets) {
    QHash<CardKey, qsizetype> last;
    last.reserve(tickets.size());
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        // A later ticket overwrites the earlier index: tickets on cards A, B, A leave 2 for A and
        // 1 for B.
        last.insert(cardKey(tickets[i], i), i);
    }
    // The indexes come in hash order, not in list or card order, so callers must not rely on their
    // sequence.
    return last.values();
}

int OrderHelper::getCrossAxisCount(double logicalWidth) {
    // A width of exactly kFiveColumnWidth already gets five columns.
    return logicalWidth >= kFiveColumnWidth ? 5 : 3;
}

// The status nearer the front of the table wins, so a merged row shows its least advanced part:
// cook with done gives cook, and hold with ready gives ready.
OrderItemStatus OrderHelper::mergeItemStatus(OrderItemStatus a, OrderItemStatus b) {
    static constexpr std::array kRank{
        OrderItemStatus::preparing, OrderItemStatus::cook,    OrderItemStatus::notdone, OrderItemStatus::ready,
        OrderItemStatus::hold,      OrderItemStatus::loading, OrderItemStatus::done,    OrderItemStatus::voidNoticed,
    };
    const auto rankOf = [](OrderItemStatus status) {
        // A status missing from the table gets position 8, one past the last, and loses to every
        // listed one.
        return std::find(kRank.begin(), kRank.end(), status) - kRank.begin();
    };
    return rankOf(b) < rankOf(a) ? b : a;
}

bool OrderHelper::canJoinMixedSelection(const std::optional<SelectedCategoryType>& tab, const OrderItemEntity& item,
                                        const OrderEntity& ticket) {
    if (!isLiveItem(item)) {
        return false;
    }
    if (ticket->status == OrderStatus::voided || ticket->status == OrderStatus::voidNoticed) {
        return false;
    }
    if (item.status == OrderItemStatus::voidNoticed || item.status == OrderItemStatus::done
        || item.status == OrderItemStatus::hold) {
        return false;
    }
    // On the recent tab only ready lines may mix. On other tabs, or with no tab, whatever passed
    // the checks above may.
    return tab != SelectedCategoryType::recentOrders || item.status == OrderItemStatus::ready;
}

bool OrderHelper::isRowVoided(const OrderItemEntity& representative, const QList<OrderItemPair>& constituents) {
    if (!isLiveItem(representative) || representative.status == OrderItemStatus::voidNoticed) {
        return true;
    }
    // One voided or void-noticed ticket among the merged lines is enough to make the whole row
    // voided.
    return std::any_of(constituents.begin(), constituents.end(), [](const OrderItemPair& pair) {
        return OrderExtension::isTicketVoided(pair.order) || pair.order->status == OrderStatus::voidNoticed;
    });
}

QList<OrderItemPair> OrderHelper::courseSelectable(const QList<MergedRow>& rows,
                                                   const std::optional<SelectedCategoryType>& tab) {
    // Points into the caller's rows, which must outlive this call only; the result holds copies.
    QList<const MergedRow*> open;
    for (const MergedRow& row : rows) {
        if (!isRowVoided(row.representative, row.constituents)) {
            open.append(&row);
        }
    }
    if (open.isEmpty()) {
        return {};
    }
    QList<OrderItemPair> mixable;
    for (const MergedRow* row : open) {
        // A row joins with all its lines or not at all, as it is shown as one.
        if (allPairsMixable(row->constituents, tab)) {
            mixable.append(row->constituents);
        }
    }
    if (!mixable.isEmpty()) {
        return mixable;
    }
    // With nothing mixable, the least advanced status among the open rows is chosen and only rows
    // with it are selected. Rows done, done and hold give hold, so just the third row is taken.
    OrderItemStatus merged = open.first()->representative.status;
    for (const MergedRow* row : open) {
        merged = mergeItemStatus(merged, row->representative.status);
    }
    QList<OrderItemPair> sameStatus;
    for (const MergedRow* row : open) {
        if (row->representative.status == merged) {
            sameStatus.append(row->constituents);
        }
    }
    return sameStatus;
}

QList<OrderItemPair> OrderHelper::courseTapConstituents(const OrderSelectionManagerState& selection,
                                                        const QList<MergedRow>& rows,
                                                        const std::optional<SelectedCategoryType>& tab) {
    // With no multi-selection under way, the tap starts one and takes what the course offers. This
    // also guarantees that multiSelectStatus is present below.
    if (selection.orderSelectionType != OrderSelectionType::multiItem || !selection.multiSelectStatus) {
        return courseSelectable(rows, tab);
    }
    // An ongoing selection is extended by the rules of the tab it belongs to, not by the tab
    // passed in.
    const std::optional<SelectedCategoryType>& selectionTab = selection.multiSelectCategoryType;
    const bool allMixed = allPairsMixable(selection.selectedOrderItems.value_or(QList<OrderItemPair>{}), selectionTab);
    QList<OrderItemPair> joining;
    for (const MergedRow& row : rows) {
        if (isRowVoided(row.representative, row.constituents)) {
            continue;
        }
        // A row joins if it has the selection's status, or if both it and everything selected can
        // be mixed. With cook lines selected on the current tab, a ready row may join but a done
        // row may not.
        if (row.representative.status == *selection.multiSelectStatus
            || (allMixed && allPairsMixable(row.constituents, selectionTab))) {
            joining.append(row.constituents);
        }
    }
    return joining;
}

bool OrderHelper::isCourseFullySelected(const OrderSelectionManagerState& selection,
                                        const QList<OrderItemPair>& pairs) {
    // An empty course is never fully selected; all_of below would otherwise say it was.
    if (selection.orderSelectionType != OrderSelectionType::multiItem || pairs.isEmpty()) {
        return false;
    }
    QSet<qint64> selectedIds;
    // Lines without id cannot be looked up one by one, so they share this single flag: they count
    // as selected when the selection holds a line without id.
    bool selectedWithoutId = false;
    for (const OrderItemPair& pair : selection.selectedOrderItems.value_or(QList<OrderItemPair>{})) {
        if (pair.item.id) {
            selectedIds.insert(*pair.item.id);
        } else {
            selectedWithoutId = true;
        }
    }
    return std::all_of(pairs.begin(), pairs.end(), [&](const OrderItemPair& pair) {
        return pair.item.id ? selectedIds.contains(*pair.item.id) : selectedWithoutId;
    });
}

}  // namespace kds
