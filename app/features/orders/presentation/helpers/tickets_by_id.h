#pragma once

// The board's tickets by id, in the order the board listed them, without copying a ticket.
//
// Every offline action looks its tickets up here, on a board that may hold thousands, and a
// map of ticket values would copy every ticket of every list for each tap. This map points
// into the lists it is given instead: it keeps a (shared) copy of each list, so the tickets
// stay where they are for as long as the map lives, and a holder that edits its own copy
// of a list afterwards gets a new one without disturbing the map. Only a ticket put in by
// hand (a ticket an earlier step of the same action changed) is held as a copy of its own.
//
//     TicketsById tickets;
//     tickets.insertList(board.recent);        // [5, 7]
//     tickets.insertList(board.current);       // [5, 7, 9]; 7 now the current list's copy
//     tickets.insertOrAssign(9, edited);       // [5, 7, 9]; 9 now `edited`
//     for (const auto& [id, ticket] : tickets) { ... }
//
// Lookups are hashed; iteration walks the entries in order of first arrival. Copies share the
// lists and the tickets put in by hand, none of which ever changes. The tickets holding a line
// or of a bistro group are found through a BoardLineIndex when one of this very board is
// attached, else by reading every ticket; both give the same tickets in the same order.

#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/presentation/helpers/board_line_index.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kds {

class TicketsById {
    using Entry = std::pair<qint64, const OrderEntity*>;

public:
    // What iteration yields: the id and the ticket, which lives as long as the map.
    using value_type = std::pair<qint64, const OrderEntity&>;
    // What the searches give: each id with its ticket, which lives as long as the map.
    using Found = QList<std::pair<qint64, const OrderEntity*>>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TicketsById::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        explicit const_iterator(std::vector<Entry>::const_iterator at) : m_at(at) {}

        [[nodiscard]] value_type operator*() const { return {m_at->first, *m_at->second}; }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        std::vector<Entry>::const_iterator m_at;
    };

    TicketsById() = default;

    [[nodiscard]] qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    [[nodiscard]] bool contains(qint64 id) const { return placeOf(id) >= 0; }

    // Room for this many tickets in all, so that filling the map rehashes nothing.
    void reserve(qsizetype total) {
        m_entries.reserve(static_cast<std::size_t>(total));
        if (total > 0 && slotsFor(total) > m_slots.size()) {
            rehash(slotsFor(total));
        }
    }

    // Every ticket of the list that has an id: a new id is appended, a known one takes this
    // ticket in its first place. Tickets without id are left out.
    void insertList(const QList<OrderEntity>& list) {
        m_lists.push_back(list);
        const QList<OrderEntity>& kept = m_lists.back();
        // Each ticket's id lives in its own fields, scattered over the heap: a board of
        // thousands misses the cache on nearly every one. Reading a run of ids in a loop that
        // does nothing else lets those misses overlap; a hash insert between two reads would
        // leave the processor waiting for each in turn.
        constexpr qsizetype kRun = 32;
        std::array<std::optional<qint64>, kRun> ids;
        for (qsizetype from = 0; from < kept.size(); from += kRun) {
            const qsizetype count = std::min(kRun, kept.size() - from);
            for (qsizetype i = 0; i < count; ++i) {
                ids[std::size_t(i)] = kept[from + i]->id;
            }
            for (qsizetype i = 0; i < count; ++i) {
                if (ids[std::size_t(i)]) {
                    put(*ids[std::size_t(i)], &kept[from + i]);
                }
            }
        }
    }

    // Appends a new id, or replaces the ticket of a known one in its place.
    void insertOrAssign(qint64 id, OrderEntity ticket) {
        m_own.push_back(std::make_shared<const OrderEntity>(std::move(ticket)));
        m_ownIds.insert(id);
        put(id, m_own.back().get());
    }

    // The index to answer holdingAnyLine and ofBistroGroup with; it must have been brought in
    // step with this map's lists (before any ticket was put in by hand). Once the index moves
    // on to another board, this map reads its tickets again.
    void attachIndex(std::shared_ptr<const BoardLineIndex> index) {
        m_generation = index ? index->generation() : 0;
        m_lineIndex = std::move(index);
    }

    // The tickets for which holds(ticket) is true among those with a line of one of the ids
    // (holds tells whether a ticket has one, at any depth), in the map's order.
    template <class Holds>
    [[nodiscard]] Found holdingAnyLine(const QSet<qint64>& lineIds, Holds&& holds) const {
        if (!hasIndex()) {
            return matching(holds);
        }
        QSet<qint64> candidates = m_ownIds;
        for (const qint64 line : lineIds) {
            for (const qint64 id : m_lineIndex->ticketsWithLine(line)) {
                candidates.insert(id);
            }
        }
        return inOrder(candidates, holds);
    }

    // The tickets whose bistro group has that id, in the map's order.
    [[nodiscard]] Found ofBistroGroup(qint64 groupId) const {
        const auto inGroup = [groupId](const OrderEntity& ticket) {
            return ticket->bistroGroup && ticket->bistroGroup->id == groupId;
        };
        if (!hasIndex()) {
            return matching(inGroup);
        }
        QSet<qint64> candidates = m_ownIds;
        for (const qint64 id : m_lineIndex->ticketsOfGroup(groupId)) {
            candidates.insert(id);
        }
        return inOrder(candidates, inGroup);
    }

    // The ticket of id, or null; valid as long as the map.
    [[nodiscard]] const OrderEntity* find(qint64 id) const {
        const qsizetype place = placeOf(id);
        return place < 0 ? nullptr : m_entries[std::size_t(place)].second;
    }

    // Copies of the tickets in order of first arrival.
    [[nodiscard]] QList<OrderEntity> values() const {
        QList<OrderEntity> values;
        values.reserve(size());
        for (const Entry& entry : m_entries) {
            values.append(*entry.second);
        }
        return values;
    }

    [[nodiscard]] const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    [[nodiscard]] const_iterator end() const { return const_iterator(m_entries.cend()); }

private:
    [[nodiscard]] bool hasIndex() const { return m_lineIndex && m_lineIndex->generation() == m_generation; }

    template <class Pred>
    [[nodiscard]] Found matching(Pred&& pred) const {
        Found found;
        for (const Entry& entry : m_entries) {
            if (pred(*entry.second)) {
                found.append(entry);
            }
        }
        return found;
    }

    // The candidates that are in the map and pass pred, in the map's order.
    template <class Pred>
    [[nodiscard]] Found inOrder(const QSet<qint64>& candidates, Pred&& pred) const {
        std::vector<qsizetype> places;
        for (const qint64 id : candidates) {
            const qsizetype place = placeOf(id);
            if (place >= 0 && pred(*m_entries[std::size_t(place)].second)) {
                places.push_back(place);
            }
        }
        std::ranges::sort(places);
        Found tickets;
        tickets.reserve(qsizetype(places.size()));
        for (const qsizetype place : places) {
            tickets.append(m_entries[place]);
        }
        return tickets;
    }

    void put(qint64 id, const OrderEntity* ticket) {
        if (slotsFor(qsizetype(m_entries.size()) + 1) > m_slots.size()) {
            rehash(slotsFor(qsizetype(m_entries.size()) + 1));
        }
        Slot& slot = m_slots[slotOf(id)];
        if (slot.place >= 0) {
            m_entries[std::size_t(slot.place)].second = ticket;
            return;
        }
        slot = {id, static_cast<qsizetype>(m_entries.size())};
        m_entries.emplace_back(id, ticket);
    }

    // The place in m_entries of each id, in one table probed linearly: a board's worth of
    // ids is one allocation that the look-ups read in a row, where a hash of nodes would
    // grow and scatter its storage piece by piece for every new board. Kept at most two
    // thirds full, in a power of two of slots: small enough for a board of a few thousand
    // tickets to stay in the processor's nearer caches.
    struct Slot {
        qint64 id = 0;
        qsizetype place = -1;
    };

    [[nodiscard]] static std::size_t slotsFor(qsizetype count) {
        return std::bit_ceil(std::max<std::size_t>(16, std::size_t(count) + std::size_t(count) / 2 + 1));
    }

    // The slot that holds id, or the empty one where it would go.
    [[nodiscard]] std::size_t slotOf(qint64 id) const {
        const std::size_t mask = m_slots.size() - 1;
        // Fibonacci hashing: ids that follow one another land far apart.
        std::size_t at = std::size_t((quint64(id) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
        while (m_slots[at].place >= 0 && m_slots[at].id != id) {
            at = (at + 1) & mask;
        }
        return at;
    }

    [[nodiscard]] qsizetype placeOf(qint64 id) const { return m_slots.empty() ? -1 : m_slots[slotOf(id)].place; }

    void rehash(std::size_t count) {
        m_slots.assign(count, Slot{});
        for (std::size_t place = 0; place < m_entries.size(); ++place) {
            m_slots[slotOf(m_entries[place].first)] = {m_entries[place].first, qsizetype(place)};
        }
    }

    // Held only so that the tickets behind the entries stay put; read through `const` alone,
    // so no copy ever detaches from the data it shares.
    std::vector<QList<OrderEntity>> m_lists;
    std::vector<std::shared_ptr<const OrderEntity>> m_own;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
    // The ids put in by hand, which the index does not know.
    QSet<qint64> m_ownIds;
    std::shared_ptr<const BoardLineIndex> m_lineIndex;
    quint64 m_generation = 0;
};

}  // namespace kds
