#include "shared/utils/data_util.h"

#include "injections/service_locator.h"
#include "shared/presentation/bloc/user_information_cubit.h"

namespace kds {

namespace {

UserInformationState currentSession() {
    return serviceLocator().get<UserInformationCubit>()->state();
}

KdsSettingsState currentSettings() {
    return serviceLocator().get<KdsSettingsCubit>()->state();
}

template <class Read>
auto fromConfig(const UserInformationState& session, Read read, decltype(read(ConfigEntity{})) fallback) {
    const auto* defined = definedSession(session);
    if (!defined || !defined->config) {
        return fallback;
    }
    return read(*defined->config);
}

}  // namespace

std::optional<ConfigEntity> DataUtil::getConfig(const UserInformationState& session) {
    const auto* defined = definedSession(session);
    return defined ? defined->config : std::nullopt;
}

bool DataUtil::isEnvFineDining(const UserInformationState& session) {
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.isEnvFineDining; }, false);
}

bool DataUtil::isKdsAllowEditTable(const UserInformationState& session) {
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.isKdsAllowEditTable; }, false);
}

bool DataUtil::isUsingStickTable(const UserInformationState& session) {
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.isUsingStickTable; }, false);
}

qint64 DataUtil::overtime(const UserInformationState& session) {
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.ticketKdsOverdue; }, kDefaultOvertimeMinutes);
}

qint64 DataUtil::warningOvertime(const UserInformationState& session) {
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.ticketKdsCriticalOverdue; },
        kDefaultWarningOvertimeMinutes);
}

bool DataUtil::isKdsPickUpAutoUpdate(const UserInformationState& session) {
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.isKdsPickUpAutoUpdate; }, false);
}

bool DataUtil::isOnlineOrderTrackingEnabled(const UserInformationState& session) {
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.isOnlineOrderTrackingEnabled; }, true);
}

double DataUtil::kdsMaxHeight(const UserInformationState& session) {
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.kdsMaxHeight.value_or(kDefaultKdsMaxHeight); },
        kDefaultKdsMaxHeight);
}

bool DataUtil::showServiceName(const UserInformationState& session, const KdsSettingsState& settings) {
    if (settings.showService) {
        return *settings.showService;
    }
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.kdsShowService.value_or(false); }, false);
}

bool DataUtil::showTicketDetailButton(const UserInformationState& session, const KdsSettingsState& settings) {
    if (settings.showDetailButton) {
        return *settings.showDetailButton;
    }
    return fromConfig(
        session, [](const ConfigEntity& config) { return config.kdsShowDetailButton.value_or(false); }, false);
}

std::optional<QList<CourseAliasEntity>> DataUtil::getCourseAlias(const UserInformationState& session) {
    const auto* defined = definedSession(session);
    if (!defined) {
        return std::nullopt;
    }
    return defined->courseAliases;
}

std::optional<ConfigEntity> DataUtil::getConfig() {
    return getConfig(currentSession());
}

bool DataUtil::isEnvFineDining() {
    return isEnvFineDining(currentSession());
}

bool DataUtil::isKdsAllowEditTable() {
    return isKdsAllowEditTable(currentSession());
}

bool DataUtil::isUsingStickTable() {
    return isUsingStickTable(currentSession());
}

qint64 DataUtil::overtime() {
    return overtime(currentSession());
}

qint64 DataUtil::warningOvertime() {
    return warningOvertime(currentSession());
}

bool DataUtil::isKdsPickUpAutoUpdate() {
    return isKdsPickUpAutoUpdate(currentSession());
}

bool DataUtil::isOnlineOrderTrackingEnabled() {
    return isOnlineOrderTrackingEnabled(currentSession());
}

double DataUtil::kdsMaxHeight() {
    return kdsMaxHeight(currentSession());
}

bool DataUtil::showServiceName() {
    return showServiceName(currentSession(), currentSettings());
}

bool DataUtil::showTicketDetailButton() {
    return showTicketDetailButton(currentSession(), currentSettings());
}

std::optional<QList<CourseAliasEntity>> DataUtil::getCourseAlias() {
    return getCourseAlias(currentSession());
}

}  // namespace kds
