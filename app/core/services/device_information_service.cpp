#include "core/services/device_information_service.h"

#include "core/services/engine_services.h"

#include <QLoggingCategory>

#include <exception>

namespace kds {

namespace {
Q_LOGGING_CATEGORY(lcDeviceInformation, "kds.services.device")
}  // namespace

DeviceInformationService::DeviceInformationService(IdentifierSource identifierSource)
    : m_identifierSource(std::move(identifierSource)) {}

DeviceInformationService& DeviceInformationService::instance() {
    static auto* const shared = new DeviceInformationService(&EngineServices::deviceIdentifier);
    return *shared;
}

QCoro::Task<std::optional<QString>> DeviceInformationService::getDeviceId() {
    try {
        const auto identifier = m_identifierSource ? m_identifierSource() : nullptr;
        if (!identifier) {
            co_return std::nullopt;
        }
        const auto id = identifier->deviceId();
        if (!id) {
            co_return std::nullopt;
        }
        co_return QString::fromStdString(*id);
    } catch (const std::exception& error) {
        qCWarning(lcDeviceInformation) << "platform device identifier unavailable:" << error.what();
    } catch (...) {
        qCWarning(lcDeviceInformation) << "platform device identifier unavailable";
    }
    co_return std::nullopt;
}

}  // namespace kds
