#pragma once

// A map that remembers the order in which its keys first arrived.
//
// The board keys tickets and groups by id wherever the order of arrival is what the cook
// sees: tickets parked while a fetch runs, the merge of pushed tickets into the board, the
// cards of a bistro group. QMap would sort the keys and QHash would scatter them; here a
// key keeps the place of its first insertion, and writing it again only replaces the value.
//
//     OrderedMap<qint64, OrderEntity> byId;
//     byId.insertOrAssign(7, a);   // [7]
//     byId.insertOrAssign(3, b);   // [7, 3]
//     byId.insertOrAssign(7, c);   // [7, 3], 7 now holds c
//
// Lookups are hashed; iteration walks the entries in order. There is no erase: the board
// builds a map, reads it and drops it.

#include <QHash>
#include <QList>

#include <utility>

namespace kds {

template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    OrderedMap() = default;

    [[nodiscard]] qsizetype size() const { return m_entries.size(); }
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }
    [[nodiscard]] bool contains(const K& key) const { return m_index.contains(key); }

    void reserve(qsizetype size) {
        m_entries.reserve(size);
        m_index.reserve(size);
    }

    // Appends a new key, or replaces the value of a known one in place.
    void insertOrAssign(const K& key, V value) {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            m_entries[*found].second = std::move(value);
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append(Entry(key, std::move(value)));
    }

    // The value of key, or null. Valid until the map next changes.
    [[nodiscard]] const V* find(const K& key) const {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &m_entries[*found].second;
    }
    [[nodiscard]] V* find(const K& key) {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &m_entries[*found].second;
    }

    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    // The values in key order of first arrival.
    [[nodiscard]] QList<V> values() const& {
        QList<V> values;
        values.reserve(m_entries.size());
        for (const Entry& entry : m_entries) {
            values.append(entry.second);
        }
        return values;
    }
    [[nodiscard]] QList<V> values() && {
        QList<V> values;
        values.reserve(m_entries.size());
        for (Entry& entry : m_entries) {
            values.append(std::move(entry.second));
        }
        m_index.clear();
        m_entries.clear();
        return values;
    }

    [[nodiscard]] auto begin() const { return m_entries.cbegin(); }
    [[nodiscard]] auto end() const { return m_entries.cend(); }
    [[nodiscard]] auto begin() { return m_entries.begin(); }
    [[nodiscard]] auto end() { return m_entries.end(); }

private:
    QList<Entry> m_entries;
    QHash<K, qsizetype> m_index;
};

}  // namespace kds
