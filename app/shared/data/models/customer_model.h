#pragma once

#include "core/json/json.h"
#include "shared/domain/entities/customer_entity.h"

namespace kds {

class CustomerModel : public CustomerEntity {
public:
    CustomerModel() { kind = ValueKind::model; }
    explicit CustomerModel(const CustomerEntity& entity) : CustomerEntity(entity) { kind = ValueKind::model; }

    // A ticket's customer record; a missing "title" gives "null".
    [[nodiscard]] static CustomerModel fromMap(const JsonValue& record);
};

}  // namespace kds
