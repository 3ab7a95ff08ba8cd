#include "support/fake_preferences.h"

namespace kds::test {

QCoro::Task<void> FakePreferences::init() {
    m_open = true;
    co_return;
}

std::optional<PreferenceValue> FakePreferences::storedValue(const QString& key) const {
    if (!m_open) {
        return std::nullopt;
    }
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

Result<void> FakePreferences::refusal() const {
    if (!m_open) {
        return std::unexpected(Failure::unknown(QStringLiteral("Preferences are not open")));
    }
    return std::unexpected(Failure::unknown(QStringLiteral("The fake preferences refuse writes")));
}

QCoro::Task<Result<void>> FakePreferences::remove(QString key) {
    if (!m_open) {
        co_return refusal();
    }
    ++m_writeCount;
    if (m_failWrites) {
        co_return refusal();
    }
    m_values.remove(key);
    co_return Result<void>();
}

QCoro::Task<Result<void>> FakePreferences::writeValue(QString key, PreferenceValue value) {
    if (!m_open) {
        co_return refusal();
    }
    ++m_writeCount;
    if (m_failWrites) {
        co_return refusal();
    }
    m_values.insert(key, std::move(value));
    co_return Result<void>();
}

}  // namespace kds::test
