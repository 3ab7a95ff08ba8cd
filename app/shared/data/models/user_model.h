#pragma once

#include <QString>

#include <optional>

#include "core/json/json.h"
#include "shared/domain/entities/user_entity.h"

namespace kds {

class UserModel : public UserEntity {
public:
    UserModel() { kind = ValueKind::model; }
    explicit UserModel(const UserEntity& entity) : UserEntity(entity) { kind = ValueKind::model; }

    // The user sign-in builds: the user name and the two tokens, nothing else.
    [[nodiscard]] static UserModel signedIn(std::optional<QString> username, std::optional<QString> accessToken,
                                            std::optional<QString> refreshToken);

    // "username", "deviceName", "accessToken", "refreshToken": each none when missing; a
    // present value that is not a text fails the read.
    [[nodiscard]] static UserModel fromMap(const JsonValue& record);
    [[nodiscard]] static UserModel fromEntity(const UserEntity& entity) { return UserModel(entity); }

    // The same user name with the given tokens (each kept when not given); the device name
    // and the password are not carried over.
    [[nodiscard]] UserModel copyWith(std::optional<QString> accessToken = std::nullopt,
                                     std::optional<QString> refreshToken = std::nullopt) const;

    // "username", "accessToken", "refreshToken"; the device name and password never.
    void toMap(JsonWriter& writer) const;
};

}  // namespace kds
