/*
 * Keeps listeners in a map under rising tokens and lets a test push new connection kinds to them.
 * The new kinds are stored before the listeners are called, so one that asks for the current kinds
 * from its callback gets what it was just told.
 */
#pragma once

// A connectivity monitor whose reports the test sends by hand.

#include "kds/engine/plugin_services.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kds::test {

class FakeConnectivityMonitor final : public engine::ConnectivityMonitor {
public:
    explicit FakeConnectivityMonitor(std::vector<std::string> kinds = {"wifi"}) : m_kinds(std::move(kinds)) {}

    // With failCheck set the query throws, while report still reaches the listeners.
    [[nodiscard]] std::vector<std::string> currentKinds() const override {
        if (failCheck) {
            throw std::runtime_error("connectivity check failed");
        }
        return m_kinds;
    }
    int subscribe(Listener listener) override {
        const int token = m_nextToken++;
        m_listeners.emplace(token, std::move(listener));
        return token;
    }
    void unsubscribe(int token) override { m_listeners.erase(token); }

    // Changes the kinds and tells every subscriber, as the platform does.
    void report(std::vector<std::string> kinds) {
        m_kinds = std::move(kinds);
        const auto listeners = m_listeners;
        // Walks a copy, so a listener may subscribe or unsubscribe during the round without
        // upsetting the loop; one removed midway is still called this time.
        for (const auto& [token, listener] : listeners) {
            listener(m_kinds);
        }
    }
    [[nodiscard]] int subscribers() const { return static_cast<int>(m_listeners.size()); }

    bool failCheck = false;

private:
    std::vector<std::string> m_kinds;
    std::map<int, Listener> m_listeners;
    int m_nextToken = 1;
};

}  // namespace kds::test
