#include "shared/data/models/user_model.h"

#include "shared/data/models/model_reading.h"

#include <utility>

namespace kds {

using namespace model_reading;

UserModel UserModel::signedIn(std::optional<QString> username, std::optional<QString> accessToken,
                              std::optional<QString> refreshToken) {
    UserModel model;
    model.username = std::move(username);
    model.accessToken = std::move(accessToken);
    model.refreshToken = std::move(refreshToken);
    return model;
}

UserModel UserModel::fromMap(const JsonValue& record) {
    ensureObject(record, "user");
    UserModel model;
    model.username = strictText(record, "username");
    model.deviceName = strictText(record, "deviceName");
    model.accessToken = strictText(record, "accessToken");
    model.refreshToken = strictText(record, "refreshToken");
    return model;
}

UserModel UserModel::copyWith(std::optional<QString> accessToken, std::optional<QString> refreshToken) const {
    return signedIn(username, accessToken ? std::move(accessToken) : this->accessToken,
                    refreshToken ? std::move(refreshToken) : this->refreshToken);
}

void UserModel::toMap(JsonWriter& writer) const {
    writer.startObject();
    writer.field("username", username);
    writer.field("accessToken", accessToken);
    writer.field("refreshToken", refreshToken);
    writer.endObject();
}

}  // namespace kds
