#pragma once

#include <optional>

#include "core/json/json.h"
#include "features/orders/domain/entities/ticket_user_entity.h"

namespace kds {

// A staff user named on a ticket ("User", "UserAlias", "UserUpdate"), read from the server.
class TicketUserModel : public TicketUserEntity {
public:
    TicketUserModel() { kind = ValueKind::model; }
    explicit TicketUserModel(const TicketUserEntity& entity) : TicketUserEntity(entity) { kind = ValueKind::model; }

    // None unless the value is an object with at least one entry. "active" is false only
    // when its text form is "0".
    [[nodiscard]] static std::optional<TicketUserModel> fromMapOrNull(const JsonValue& value);
    // The same into a ticket's field, `user = fromMapOrNull(value)` without the moves.
    static void readInto(std::optional<TicketUserEntity>& user, const JsonValue& value);
};

}  // namespace kds
