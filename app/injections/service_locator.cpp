#include "injections/service_locator.h"

#include <stdexcept>
#include <string>

namespace kds {

namespace {

// Clears the building mark however the factory ends.
class BuildingMark {
public:
    explicit BuildingMark(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BuildingMark() { m_flag = false; }
    BuildingMark(const BuildingMark&) = delete;
    BuildingMark& operator=(const BuildingMark&) = delete;

private:
    bool& m_flag;
};

}  // namespace

ServiceLocator& ServiceLocator::instance() {
    // Deliberately never deleted: singletons live until the process ends.
    static auto* const locator = new ServiceLocator();
    return *locator;
}

void ServiceLocator::registerFactory(Key key, std::string_view typeName, ErasedFactory factory) {
    if (m_entries.contains(key))
        throw std::logic_error("ServiceLocator: " + std::string(typeName) + " is already registered");
    m_entries.emplace(key, Entry{typeName, std::move(factory), nullptr, false});
}

std::shared_ptr<void> ServiceLocator::instanceOf(Key key, std::string_view typeName) {
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        throw std::logic_error("ServiceLocator: " + std::string(typeName) + " is not registered");

    // Entries are never erased during a lookup and map nodes do not move, so the reference
    // stays valid while the factory looks up its own dependencies.
    Entry& entry = found->second;
    if (entry.instance)
        return entry.instance;
    if (entry.building)
        throw std::logic_error("ServiceLocator: " + std::string(typeName) + " depends on itself");

    std::shared_ptr<void> built;
    {
        BuildingMark mark(entry.building);
        built = entry.factory(*this);
    }
    if (!built)
        throw std::logic_error("ServiceLocator: the factory of " + std::string(typeName) + " built nothing");
    entry.instance = std::move(built);
    return entry.instance;
}

void ServiceLocator::resetForTesting() {
    // Move out first so that destructors which look things up find an empty container.
    auto entries = std::move(m_entries);
    m_entries.clear();
    entries.clear();
}

}  // namespace kds
