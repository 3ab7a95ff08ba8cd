/*
 * Keeps the board's one selection, be it a ticket, a group, a line or a multi-selection, as a
 * state that the calls copy, change and emit. Selecting what is already selected ends the
 * selection through deselect. The multi-select toggles ask canJoinMultiSelect which lines may
 * stand together, then pass the resulting lines to emitLines, while a refusal goes out as a signal
 * and leaves the state alone. When the board's tickets change, syncWithOrders looks up the
 * selected ids with scan, replaces the held copies with the current ones and ends the selection
 * when its subject is gone.
 */
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"

#include "features/orders/presentation/helpers/order_board_rules.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kds {

namespace {

using Pairs = QList<OrderItemPair>;

bool isVoidedLine(const OrderItemPair& pair) {
    return pair.item.isVoid || pair.item.isOrderVoided || pair.order->status == OrderStatus::voided;
}

// Two empty ids compare equal here, which is why isItemRowSelected makes sure the selected line
// has an id before asking.
bool hasItemId(const Pairs& pairs, const std::optional<qint64>& id) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const OrderItemPair& pair) { return pair.item.id == id; });
}

bool sharesAnItemId(const Pairs& pairs, const Pairs& others) {
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const OrderItemPair& pair) { return hasItemId(others, pair.item.id); });
}

Pairs withoutItemIdsOf(const Pairs& pairs, const Pairs& removed) {
    Pairs kept;
    for (const OrderItemPair& pair : pairs) {
        if (!hasItemId(removed, pair.item.id)) {
            kept.append(pair);
        }
    }
    return kept;
}

// Visits a line and then the lines in the courses of its package, so a course line selected on its
// own is found too. It goes one level deep: a package on a course line is not opened. The
// references point into the ticket, and scan keeps their addresses.
template <typename Visit>
void forEachLine(const OrderEntity& ticket, Visit visit) {
    for (const OrderItemEntity& item : ticket->orderItems) {
        visit(item);
        if (!item.package) {
            continue;
        }
        for (const OrderItemCourseEntity& course : item.package->courses) {
            for (const OrderItemEntity& line : course.items) {
                visit(line);
            }
        }
    }
}

// Either the ticket's own group key or the group attached to it is enough.
bool belongsToGroup(const OrderEntity& ticket, qint64 groupId) {
    return ticket->fkBistroGroup == groupId || (ticket->bistroGroup && ticket->bistroGroup->id == groupId);
}

}  // namespace

// ---- State ----------------------------------------------------------------------------

bool OrderSelectionManagerState::canJoinMultiSelect(const Pairs& pairs) const {
    // The refusal of an empty list also keeps the later read of the first pair valid.
    if (orderSelectionType != OrderSelectionType::multiItem || pairs.isEmpty()) {
        return false;
    }
    const Pairs selected = selectedOrderItems.value_or(Pairs{});
    // One shared id lets the whole set through before any status is looked at.
    if (sharesAnItemId(pairs, selected)) {
        return true;
    }
    // An emptied multi-selection skips this comparison: all_of is true for an empty list, so it
    // would pass for a voided selection and admit voided lines only. A set with one voided and one
    // live line counts as not voided, and once both sides are voided their statuses no longer
    // matter.
    if (!selected.isEmpty()) {
        const bool selectedVoided = std::all_of(selected.begin(), selected.end(), isVoidedLine);
        const bool candidatesVoided = std::all_of(pairs.begin(), pairs.end(), isVoidedLine);
        if (selectedVoided != candidatesVoided) {
            return false;
        }
        if (selectedVoided) {
            return true;
        }
    }
    // Only the first candidate is compared, with the status the multi-selection was started with.
    // Lines added later do not change that status.
    if (pairs.first().item.status == multiSelectStatus) {
        return true;
    }
    const auto mixable = [&](const OrderItemPair& pair) {
        return OrderHelper::canJoinMixedSelection(multiSelectCategoryType, pair.item, pair.order);
    };
    // Across statuses both sides must be mixable, so a single selected line that may not mix keeps
    // the others out. An empty selection passes its half.
    return std::all_of(pairs.begin(), pairs.end(), mixable) && std::all_of(selected.begin(), selected.end(), mixable);
}

bool OrderSelectionManagerState::isItemRowSelected(const OrderItemEntity& item,
                                                   const std::optional<Pairs>& pairs) const {
    // The type is checked first because select leaves selectedOrderItem in place when it moves on
    // to a ticket or a group; without the check, the earlier line's row would still read as
    // selected.
    const bool lineSelection = orderSelectionType == OrderSelectionType::orderItem
                               || orderSelectionType == OrderSelectionType::bistroGroupItem
                               || orderSelectionType == OrderSelectionType::flatItem;
    if (!lineSelection || !selectedOrderItem || !selectedOrderItem->id) {
        return false;
    }
    return item.id == selectedOrderItem->id || (pairs && hasItemId(*pairs, selectedOrderItem->id));
}

// ---- Cubit ----------------------------------------------------------------------------

OrderSelectionManagerCubit::OrderSelectionManagerCubit(QObject* parent) : Cubit(OrderSelectionManagerState{}, parent) {}

// Selects a ticket, a group or a line, or ends the selection when the same one comes again under
// the same type. It starts from a copy of the current state, so an argument left empty keeps the
// value held before, and parts belonging to another type stay too. What the selection is about is
// therefore told by orderSelectionType, not by which fields are filled.
void OrderSelectionManagerCubit::select(OrderSelectionType type, std::optional<OrderGroupEntity> selectedGroup,
                                        std::optional<OrderEntity> selectedOrder,
                                        std::optional<OrderItemEntity> selectedOrderItem, bool ticketActionsOnly) {
    const OrderSelectionManagerState current = state();
    OrderSelectionManagerState next = current;
    switch (type) {
    case OrderSelectionType::order:
        // The id must be present, since two empty ids compare equal and choosing a second ticket
        // without one would end the selection instead of moving it.
        if (current.orderSelectionType == type && current.selectedOrder && current.selectedOrder->fields().id
            && selectedOrder && current.selectedOrder->fields().id == selectedOrder->fields().id) {
            deselect();
            return;
        }
        if (selectedOrder) {
            next.selectedOrder = std::move(selectedOrder);
        }
        next.ticketActionsOnly = ticketActionsOnly;
        break;
    // The same line under the other of these two types changes the type rather than ending the
    // selection. Each type takes only its own companion, the ticket or the group, and
    // ticketActionsOnly stays as it was.
    case OrderSelectionType::orderItem:
    case OrderSelectionType::bistroGroupItem:
        if (selectedOrderItem && selectedOrderItem->id && current.orderSelectionType == type
            && current.selectedOrderItem && current.selectedOrderItem->id == selectedOrderItem->id) {
            deselect();
            return;
        }
        if (type == OrderSelectionType::orderItem && selectedOrder) {
            next.selectedOrder = std::move(selectedOrder);
        }
        if (type == OrderSelectionType::bistroGroupItem && selectedGroup) {
            next.selectedGroup = std::move(selectedGroup);
        }
        if (selectedOrderItem) {
            next.selectedOrderItem = std::move(selectedOrderItem);
        }
        break;
    case OrderSelectionType::bistroGroup:
        if (current.orderSelectionType == type && current.selectedGroup && current.selectedGroup->bistroGroupId
            && selectedGroup && current.selectedGroup->bistroGroupId == selectedGroup->bistroGroupId) {
            deselect();
            return;
        }
        if (selectedGroup) {
            next.selectedGroup = std::move(selectedGroup);
        }
        next.ticketActionsOnly = ticketActionsOnly;
        break;
    // The flat and multi-line selections have their own methods, so their types change nothing
    // here.
    default:
        return;
    }
    next.orderSelectionType = type;
    // syncWithOrders prefers a filled line list to the single line, so lines left from a flat row
    // would be refreshed in place of the new selection.
    next.selectedOrderItems.reset();
    emit(std::move(next));
}

void OrderSelectionManagerCubit::selectFlatItem(const Pairs& pairs, const OrderItemEntity& item) {
    const OrderSelectionManagerState current = state();
    if (current.orderSelectionType == OrderSelectionType::flatItem && current.isItemRowSelected(item, pairs)) {
        deselect();
        return;
    }
    OrderSelectionManagerState next = current;
    next.orderSelectionType = OrderSelectionType::flatItem;
    next.selectedOrderItem = item;
    next.selectedOrderItems = pairs;
    // syncWithOrders ends the selection when a held ticket or group has left the board. A flat row
    // depends on its lines alone, so neither may linger from an earlier selection.
    next.selectedOrder.reset();
    next.selectedGroup.reset();
    emit(std::move(next));
}

void OrderSelectionManagerCubit::selectBistroFlatItem(const Pairs& pairs, const OrderGroupEntity& group,
                                                      const OrderItemEntity& item) {
    const OrderSelectionManagerState current = state();
    if (current.orderSelectionType == OrderSelectionType::bistroGroupItem && current.isItemRowSelected(item, pairs)) {
        deselect();
        return;
    }
    OrderSelectionManagerState next = current;
    next.orderSelectionType = OrderSelectionType::bistroGroupItem;
    next.selectedOrderItem = item;
    // With the group held beside the lines, a sync keeps this selection only while the group has a
    // ticket on the board and at least one of the lines is still there.
    next.selectedGroup = group;
    next.selectedOrderItems = pairs;
    emit(std::move(next));
}

// Replaces whatever was selected. The tab and the status stay fixed until the selection ends, as
// canJoinMultiSelect judges later lines by them, and the single ticket, line and group are cleared
// so that a sync looks at the lines alone.
void OrderSelectionManagerCubit::startMultiSelectWith(std::optional<SelectedCategoryType> tab, Pairs pairs,
                                                      OrderItemStatus status) {
    OrderSelectionManagerState next = state();
    next.orderSelectionType = OrderSelectionType::multiItem;
    next.selectedOrderItems = std::move(pairs);
    next.multiSelectStatus = status;
    next.multiSelectCategoryType = tab;
    next.selectedOrder.reset();
    next.selectedOrderItem.reset();
    next.selectedGroup.reset();
    emit(std::move(next));
}

void OrderSelectionManagerCubit::startMultiSelect(std::optional<SelectedCategoryType> tab, const OrderItemEntity& item,
                                                  const OrderEntity& order) {
    startMultiSelectWith(tab, {OrderItemPair{item, order}}, item.status);
}

// The status to match comes from the item passed, not from the pairs, which may differ among
// themselves.
void OrderSelectionManagerCubit::startMultiSelectFlat(std::optional<SelectedCategoryType> tab, const Pairs& pairs,
                                                      const OrderItemEntity& item) {
    startMultiSelectWith(tab, pairs, item.status);
}

void OrderSelectionManagerCubit::startMultiSelectWithConstituents(std::optional<SelectedCategoryType> tab,
                                                                  const Pairs& pairs, const OrderItemEntity& item) {
    startMultiSelectWith(tab, pairs, item.status);
}

void OrderSelectionManagerCubit::refuse() {
    Q_EMIT failedSnackbarRequested(kStatusesCannotMix);
}

// Running out of lines ends the multi-selection itself, unlike clearMultiSelection, which keeps it
// open with an empty list.
void OrderSelectionManagerCubit::emitLines(Pairs lines) {
    if (lines.isEmpty()) {
        deselect();
        return;
    }
    OrderSelectionManagerState next = state();
    next.selectedOrderItems = std::move(lines);
    emit(std::move(next));
}

void OrderSelectionManagerCubit::toggleItemInMultiSelect(const OrderItemEntity& item, const OrderEntity& order) {
    const OrderSelectionManagerState current = state();
    if (current.orderSelectionType != OrderSelectionType::multiItem) {
        return;
    }
    // This is a copy, so a refusal below leaves the selected lines untouched.
    Pairs lines = current.selectedOrderItems.value_or(Pairs{});
    const auto found =
        std::find_if(lines.begin(), lines.end(), [&](const OrderItemPair& pair) { return pair.item.id == item.id; });
    if (found == lines.end()) {
        const OrderItemPair pair{item, order};
        if (!current.canJoinMultiSelect({pair})) {
            refuse();
            return;
        }
        lines.append(pair);
    } else {
        // Taking a line out needs no check; only adding one does.
        lines.erase(found);
    }
    emitLines(std::move(lines));
}

void OrderSelectionManagerCubit::toggleFlatItemInMultiSelect(const Pairs& pairs) {
    const OrderSelectionManagerState current = state();
    if (current.orderSelectionType != OrderSelectionType::multiItem) {
        return;
    }
    const Pairs lines = current.selectedOrderItems.value_or(Pairs{});
    if (sharesAnItemId(lines, pairs)) {
        emitLines(withoutItemIdsOf(lines, pairs));
        return;
    }
    if (!current.canJoinMultiSelect(pairs)) {
        refuse();
        return;
    }
    emitLines(lines + pairs);
}

void OrderSelectionManagerCubit::toggleBistroFlatItemInMultiSelect(const Pairs& pairs) {
    toggleFlatItemInMultiSelect(pairs);
}

// Judges the lines one by one, where a flat row is taken or refused whole: those that may not join
// are left out, and the call is refused only when none may. With 1 selected and 1, 2, 3 passed, of
// which 3 may not join, the selection grows to 1 and 2. The same call again, with 3 still barred,
// finds both selected and removes them, which ends the selection.
void OrderSelectionManagerCubit::toggleConstituentsInMultiSelect(const Pairs& pairs) {
    const OrderSelectionManagerState current = state();
    if (current.orderSelectionType != OrderSelectionType::multiItem) {
        return;
    }
    const Pairs lines = current.selectedOrderItems.value_or(Pairs{});
    Pairs allowed;
    for (const OrderItemPair& pair : pairs) {
        // Each line is held against the selection as it stood at the start, not against the others
        // being added.
        if (hasItemId(lines, pair.item.id) || current.canJoinMultiSelect({pair})) {
            allowed.append(pair);
        }
    }
    if (allowed.isEmpty()) {
        refuse();
        return;
    }
    const bool allSelected = std::all_of(allowed.begin(), allowed.end(),
                                         [&](const OrderItemPair& pair) { return hasItemId(lines, pair.item.id); });
    if (allSelected) {
        emitLines(withoutItemIdsOf(lines, allowed));
        return;
    }
    Pairs grown = lines;
    for (const OrderItemPair& pair : allowed) {
        // Looking in the grown list rather than the old one adds an id that occurs twice in the
        // pairs only once.
        if (!hasItemId(grown, pair.item.id)) {
            grown.append(pair);
        }
    }
    emitLines(std::move(grown));
}

// The pairs replace the selected lines and do not pass through canJoinMultiSelect, so the caller
// must choose lines that may stand together. An empty list is ignored, since emitLines would end
// the selection over it.
void OrderSelectionManagerCubit::selectAllInMultiSelect(const Pairs& pairs) {
    if (state().orderSelectionType != OrderSelectionType::multiItem || pairs.isEmpty()) {
        return;
    }
    emitLines(pairs);
}

void OrderSelectionManagerCubit::clearMultiSelection() {
    OrderSelectionManagerState next = state();
    if (next.orderSelectionType != OrderSelectionType::multiItem) {
        return;
    }
    // An empty list, not an absent one: the mode, tab and starting status remain, and the next
    // line is still judged by them.
    next.selectedOrderItems = Pairs{};
    emit(std::move(next));
}

void OrderSelectionManagerCubit::deselect() {
    emit(OrderSelectionManagerState{});
}

void OrderSelectionManagerCubit::syncWithOrders(const QList<OrderEntity>& tickets) {
    syncWithOrders({&tickets});
}

// Reads one list for the selected ids and notes what it found, and in which tickets. The ids must
// come sorted and without duplicates, as they are searched by halves and their positions number
// the results. The stored pointers lead into the scan's own share of the list, so they hold as
// long as the scan does, even if the caller's list changes.
OrderSelectionManagerCubit::ListScan OrderSelectionManagerCubit::scan(const QList<OrderEntity>& list,
                                                                      std::vector<qint64> lineIds,
                                                                      std::optional<qint64> orderId,
                                                                      std::optional<qint64> groupId,
                                                                      const ListScan* previous) {
    ListScan found;
    found.list = list;
    found.lineIds = std::move(lineIds);
    found.orderId = orderId;
    found.groupId = groupId;
    found.lines.resize(found.lineIds.size());
    found.matched.assign(static_cast<std::size_t>(found.list.size()), false);
    // A ticket whose very fields the last scan of this list read, for the same ids, and found
    // nothing in needs no second reading. The lists change by a ticket or two at a time, so the
    // two are walked side by side, a ticket left out or put in on the way.
    const bool alike =
        previous && previous->lineIds == found.lineIds && previous->orderId == orderId && previous->groupId == groupId;
    // Where the next ticket is expected in the previous list; that place and the one after it are
    // tried. From A, B, C, D to A, C, X, D: C is found one place on, past B, X matches nothing and
    // leaves the position alone, and D is found there. Losing step only costs full readings.
    qsizetype before = 0;
    const auto knownClean = [&](const OrderEntity& ticket) {
        // A ticket without a match says nothing about other ids, so the last result counts only
        // for the same ones.
        if (!alike) {
            return false;
        }
        const qsizetype size = previous->list.size();
        for (qsizetype at = before; at < size && at <= before + 1; ++at) {
            if (previous->list[at].sharesFieldsWith(ticket)) {
                before = at + 1;
                // A ticket that did match is read again, because its pointers must lead into the
                // new list.
                return !previous->matched[static_cast<std::size_t>(at)];
            }
        }
        return false;
    };
    for (qsizetype index = 0; index < found.list.size(); ++index) {
        // Read as const, since a mutable access could detach the list and move it away from
        // pointers already taken.
        const OrderEntity& ticket = std::as_const(found.list)[index];
        if (knownClean(ticket)) {
            continue;
        }
        bool matched = false;
        if (orderId && ticket->id == orderId) {
            found.order = &ticket;
            matched = true;
        }
        if (groupId && belongsToGroup(ticket, *groupId)) {
            found.members.push_back(&ticket);
            matched = true;
        }
        if (!found.lineIds.empty()) {
            forEachLine(ticket, [&](const OrderItemEntity& line) {
                if (!line.id) {
                    return;
                }
                const auto at = std::lower_bound(found.lineIds.begin(), found.lineIds.end(), *line.id);
                if (at != found.lineIds.end() && *at == *line.id) {
                    // A later copy of the id overwrites an earlier one, which makes the last one
                    // win.
                    found.lines[static_cast<std::size_t>(at - found.lineIds.begin())] = {&line, &ticket};
                    matched = true;
                }
            });
        }
        found.matched[static_cast<std::size_t>(index)] = matched;
    }
    return found;
}

// Refreshes the selection from the lists given, a later list winning over an earlier one. All the
// lists that may hold the selection must come in one call, because what is found in none of them
// counts as gone.
void OrderSelectionManagerCubit::syncWithOrders(std::initializer_list<const QList<OrderEntity>*> lists) {
    if (isClosed()) {
        return;
    }
    const OrderSelectionManagerState current = state();
    if (current.isEmpty()) {
        // Each scan holds a share of its list, so with nothing selected they are let go.
        m_scans.clear();
        return;
    }
    // An emptied multi-selection stays open until it is cancelled: nothing to refresh.
    const bool hasLines = current.selectedOrderItems && !current.selectedOrderItems->isEmpty();

    // Only the selected ids are looked for; the last copy of an id on the board wins, as an
    // index of the whole board would have it.
    std::vector<qint64> lineIds;
    // When there are lines, the single shown line is rebuilt from them further down and needs no
    // search of its own.
    if (hasLines) {
        for (const OrderItemPair& pair : *current.selectedOrderItems) {
            if (pair.item.id) {
                lineIds.push_back(*pair.item.id);
            }
        }
    } else if (current.selectedOrderItem && current.selectedOrderItem->id) {
        lineIds.push_back(*current.selectedOrderItem->id);
    }
    // Sorting and removing duplicates gives each id one position, shared by the scans and the
    // merged results: 9, 4, 9 becomes 4, 9, with 9 at position 1.
    std::sort(lineIds.begin(), lineIds.end());
    lineIds.erase(std::unique(lineIds.begin(), lineIds.end()), lineIds.end());
    const std::optional<qint64> orderId = current.selectedOrder ? current.selectedOrder->fields().id : std::nullopt;
    const std::optional<qint64> groupId = current.selectedGroup ? current.selectedGroup->bistroGroupId : std::nullopt;

    // Scans are matched to lists by their place in the call. Passing the lists in another order
    // stays correct but has them read again.
    m_scans.resize(lists.size());
    std::size_t index = 0;
    for (const QList<OrderEntity>* list : lists) {
        ListScan& known = m_scans[index++];
        // The scan's own share of the buffer forces any write to the caller's list to detach
        // first, so the same buffer still means the same tickets.
        const bool unchanged = known.list.isSharedWith(*list) && known.list.size() == list->size()
                               && known.lineIds == lineIds && known.orderId == orderId && known.groupId == groupId;
        if (!unchanged) {
            known = scan(*list, lineIds, orderId, groupId, &known);
        }
    }
    const OrderEntity* foundOrder = nullptr;
    std::vector<ListScan::Line> foundLines(lineIds.size());
    QList<OrderEntity> members;
    // A later list replaces the ticket and lines found so far, while the group's tickets add up
    // over all the lists.
    for (const ListScan& known : m_scans) {
        if (known.order) {
            foundOrder = known.order;
        }
        for (std::size_t i = 0; i < foundLines.size(); ++i) {
            if (known.lines[i].item) {
                foundLines[i] = known.lines[i];
            }
        }
        for (const OrderEntity* member : known.members) {
            members.append(*member);
        }
    }
    // Gives nothing for a line without an id, for an id that was not searched and for one that is
    // no longer on the board.
    const auto lineOf = [&](const std::optional<qint64>& id) -> const ListScan::Line* {
        if (!id) {
            return nullptr;
        }
        const auto at = std::lower_bound(lineIds.begin(), lineIds.end(), *id);
        if (at == lineIds.end() || *at != *id) {
            return nullptr;
        }
        const ListScan::Line& found = foundLines[static_cast<std::size_t>(at - lineIds.begin())];
        return found.item ? &found : nullptr;
    };

    OrderSelectionManagerState next = current;
    // This applies to a line selection that holds its ticket as well: when the ticket goes, the
    // selection ends without a look at the line.
    if (current.selectedOrder) {
        if (!foundOrder) {
            deselect();
            return;
        }
        next.selectedOrder = *foundOrder;
    }
    if (current.selectedGroup) {
        if (members.isEmpty()) {
            deselect();
            return;
        }
        next.selectedGroup = current.selectedGroup->copyWith(std::move(members));
    }
    if (hasLines) {
        // Lines that have left the board drop out quietly and the rest keep their order; the
        // selection ends only when none remain.
        Pairs refreshed;
        for (const OrderItemPair& pair : *current.selectedOrderItems) {
            if (const ListScan::Line* found = lineOf(pair.item.id)) {
                refreshed.append(OrderItemPair{*found->item, *found->order});
            }
        }
        // Statuses can drift apart after the lines were chosen. While they agree, every line
        // stays; once they differ, each is checked and those that may not mix are removed, which
        // can leave none.
        if (current.orderSelectionType == OrderSelectionType::multiItem && !refreshed.isEmpty()) {
            const OrderItemStatus first = refreshed.first().item.status;
            const bool mixed = std::any_of(refreshed.begin(), refreshed.end(),
                                           [&](const OrderItemPair& pair) { return pair.item.status != first; });
            if (mixed) {
                refreshed.removeIf([&](const OrderItemPair& pair) {
                    return !OrderHelper::canJoinMixedSelection(current.multiSelectCategoryType, pair.item, pair.order);
                });
            }
        }
        if (refreshed.isEmpty()) {
            deselect();
            return;
        }
        next.selectedOrderItems = refreshed;
        if (current.selectedOrderItem) {
            OrderItemEntity shown = refreshed.first().item;
            // The loop adds the first line too, so the sum starts from zero: quantities 2 and 3
            // give 5, where starting from the first line's own 2 would give 7.
            shown.quantity = 0;
            for (const OrderItemPair& pair : refreshed) {
                shown.quantity += pair.item.quantity;
                shown.status = OrderHelper::mergeItemStatus(shown.status, pair.item.status);
            }
            next.selectedOrderItem = std::move(shown);
        }
    } else if (current.selectedOrderItem) {
        const ListScan::Line* found = lineOf(current.selectedOrderItem->id);
        if (!found) {
            deselect();
            return;
        }
        next.selectedOrderItem = *found->item;
    }
    emit(std::move(next));
}

QString OrderSelectionManagerCubit::selectionTypeName() const {
    const auto type = state().orderSelectionType;
    return type ? enumName(*type) : QString();
}

// Counts the line list only, so a ticket, a group or a line chosen through select gives 0, as does
// an emptied multi-selection.
int OrderSelectionManagerCubit::selectedLineCount() const {
    const auto& lines = state().selectedOrderItems;
    return lines ? static_cast<int>(lines->size()) : 0;
}

}  // namespace kds
