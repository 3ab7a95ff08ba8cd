#include "features/orders/presentation/helpers/board_lists.h"

#include "features/orders/presentation/bloc/order_state.h"
#include "features/orders/presentation/helpers/ordered_map.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kds {

namespace {

// The board's list work runs over references to the tickets it was given, and copies a
// ticket only into a list that comes out different from the one it came from: a push into
// a board of thousands of history tickets then copies only the list it changes.
struct TicketRef {
    const OrderEntity* ticket = nullptr;
    // The bistro group a pushed ticket of the same group brought, in place of the ticket's.
    const OrderBistroGroupEntity* group = nullptr;

    [[nodiscard]] const OrderBistroGroupEntity* bistroGroup() const {
        return group ? group : (ticket->fields().bistroGroup ? &*ticket->fields().bistroGroup : nullptr);
    }
};

using Refs = std::vector<TicketRef>;

struct BucketedRefs {
    Refs current;
    Refs hold;
    Refs recent;
};

bool isResolvedLine(const OrderItemEntity& item) {
    return item.status == OrderItemStatus::done || item.status == OrderItemStatus::voidNoticed;
}

bool isSetMenu(const OrderItemEntity& item) {
    return item.menuPackage == 2 || item.menuPackage == 3;
}

qsizetype firedCount(const QList<OrderItemEntity>& items) {
    qsizetype count = 0;
    for (const OrderItemEntity& item : items) {
        if (!isSetMenu(item)) {
            ++count;
        } else if (item.package) {
            for (const OrderItemCourseEntity& course : item.package->courses) {
                count += course.items.size();
            }
        }
    }
    return count;
}

// Tickets not yet preparing first, then by preparing time.
bool preparesBefore(const OrderEntity& a, const OrderEntity& b) {
    if (!a->preparing || !b->preparing) {
        return !a->preparing && b->preparing.has_value();
    }
    return *a->preparing < *b->preparing;
}

void sortRefs(Refs& refs) {
    const auto before = [](const TicketRef& a, const TicketRef& b) { return preparesBefore(*a.ticket, *b.ticket); };
    if (!std::is_sorted(refs.begin(), refs.end(), before)) {
        std::stable_sort(refs.begin(), refs.end(), before);
    }
}

// Every ticket with an id by id: a later copy of an id takes the place of the first, and a
// new id is appended; tickets without id are left out. A bistro group arriving with one of
// the `incoming` tickets is then given to every ticket of that group.
Refs mergeRefs(std::initializer_list<const QList<OrderEntity>*> existing, const QList<OrderEntity>& incoming) {
    qsizetype total = incoming.size();
    for (const QList<OrderEntity>* list : existing) {
        total += list->size();
    }
    Refs merged;
    merged.reserve(static_cast<std::size_t>(total));
    QHash<qint64, std::size_t> position;
    position.reserve(total);
    const auto add = [&](const OrderEntity& ticket) {
        if (!ticket->id) {
            return;
        }
        const auto found = position.constFind(*ticket->id);
        if (found != position.cend()) {
            merged[*found].ticket = &ticket;
        } else {
            position.insert(*ticket->id, merged.size());
            merged.push_back({&ticket, nullptr});
        }
    };
    for (const QList<OrderEntity>* list : existing) {
        for (const OrderEntity& ticket : *list) {
            add(ticket);
        }
    }
    QHash<qint64, const OrderBistroGroupEntity*> groups;
    for (const OrderEntity& ticket : incoming) {
        add(ticket);
        if (ticket->bistroGroup && ticket->bistroGroup->id) {
            groups.insert(*ticket->bistroGroup->id, &*ticket->bistroGroup);
        }
    }
    if (!groups.isEmpty()) {
        for (TicketRef& ref : merged) {
            if (ref.ticket->fields().bistroGroup && ref.ticket->fields().bistroGroup->id) {
                ref.group = groups.value(*ref.ticket->fields().bistroGroup->id, nullptr);
            }
        }
    }
    return merged;
}

bool hasGroupId(const OrderBistroGroupEntity* group) {
    return group && group->id;
}

// Where a ticket outside any bistro group goes by its own status.
BoardList loneBucket(const OrderEntity& ticket) {
    if (ticket->status == OrderStatus::hold) {
        return BoardList::hold;
    }
    if (ticket->status == OrderStatus::voidNoticed
        || (ticket->status == OrderStatus::done && !ticket.hasUnnoticedVoidItem())) {
        return BoardList::recent;
    }
    return BoardList::current;
}

// Where a bistro group goes as a unit: by its first member's group status, else recent once
// every line of every member is resolved and no void is left unnoticed.
BoardList groupBucket(const Refs& members) {
    const std::optional<OrderBistroGroupStatus> status = members.front().bistroGroup()->status;
    if (status == OrderBistroGroupStatus::hold) {
        return BoardList::hold;
    }
    if (status == OrderBistroGroupStatus::voidNoticed) {
        return BoardList::recent;
    }
    bool allResolved = true;
    bool unnoticedVoid = false;
    for (const TicketRef& member : members) {
        const QList<OrderItemEntity>& items = member.ticket->fields().orderItems;
        allResolved = allResolved && std::all_of(items.begin(), items.end(), isResolvedLine);
        unnoticedVoid = unnoticedVoid || member.ticket->hasUnnoticedVoidItem();
    }
    return (status == OrderBistroGroupStatus::done || allResolved) && !unnoticedVoid ? BoardList::recent
                                                                                     : BoardList::current;
}

BucketedRefs bucketRefs(const Refs& tickets) {
    BucketedRefs lists;
    OrderedMap<qint64, Refs> groups;
    for (const TicketRef& ref : tickets) {
        const OrderBistroGroupEntity* group = ref.bistroGroup();
        if (hasGroupId(group)) {
            if (Refs* members = groups.find(*group->id)) {
                members->push_back(ref);
            } else {
                groups.insertOrAssign(*group->id, Refs{ref});
            }
            continue;
        }
        listIn(lists, loneBucket(*ref.ticket)).push_back(ref);
    }
    for (const auto& [groupId, members] : groups) {
        (void)groupId;
        Refs& target = listIn(lists, groupBucket(members));
        target.insert(target.end(), members.begin(), members.end());
    }
    return lists;
}

// Neither sorts before the other: a tie, to the sort.
bool samePreparing(const OrderEntity& a, const OrderEntity& b) {
    return !preparesBefore(a, b) && !preparesBefore(b, a);
}

bool groupIdOf(const OrderEntity& ticket) {
    return ticket->bistroGroup && ticket->bistroGroup->id;
}

// Whether one list the whole push path made comes out of it again as it stands when nothing
// is pushed. Its lone tickets do by construction: they are bucketed by their own fields, kept
// in order, already sorted, and ahead of the grouped tickets of the same preparing time. Its
// bistro groups are bucketed again as units, in order of first appearance, after the lone
// tickets, and the stable sort keeps that order among tickets of equal preparing time: each
// group must land on this list again, and the grouped tickets of each time must come in the
// groups' new order.
bool groupsStayPut(const QList<OrderEntity>& tickets, BoardList list) {
    OrderedMap<qint64, std::vector<qsizetype>> groups;
    std::vector<qsizetype> run(static_cast<std::size_t>(tickets.size()));
    qsizetype runs = 0;
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        if (i > 0 && !samePreparing(tickets[i - 1], tickets[i])) {
            ++runs;
        }
        run[static_cast<std::size_t>(i)] = runs;
        if (!groupIdOf(tickets[i])) {
            continue;
        }
        const qint64 groupId = *tickets[i]->bistroGroup->id;
        if (std::vector<qsizetype>* members = groups.find(groupId)) {
            members->push_back(i);
        } else {
            groups.insertOrAssign(groupId, {i});
        }
    }
    std::vector<qsizetype> lastInRun(static_cast<std::size_t>(runs + 1), -1);
    for (const auto& [groupId, places] : groups) {
        (void)groupId;
        Refs members;
        members.reserve(places.size());
        for (const qsizetype place : places) {
            members.push_back({&tickets[place], nullptr});
            qsizetype& last = lastInRun[static_cast<std::size_t>(run[static_cast<std::size_t>(place)])];
            if (place < last) {
                return false;
            }
            last = place;
        }
        if (groupBucket(members) != list) {
            return false;
        }
    }
    return true;
}

// A push onto a board the whole push path made, whose every pushed ticket, outside any bistro
// group, replaces its board copy, outside any bistro group too, on the list it belongs to and
// with the same preparing time, but for at most one that moves from its copy's list to the
// one it now belongs to (a ticket finished, held or brought back), at any preparing time the
// history keeps: the board with those tickets replaced and that one moved. When the board is
// settled, that is what the whole merge, bucketing, window and sort would make of it. None
// otherwise.
std::optional<BucketedOrders> replacedInPlace(const BucketedOrders& board, const QList<OrderEntity>& incoming,
                                              const DateTime& windowFrom) {
    // The recent list is sorted, so its first ticket is the one to leave the window first.
    if (!board.recent.isEmpty()
        && (!board.recent.first()->preparing || !(*board.recent.first()->preparing > windowFrom))) {
        return std::nullopt;
    }
    // Each ticket is looked for on the board: more than a handful are merged as a whole.
    constexpr qsizetype kMostInPlace = 16;
    if (incoming.size() > kMostInPlace) {
        return std::nullopt;
    }
    // The last copy of an id wins; a ticket without id is left out of the merge, but its
    // bistro group would still reach the group's tickets.
    std::vector<const OrderEntity*> pushed;
    pushed.reserve(static_cast<std::size_t>(incoming.size()));
    for (const OrderEntity& ticket : incoming) {
        if (groupIdOf(ticket)) {
            return std::nullopt;
        }
        if (!ticket->id) {
            continue;
        }
        const auto earlier =
            std::ranges::find_if(pushed, [&](const OrderEntity* other) { return other->fields().id == ticket->id; });
        if (earlier != pushed.end()) {
            *earlier = &ticket;
        } else {
            pushed.push_back(&ticket);
        }
    }
    BucketedOrders lists = board;
    bool moved = false;
    for (const OrderEntity* ticket : pushed) {
        const BoardList target = loneBucket(*ticket);
        // Its board copy, on whichever list: the short current list, where most copies are,
        // is looked through first.
        BoardList from = BoardList::current;
        qsizetype place = -1;
        for (const BoardList list : {BoardList::current, BoardList::hold, BoardList::recent}) {
            const QList<OrderEntity>& shown = listIn(lists, list);
            const auto found = std::find_if(shown.cbegin(), shown.cend(),
                                            [&](const OrderEntity& copy) { return copy.fields().id == (*ticket)->id; });
            if (found != shown.cend()) {
                from = list;
                place = found - shown.cbegin();
                break;
            }
        }
        if (place < 0 || groupIdOf(listIn(lists, from).at(place))) {
            return std::nullopt;
        }
        if (from == target) {
            if (!samePreparing(listIn(lists, from).at(place), *ticket)) {
                return std::nullopt;
            }
            listIn(lists, from)[place] = *ticket;
            continue;
        }
        // A ticket that moves to another list, such as one finished, goes where the whole path
        // would put it; two that move could be ordered against each other, so the second takes
        // the whole way. So does one the history would drop at once.
        if (moved || (target == BoardList::recent && !((*ticket)->preparing && *(*ticket)->preparing > windowFrom))) {
            return std::nullopt;
        }
        moved = true;
        listIn(lists, from).removeAt(place);
        QList<OrderEntity>& into = listIn(lists, target);
        // The whole path merges the lists in the order current, hold, recent, puts each list's
        // lone tickets before its grouped ones, and sorts them stably by preparing time: among
        // the tickets of its time, it goes before all when it came from an earlier list, and
        // after the lone ones when from a later.
        const auto before = [](const OrderEntity& a, const OrderEntity& b) { return preparesBefore(a, b); };
        auto at = std::lower_bound(into.cbegin(), into.cend(), *ticket, before);
        if (from > target) {
            while (at != into.cend() && samePreparing(*at, *ticket) && !groupIdOf(*at)) {
                ++at;
            }
        }
        into.insert(at - into.cbegin(), *ticket);
    }
    return lists;
}

// The tickets behind refs. When they are exactly the tickets of `unchanged`, in its order
// and as they are there, that list itself (shared, not copied).
QList<OrderEntity> materialize(const Refs& refs, const QList<OrderEntity>* unchanged = nullptr) {
    if (unchanged && static_cast<qsizetype>(refs.size()) == unchanged->size()) {
        bool same = true;
        for (std::size_t i = 0; i < refs.size() && same; ++i) {
            same = !refs[i].group && refs[i].ticket == &unchanged->at(static_cast<qsizetype>(i));
        }
        if (same) {
            return *unchanged;
        }
    }
    QList<OrderEntity> tickets;
    tickets.reserve(static_cast<qsizetype>(refs.size()));
    for (const TicketRef& ref : refs) {
        tickets.append(ref.group ? ref.ticket->copyWith({.bistroGroup = *ref.group}) : *ref.ticket);
    }
    return tickets;
}

Refs refsOf(const QList<OrderEntity>& tickets) {
    Refs refs;
    refs.reserve(static_cast<std::size_t>(tickets.size()));
    for (const OrderEntity& ticket : tickets) {
        refs.push_back({&ticket, nullptr});
    }
    return refs;
}

}  // namespace

BucketedOrders BoardLists::bucketServerOrders(const QList<OrderEntity>& current, const QList<OrderEntity>& hold,
                                              const QList<OrderEntity>& recent) {
    Refs joined;
    Refs withoutId;
    joined.reserve(static_cast<std::size_t>(current.size() + hold.size() + recent.size()));
    QSet<qint64> seen;
    seen.reserve(current.size() + hold.size() + recent.size());
    for (const QList<OrderEntity>* list : {&current, &hold, &recent}) {
        for (const OrderEntity& ticket : *list) {
            if (!ticket->id) {
                withoutId.push_back({&ticket, nullptr});
            } else if (!seen.contains(*ticket->id)) {
                seen.insert(*ticket->id);
                joined.push_back({&ticket, nullptr});
            }
        }
    }
    joined.insert(joined.end(), withoutId.begin(), withoutId.end());
    const BucketedRefs lists = bucketRefs(joined);
    return {materialize(lists.current), materialize(lists.hold), materialize(lists.recent)};
}

BucketedOrders BoardLists::bucketOrders(const QList<OrderEntity>& tickets) {
    const BucketedRefs lists = bucketRefs(refsOf(tickets));
    // Mostly every ticket stays current: then the list itself, shared.
    return {materialize(lists.current, &tickets), materialize(lists.hold), materialize(lists.recent)};
}

QList<OrderEntity> BoardLists::mergeIncomingOrders(const QList<OrderEntity>& existing,
                                                   const QList<OrderEntity>& incoming) {
    return materialize(mergeRefs({&existing}, incoming));
}

BoardLists::PushedLists BoardLists::pushTickets(const BucketedOrders& board, BoardShape shape,
                                                const QList<OrderEntity>& incoming, const DateTime& now) {
    const DateTime windowFrom = now.addSecs(-OrderHelper::kRecentOrdersWindowSeconds);
    if (shape != BoardShape::unknown) {
        if (std::optional<BucketedOrders> lists = replacedInPlace(board, incoming, windowFrom)) {
            // Seen once per board the whole path made, and only when a push can use it.
            if (shape == BoardShape::settled
                || (groupsStayPut(board.current, BoardList::current) && groupsStayPut(board.hold, BoardList::hold)
                    && groupsStayPut(board.recent, BoardList::recent))) {
                return {std::move(*lists), BoardShape::settled};
            }
        }
    }
    BucketedRefs lists = bucketRefs(mergeRefs({&board.current, &board.hold, &board.recent}, incoming));
    std::erase_if(lists.recent, [&](const TicketRef& ref) {
        return !ref.ticket->fields().preparing || !(*ref.ticket->fields().preparing > windowFrom);
    });
    sortRefs(lists.current);
    sortRefs(lists.hold);
    sortRefs(lists.recent);
    return {{materialize(lists.current, &board.current), materialize(lists.hold, &board.hold),
             materialize(lists.recent, &board.recent)},
            BoardShape::pushed};
}

BucketedOrders BoardLists::applyPushedTickets(const BucketedOrders& board, const QList<OrderEntity>& incoming,
                                              const DateTime& now) {
    return pushTickets(board, BoardShape::unknown, incoming, now).lists;
}

bool BoardLists::sameLists(const BucketedOrders& a, const BucketedOrders& b) {
    const auto same = [](const QList<OrderEntity>& x, const QList<OrderEntity>& y) {
        return x.size() == y.size() && x.constData() == y.constData();
    };
    return same(a.current, b.current) && same(a.hold, b.hold) && same(a.recent, b.recent);
}

bool BoardLists::ordersUnchanged(const OrderLoaded& shown, const BucketedOrders& fetched) {
    return shown.loadedInitialOrders() == fetched.current && shown.loadedInitialHoldOrders() == fetched.hold
           && shown.loadedInitialRecentOrders() == fetched.recent;
}

void BoardLists::sortByPreparing(BucketedOrders& lists) {
    for (QList<OrderEntity>* tickets : {&lists.current, &lists.hold, &lists.recent}) {
        if (std::is_sorted(tickets->cbegin(), tickets->cend(), preparesBefore)) {
            continue;
        }
        Refs refs = refsOf(*tickets);
        std::stable_sort(refs.begin(), refs.end(),
                         [](const TicketRef& a, const TicketRef& b) { return preparesBefore(*a.ticket, *b.ticket); });
        *tickets = materialize(refs);
    }
}

QList<OrderItemEntity> BoardLists::collectFiredItems(const OrderEntity& ticket) {
    QList<OrderItemEntity> fired;
    for (const OrderItemEntity& item : ticket->orderItems) {
        if (!isSetMenu(item)) {
            fired.append(item);
        } else if (item.package) {
            for (const OrderItemCourseEntity& course : item.package->courses) {
                fired.append(course.items);
            }
        }
    }
    return fired;
}

bool BoardLists::isNotificationDue(const BucketedOrders& board, const QList<OrderEntity>& incoming,
                                   const QList<CategoryKdsEntity>& categories,
                                   const std::optional<CategoryKdsEntity>& selected, bool fineDining, bool eachIdOnce) {
    // A batch holds a handful of tickets: one backwards walk of the board for each finds the
    // last board copy of its id without indexing the whole board.
    const auto boardCopyOf = [&](const OrderEntity& ticket) -> const OrderEntity* {
        const QList<OrderEntity>* lists[] = {&board.recent, &board.hold, &board.current};
        if (eachIdOnce) {
            // Any copy is the last: the list the ticket goes to, where an update finds it, first.
            std::swap(*std::ranges::find(lists, &listIn(board, loneBucket(ticket))), lists[0]);
        }
        for (const QList<OrderEntity>* list : lists) {
            for (auto it = list->crbegin(); it != list->crend(); ++it) {
                if (it->fields().id == ticket->id) {
                    return &*it;
                }
            }
        }
        return nullptr;
    };
    for (const OrderEntity& ticket : incoming) {
        if (!ticket->id) {
            continue;
        }
        const QList<OrderItemEntity> items =
            OrderHelper::getFilteredItemsByCategoryKds(categories, selected, ticket->orderItems);
        if (items.isEmpty()) {
            continue;
        }
        const OrderEntity* shown = boardCopyOf(ticket);
        if (!shown) {
            return true;
        }
        const QList<OrderItemEntity> shownItems =
            OrderHelper::getFilteredItemsByCategoryKds(categories, selected, shown->fields().orderItems);
        if (shownItems.size() < items.size()) {
            return true;
        }
        if (ticket.isFineDining(fineDining) && firedCount(shownItems) < firedCount(items)) {
            return true;
        }
    }
    return false;
}

}  // namespace kds
