#include "kds/engine/value.h"

#include <algorithm>

namespace kds::engine {

ValueMap::ValueMap(std::initializer_list<Entry> entries)
{
    m_entries.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

void ValueMap::set(Value key, Value value)
{
    auto it = std::ranges::find_if(m_entries, [&key](const Entry& e) { return e.first == key; });
    if (it != m_entries.end()) {
        it->second = std::move(value);
        return;
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

const Value* ValueMap::find(const Value& key) const
{
    auto it = std::ranges::find_if(m_entries, [&key](const Entry& e) { return e.first == key; });
    return it == m_entries.end() ? nullptr : &it->second;
}

// Order is part of the value: the same entries in another order encode to other
// bytes, and a reply must read back as its sender wrote it.
bool ValueMap::operator==(const ValueMap& other) const
{
    return m_entries == other.m_entries;
}

} // namespace kds::engine
