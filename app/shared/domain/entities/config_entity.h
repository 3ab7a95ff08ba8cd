#pragma once

#include <QList>

#include <optional>

#include "shared/domain/entities/table_entity.h"
#include "shared/domain/entities/value_kind.h"

namespace kds {

// The display settings the back office keeps per branch. The defaults here are those of a
// record that sets nothing. Read flags through DataUtil, which also applies the device's
// overrides and the defaults for a session without a configuration.
struct ConfigEntity {
    static constexpr qint64 kDefaultOverdueMinutes = 15;
    static constexpr qint64 kDefaultCriticalOverdueMinutes = 30;

    bool isEnvFineDining = false;
    bool isKdsAllowEditTable = false;
    bool isUsingStickTable = false;
    qint64 ticketKdsOverdue = kDefaultOverdueMinutes;
    qint64 ticketKdsCriticalOverdue = kDefaultCriticalOverdueMinutes;
    bool isKdsPickUpAutoUpdate = false;
    bool isOnlineOrderTrackingEnabled = false;
    std::optional<double> kdsMaxHeight{};       // height limit factor of a ticket card
    std::optional<bool> kdsShowService{};       // none follows the default
    std::optional<bool> kdsShowDetailButton{};  // none follows the default
    QList<TableEntity> tables{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const ConfigEntity&) const = default;
};

}  // namespace kds
