#include "features/orders/data/models/ticket_user_model.h"

#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;
using model_reading::setField;
using model_reading::setTextOrEmpty;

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
    setTextOrEmpty(model.username, textOrNone(f[kUserKeys("username")]));
    setTextOrEmpty(model.name, decodedText(f[kUserKeys("name")]));
    setField(model.type, textOrNone(f[kUserKeys("type")]));
    model.isActive = !hasTextForm(f[kUserKeys("active")], "0");
    return model;
}

} // namespace kds
