#include "features/orders/data/models/order_bistro_group_model.h"

#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;

namespace {

OrderBistroGroupStatus bistroGroupStatusOf(const JsonValue& record) {
    // Unlike a ticket, a held group stays held even after its void was noticed.
    if (hasJsonField(record, "hold") && !hasJsonField(record, "done"))
        return OrderBistroGroupStatus::hold;
    if (hasJsonField(record, "void_noticed"))
        return OrderBistroGroupStatus::voidNoticed;
    if (hasJsonField(record, "done"))
        return OrderBistroGroupStatus::done;
    if (hasJsonField(record, "ready"))
        return OrderBistroGroupStatus::ready;
    if (hasJsonField(record, "cooking"))
        return OrderBistroGroupStatus::cook;
    return OrderBistroGroupStatus::process;
}

} // namespace

OrderBistroGroupModel OrderBistroGroupModel::fromMap(const JsonValue& record) {
    model_reading::ensureObject(record, "bistro group");
    OrderBistroGroupModel model;
    model.id = readInt(record, "id");
    model.fkBranch = readInt(record, "fk_branch");
    model.code = textOrNone(record, "code").value_or(QStringLiteral("null"));
    model.person = integerOrZero(record, "person");
    model.status = bistroGroupStatusOf(record);
    model.preparing = dateText(record, "preparing");
    model.created = dateText(record, "created");
    model.updated = dateText(record, "updated");
    return model;
}

} // namespace kds
