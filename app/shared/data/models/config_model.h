#pragma once

#include <QList>

#include <optional>

#include "core/json/json.h"
#include "shared/domain/entities/config_entity.h"

namespace kds {

class ConfigModel : public ConfigEntity {
public:
    ConfigModel() { kind = ValueKind::model; }
    explicit ConfigModel(const ConfigEntity& entity) : ConfigEntity(entity) { kind = ValueKind::model; }

    // The server's flat record of configuration names; never fails on a missing or odd key,
    // only when the record is not a map. The table list is empty (see copyWith).
    [[nodiscard]] static ConfigModel fromMap(const JsonValue& record);
    // The stored form written by toMapHydrated; fails on a missing or mistyped flag.
    [[nodiscard]] static ConfigModel fromMapHydrated(const JsonValue& record);
    [[nodiscard]] static ConfigModel fromEntity(const ConfigEntity& entity) { return ConfigModel(entity); }

    // The same configuration with the branch's tables.
    [[nodiscard]] ConfigModel copyWith(QList<TableEntity> tables) const;

    // The stored form: "is_env_fine_dining", "is_kds_allow_edit_table", "is_using_stick_table",
    // "TICKET_KDS_OVERDUE", "TICKET_KDS_CRITICAL_OVERDUE", "KDS_PICKUP_AUTO_UPDATE",
    // "ONLINE_ORDER_TRACKING_ENABLE", "kds_max_height", "KDS_SHOW_SERVICE",
    // "KDS_SHOW_DETAIL_BUTTON", "tables".
    void toMapHydrated(JsonWriter& writer) const;

    // The three-state flag rule: missing or null gives none, a truth value itself, otherwise
    // the trimmed lower-cased text form "1"/"true" true, "0"/"false" false, else none.
    [[nodiscard]] static std::optional<bool> parseFlag(const std::optional<JsonValue>& value);
};

}  // namespace kds
