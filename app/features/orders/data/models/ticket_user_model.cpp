#include "features/orders/data/models/ticket_user_model.h"

#include "features/orders/data/models/ticket_reading.h"

namespace kds {

using namespace ticket_reading;

namespace {

constexpr JsonKeys kUserKeys{"id", "fk_device", "username", "name", "type", "active"};

} // namespace

std::optional<TicketUserModel> TicketUserModel::fromMapOrNull(const JsonValue& value) {
    const auto object = asObject(value);
    if (!object || object->size() == 0)
        return std::nullopt;
    const auto f = readJsonFields<kUserKeys>(value);
    TicketUserModel model;
    model.id = readId(f[kUserKeys("id")]);
    model.fkDevice = readId(f[kUserKeys("fk_device")]);
    model.username = textOrEmpty(f[kUserKeys("username")]);
    model.name = decodedText(f[kUserKeys("name")]).value_or(QString());
    model.type = textOrNone(f[kUserKeys("type")]);
    model.isActive = !hasTextForm(f[kUserKeys("active")], "0");
    return model;
}

} // namespace kds
