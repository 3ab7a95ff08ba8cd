#pragma once

// The device identifier sent with every request and used in the realtime channel's name.
// It is the one stored under the preference "uniqueDeviceId" when there is one; otherwise
// the platform's own identifier, or else a new random UUID; whichever it is, it is stored
// there, so the device keeps its identity across runs. Once found it never changes during
// the process.
//
// Lives in the dependency container; its getDeviceId is virtual so that tests of its
// users can answer with an identifier of their own.

#include <QCoro/QCoroTask>
#include <QString>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace kds {

class DeviceInformationService;
class SharedPreferencesService;

class DeviceIdService {
public:
    static constexpr const char* kPreferenceKey = "uniqueDeviceId";

    // Over the shared preferences store and the shared device information service, both
    // looked up when the identifier is first needed.
    DeviceIdService();
    // Either may be null, meaning the shared one.
    DeviceIdService(std::shared_ptr<SharedPreferencesService> preferences, DeviceInformationService* deviceInformation);
    virtual ~DeviceIdService();
    DeviceIdService(const DeviceIdService&) = delete;
    DeviceIdService& operator=(const DeviceIdService&) = delete;

    // Never empty. Throws UnknownException when the identifier could not be stored; it is
    // then not kept either, and the next call tries again. Calls that overlap the first
    // one wait for it and get the same identifier.
    virtual QCoro::Task<QString> getDeviceId();

    [[nodiscard]] std::optional<QString> cachedDeviceId() const { return m_cached; }

private:
    class ComputationAwaiter;

    QCoro::Task<QString> findAndStore();
    void wakeWaiters();

    std::shared_ptr<SharedPreferencesService> m_preferences;
    DeviceInformationService* m_deviceInformation;
    std::optional<QString> m_cached;
    bool m_computing = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

}  // namespace kds
