#pragma once

// An in-memory SharedPreferencesService for tests of the services that read and write
// preferences. It types reads exactly as the real store does (the typing lives in the
// base class), completes writes at once, and can be told to refuse writes.
//
//     auto prefs = std::make_shared<test::FakePreferences>();
//     prefs->seed("accessToken", QStringLiteral("token-1"));
//     SharedPreferencesService::setInstance(prefs);   // for code that uses instance()
//     ...
//     EXPECT_EQ(prefs->getValue<QString>("refreshToken"), QStringLiteral("token-2"));
//
// It starts open (as after init()); construct it with open = false to model the store
// before init(): reads give none and writes store nothing and fail.

#include "core/services/shared_preferences_service.h"

#include <QHash>
#include <QString>

namespace kds::test {

class FakePreferences final : public SharedPreferencesService {
public:
    explicit FakePreferences(bool open = true) : m_open(open) {}

    QCoro::Task<void> init() override;
    [[nodiscard]] bool isOpen() const override { return m_open; }
    [[nodiscard]] std::optional<PreferenceValue> storedValue(const QString& key) const override;
    QCoro::Task<Result<void>> remove(QString key) override;
    QCoro::Task<Result<void>> writeValue(QString key, PreferenceValue value) override;

    // Puts a value in place without a write, in the form setValue would store it.
    template <typename T>
    void seed(const QString& key, const T& value) {
        m_values.insert(key, toPreferenceValue(value));
    }
    // While set, writes and removes leave the values as they are and give a failure.
    void setFailWrites(bool fail) { m_failWrites = fail; }

    [[nodiscard]] const QHash<QString, PreferenceValue>& values() const { return m_values; }
    // Writes and removes that reached the store, failed ones included.
    [[nodiscard]] int writeCount() const { return m_writeCount; }

private:
    [[nodiscard]] Result<void> refusal() const;

    bool m_open;
    bool m_failWrites = false;
    int m_writeCount = 0;
    QHash<QString, PreferenceValue> m_values;
};

}  // namespace kds::test
