/*
 * Reads the user objects of a ticket's JSON into user entities marked as models. Both entry points
 * pass the value through isUser first and then fill the fields with readUserInto, so a returned
 * model and a field filled in place get the same values.
 */
#include "features/orders/data/models/ticket_user_model.h"

#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;
using model_reading::setField;
using model_reading::setInteger;
using model_reading::setTextOrEmpty;

namespace {

constexpr JsonKeys kUserKeys{"id", "fk_device", "username", "name", "type", "active"};

bool isUser(const JsonValue& value) {
    const auto object = asObject(value);
    return object && object->size() > 0;
}

void readUserInto(TicketUserEntity& user, const JsonValue& value) {
    const auto f = readJsonFields<kUserKeys>(value);
    setInteger(user.id, f[kUserKeys("id")]);
    setInteger(user.fkDevice, f[kUserKeys("fk_device")]);
    setTextOrEmpty(user.username, textOrNone(f[kUserKeys("username")]));
    // Only the display name has HTML character references decoded; username and type keep the text
    // as the server sent it.
    setTextOrEmpty(user.name, decodedText(f[kUserKeys("name")]));
    setField(user.type, textOrNone(f[kUserKeys("type")]));
    user.isActive = !hasDigitTextForm(f[kUserKeys("active")], '0');
}

}  // namespace

std::optional<TicketUserModel> TicketUserModel::fromMapOrNull(const JsonValue& value) {
    if (!isUser(value))
        return std::nullopt;
    std::optional<TicketUserModel> model(std::in_place);
    readUserInto(*model, value);
    return model;
}

void TicketUserModel::readInto(std::optional<TicketUserEntity>& user, const JsonValue& value) {
    if (!isUser(value)) {
        // Clears a user left from an earlier read, so the field never shows stale data.
        user.reset();
        return;
    }
    // Made in place and left a model, as fromMapOrNull's value is once it is held here.
    user.emplace().kind = ValueKind::model;
    readUserInto(*user, value);
}

}  // namespace kds
