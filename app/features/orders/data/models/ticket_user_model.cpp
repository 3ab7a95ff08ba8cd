#include "features/orders/data/models/ticket_user_model.h"

#include "features/orders/data/models/ticket_reading.h"

namespace kds {

using namespace ticket_reading;

std::optional<TicketUserModel> TicketUserModel::fromMapOrNull(const std::optional<JsonValue>& value) {
    if (!value)
        return std::nullopt;
    const auto object = asObject(*value);
    if (!object || object->size() == 0)
        return std::nullopt;
    const JsonValue& record = *value;
    TicketUserModel model;
    model.id = readId(record, "id");
    model.fkDevice = readId(record, "fk_device");
    model.username = textOrEmpty(record, "username");
    model.name = decodedText(record, "name").value_or(QString());
    model.type = textOrNone(record, "type");
    model.isActive = readText(record, "active") != QStringLiteral("0");
    return model;
}

} // namespace kds
