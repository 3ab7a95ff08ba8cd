#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/service_entity.h"

namespace kds {

class ServiceModel : public ServiceEntity {
public:
    ServiceModel() { kind = ValueKind::model; }
    explicit ServiceModel(const ServiceEntity& entity) : ServiceEntity(entity) { kind = ValueKind::model; }

    // Every integer by integer parse, 0 when none (a JSON truth value gives 0).
    [[nodiscard]] static ServiceModel fromMap(const JsonValue& record);
};

}  // namespace kds
