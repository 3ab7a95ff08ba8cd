#pragma once

// One way for every view to ask for the branch's kitchen configuration, with the same
// defaults everywhere: the configuration of the signed-in session, and for two display
// flags this device's overrides first.
//
// Each reader comes twice: over given states (for presenters and tests) and over the
// holders in the container (UserInformationCubit, and KdsSettingsCubit for the two
// display flags). A view that must follow the overrides binds to KdsSettingsCubit's
// stateChanged and asks again.

#include "shared/domain/entities/config_entity.h"
#include "shared/domain/entities/course_alias_entity.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QList>

#include <optional>

namespace kds {

class DataUtil final {
public:
    DataUtil() = delete;

    static constexpr qint64 kDefaultOvertimeMinutes = 15;
    static constexpr qint64 kDefaultWarningOvertimeMinutes = 30;
    static constexpr double kDefaultKdsMaxHeight = 1.0;

    // The configuration of a signed-in session; none when signed out or when it has none.
    [[nodiscard]] static std::optional<ConfigEntity> getConfig(const UserInformationState& session);
    [[nodiscard]] static std::optional<ConfigEntity> getConfig();

    // Defaults without a configuration: false, false, false, 15, 30, false, true, 1.0.
    [[nodiscard]] static bool isEnvFineDining(const UserInformationState& session);
    [[nodiscard]] static bool isKdsAllowEditTable(const UserInformationState& session);
    [[nodiscard]] static bool isUsingStickTable(const UserInformationState& session);
    [[nodiscard]] static qint64 overtime(const UserInformationState& session);
    [[nodiscard]] static qint64 warningOvertime(const UserInformationState& session);
    [[nodiscard]] static bool isKdsPickUpAutoUpdate(const UserInformationState& session);
    [[nodiscard]] static bool isOnlineOrderTrackingEnabled(const UserInformationState& session);
    [[nodiscard]] static double kdsMaxHeight(const UserInformationState& session);
    // The override when set, else the configuration's flag, else false.
    [[nodiscard]] static bool showServiceName(const UserInformationState& session, const KdsSettingsState& settings);
    [[nodiscard]] static bool showTicketDetailButton(const UserInformationState& session,
                                                     const KdsSettingsState& settings);
    // The course aliases of a signed-in session; none when signed out.
    [[nodiscard]] static std::optional<QList<CourseAliasEntity>> getCourseAlias(const UserInformationState& session);

    // The same over the container's holders.
    [[nodiscard]] static bool isEnvFineDining();
    [[nodiscard]] static bool isKdsAllowEditTable();
    [[nodiscard]] static bool isUsingStickTable();
    [[nodiscard]] static qint64 overtime();
    [[nodiscard]] static qint64 warningOvertime();
    [[nodiscard]] static bool isKdsPickUpAutoUpdate();
    [[nodiscard]] static bool isOnlineOrderTrackingEnabled();
    [[nodiscard]] static double kdsMaxHeight();
    [[nodiscard]] static bool showServiceName();
    [[nodiscard]] static bool showTicketDetailButton();
    [[nodiscard]] static std::optional<QList<CourseAliasEntity>> getCourseAlias();
};

}  // namespace kds
