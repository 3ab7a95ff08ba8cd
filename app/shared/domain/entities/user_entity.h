#pragma once

#include <QString>

#include <optional>

#include "shared/domain/entities/value_kind.h"

namespace kds {

// The signed-in user. Sign-in fills the user name and the two tokens only; the password
// never reaches this type and the device name is only ever read, never written.
struct UserEntity {
    std::optional<QString> username{};
    std::optional<QString> password{};
    std::optional<QString> deviceName{};
    std::optional<QString> accessToken{};
    std::optional<QString> refreshToken{};
    ValueKind kind = ValueKind::entity;

    bool operator==(const UserEntity&) const = default;
};

}  // namespace kds
