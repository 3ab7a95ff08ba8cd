#include "core/services/device_id_service.h"

#include "core/errors/exceptions.h"
#include "core/services/device_information_service.h"
#include "core/services/shared_preferences_service.h"

#include <QLoggingCategory>
#include <QUuid>

#include <exception>
#include <utility>

namespace kds {

namespace {
Q_LOGGING_CATEGORY(lcDeviceId, "kds.services.deviceid")
}  // namespace

// Suspends a caller until the computation in flight has ended, one way or the other.
class DeviceIdService::ComputationAwaiter {
public:
    explicit ComputationAwaiter(DeviceIdService* service) : m_service(service) {}

    [[nodiscard]] bool await_ready() const noexcept { return !m_service->m_computing; }
    void await_suspend(std::coroutine_handle<> waiting) { m_service->m_waiters.push_back(waiting); }
    void await_resume() const noexcept {}

private:
    DeviceIdService* m_service;
};

DeviceIdService::DeviceIdService() : DeviceIdService(nullptr, nullptr) {}

DeviceIdService::DeviceIdService(std::shared_ptr<SharedPreferencesService> preferences,
                                 DeviceInformationService* deviceInformation)
    : m_preferences(std::move(preferences)), m_deviceInformation(deviceInformation) {}

DeviceIdService::~DeviceIdService() = default;

QCoro::Task<QString> DeviceIdService::getDeviceId() {
    // Without this, two first calls on a device without a platform identifier would make
    // two different UUIDs, and the process would hand out both.
    while (m_computing) {
        co_await ComputationAwaiter(this);
    }
    if (m_cached) {
        // As const: QCoro's Task moves from a non-const lvalue given to co_return.
        co_return std::as_const(*m_cached);
    }
    m_computing = true;
    try {
        auto id = co_await findAndStore();
        m_cached = id;
    } catch (...) {
        m_computing = false;
        wakeWaiters();
        throw;
    }
    m_computing = false;
    wakeWaiters();
    co_return std::as_const(*m_cached);
}

QCoro::Task<QString> DeviceIdService::findAndStore() {
    const std::shared_ptr<SharedPreferencesService> preferences =
        m_preferences ? m_preferences : SharedPreferencesService::sharedInstance();
    const QString key = QString::fromLatin1(kPreferenceKey);

    std::optional<QString> stored;
    try {
        stored = preferences->getValue<QString>(key);
    } catch (const std::exception& error) {
        // Something other than a text under the key: it cannot be an identifier.
        qCWarning(lcDeviceId) << "stored device identifier unreadable:" << error.what();
    }

    QString id = stored ? stored->trimmed() : QString();
    if (id.isEmpty()) {
        DeviceInformationService& information =
            m_deviceInformation ? *m_deviceInformation : DeviceInformationService::instance();
        auto platformId = co_await information.getDeviceId();
        id = platformId ? platformId->trimmed() : QString();
    }
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    if (!stored || *stored != id) {
        auto written = co_await preferences->setValue(key, id);
        if (!written) {
            throw UnknownException(QStringLiteral("The device identifier could not be stored: ")
                                   + written.error().message);
        }
    }
    co_return id;
}

void DeviceIdService::wakeWaiters() {
    // Taken out first: a woken caller may start a new computation and wait again.
    const auto waiters = std::exchange(m_waiters, {});
    for (const auto waiter : waiters) {
        waiter.resume();
    }
}

}  // namespace kds
