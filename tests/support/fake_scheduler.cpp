#include "fake_scheduler.h"

#include "fake_clock.h"

#include <algorithm>

namespace kds::test {

TimerHandle FakeScheduler::schedule(qint64 delayMs, Callback callback) {
    return add(std::max<qint64>(delayMs, 0), 0, std::move(callback));
}

TimerHandle FakeScheduler::scheduleRepeating(qint64 intervalMs, Callback callback) {
    const qint64 interval = std::max<qint64>(intervalMs, 1);
    return add(interval, interval, std::move(callback));
}

TimerHandle FakeScheduler::add(qint64 delayMs, qint64 intervalMs, Callback callback) {
    const quint64 id = m_nextId++;
    m_entries.emplace(id, Entry{m_nowMs + delayMs, m_nextOrder++, intervalMs, std::move(callback)});
    return TimerHandle{id};
}

void FakeScheduler::cancel(TimerHandle handle) {
    m_entries.erase(handle.id);
}

bool FakeScheduler::isScheduled(TimerHandle handle) const {
    return m_entries.contains(handle.id);
}

std::optional<qint64> FakeScheduler::msUntilNext() const {
    if (m_entries.empty()) {
        return std::nullopt;
    }
    const auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](const auto& a, const auto& b) { return a.second.dueMs < b.second.dueMs; });
    return next->second.dueMs - m_nowMs;
}

bool FakeScheduler::hasDueIn(qint64 ms) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [due = m_nowMs + ms](const auto& entry) { return entry.second.dueMs == due; });
}

void FakeScheduler::advance(qint64 ms) {
    const qint64 target = m_nowMs + std::max<qint64>(ms, 0);
    for (;;) {
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            const Entry& entry = it->second;
            if (entry.dueMs > target) {
                continue;
            }
            if (next == m_entries.end() || entry.dueMs < next->second.dueMs
                || (entry.dueMs == next->second.dueMs && entry.order < next->second.order)) {
                next = it;
            }
        }
        if (next == m_entries.end()) {
            break;
        }
        moveTo(next->second.dueMs);
        Callback callback = next->second.callback;
        if (next->second.intervalMs > 0) {
            next->second.dueMs += next->second.intervalMs;
            next->second.order = m_nextOrder++;
        } else {
            m_entries.erase(next);
        }
        callback();
    }
    moveTo(target);
}

void FakeScheduler::moveTo(qint64 ms) {
    if (m_clock && ms > m_nowMs) {
        m_clock->advance(ms - m_nowMs);
    }
    m_nowMs = std::max(m_nowMs, ms);
}

}  // namespace kds::test
