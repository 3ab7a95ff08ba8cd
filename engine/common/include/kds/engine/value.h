#pragma once
// The values that cross a method channel. Maps keep insertion order so a reply
// reads back in the order its sender wrote it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kds::engine {

class Value;

using ValueList = std::vector<Value>;
using ValueBytes = std::vector<std::uint8_t>;

// Insertion-ordered map. Lookups are linear: channel maps are small.
//
// Value is still incomplete here, so nothing in this class may need its entries to be
// complete: the members that reach into the vector are defined after Value.
class ValueMap {
public:
    using Entry = std::pair<Value, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);
    // Takes entries whose keys are known to differ (a decoder checked them), in their order.
    [[nodiscard]] static ValueMap fromDistinctEntries(std::vector<Entry> entries);

    // Replaces the value of an existing key in place, else appends.
    void set(Value key, Value value);
    [[nodiscard]] const Value* find(const Value& key) const;
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }

    // Equal when the same entries stand in the same order.
    bool operator==(const ValueMap&) const;

private:
    std::vector<Entry> m_entries;
};

class Value {
public:
    using Storage =
        std::variant<std::monostate, bool, std::int64_t, double, std::string, ValueBytes, ValueList, ValueMap>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_storage(b) {}
    Value(int i) : m_storage(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : m_storage(i) {}
    Value(double d) : m_storage(d) {}
    Value(const char* s) : m_storage(std::string(s)) {}
    Value(std::string s) : m_storage(std::move(s)) {}
    Value(ValueBytes b) : m_storage(std::move(b)) {}
    Value(ValueList l) : m_storage(std::move(l)) {}
    Value(ValueMap m) : m_storage(std::move(m)) {}

    [[nodiscard]] bool isNull() const { return std::holds_alternative<std::monostate>(m_storage); }
    template <typename T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(m_storage);
    }
    template <typename T>
    [[nodiscard]] const T* get() const {
        return std::get_if<T>(&m_storage);
    }
    [[nodiscard]] const Storage& storage() const { return m_storage; }

    bool operator==(const Value&) const = default;

private:
    Storage m_storage;
};

inline std::size_t ValueMap::size() const {
    return m_entries.size();
}
inline bool ValueMap::empty() const {
    return m_entries.empty();
}
inline ValueMap::const_iterator ValueMap::begin() const {
    return m_entries.begin();
}
inline ValueMap::const_iterator ValueMap::end() const {
    return m_entries.end();
}

// A hash that agrees with Value's equality: equal values (0.0 and -0.0 among them) hash
// alike; lists and maps hash their elements in order.
struct ValueHash {
    [[nodiscard]] std::size_t operator()(const Value& value) const;
};

}  // namespace kds::engine
