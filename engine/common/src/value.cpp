/*
 * Keeps map entries in a vector in insertion order and finds keys by linear scan with ==, so
 * lookups never use the hash. The hasher walks the same nested values recursively and has to agree
 * with ==: equal values must give equal hashes, including entry order.
 */
#include "kds/engine/value.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <type_traits>

namespace kds::engine {

// Goes through set, so a repeated key keeps its first position but takes the last value: {a:1,
// b:2, a:3} becomes {a:3, b:2}.
ValueMap::ValueMap(std::initializer_list<Entry> entries) {
    m_entries.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

void ValueMap::set(Value key, Value value) {
    auto it = std::ranges::find_if(m_entries, [&key](const Entry& e) { return e.first == key; });
    if (it != m_entries.end()) {
        it->second = std::move(value);
        return;
    }
    // Appending may reallocate the vector, which invalidates pointers returned earlier by find.
    m_entries.emplace_back(std::move(key), std::move(value));
}

// Skips the duplicate scan, so the caller must guarantee distinct keys; find would only reach the
// first of two equal ones.
ValueMap ValueMap::fromDistinctEntries(std::vector<Entry> entries) {
    ValueMap map;
    map.m_entries = std::move(entries);
    return map;
}

const Value* ValueMap::find(const Value& key) const {
    auto it = std::ranges::find_if(m_entries, [&key](const Entry& e) { return e.first == key; });
    return it == m_entries.end() ? nullptr : &it->second;
}

// Order is part of the value: the same entries in another order encode to other
// bytes, and a reply must read back as its sender wrote it.
bool ValueMap::operator==(const ValueMap& other) const {
    return m_entries == other.m_entries;
}

namespace {

std::size_t combine(std::size_t seed, std::size_t hash) {
    return seed ^ (hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::size_t ValueHash::operator()(const Value& value) const {
    const Value::Storage& storage = value.storage();
    const auto hashOf = [this](const auto& v) -> std::size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
            return 0;
        } else if constexpr (std::is_same_v<T, double>) {
            // 0.0 == -0.0, so both must hash alike; NaN equals nothing, any hash will do.
            return std::hash<double>{}(v == 0.0 ? 0.0 : v);
        } else if constexpr (std::is_same_v<T, ValueBytes>) {
            return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
        } else if constexpr (std::is_same_v<T, ValueList>) {
            // Seeding with the size makes an empty list hash to 0 here.
            std::size_t seed = v.size();
            for (const Value& item : v) {
                seed = combine(seed, (*this)(item));
            }
            return seed;
        } else if constexpr (std::is_same_v<T, ValueMap>) {
            std::size_t seed = v.size();
            for (const auto& [key, item] : v) {
                seed = combine(combine(seed, (*this)(key)), (*this)(item));
            }
            return seed;
        } else {
            return std::hash<T>{}(v);
        }
    };
    // The alternative's index separates types whose contents hash alike, such as an empty list and
    // an empty map, both 0.
    return combine(storage.index(), std::visit(hashOf, storage));
}

}  // namespace kds::engine
