#include "features/orders/data/models/order_bistro_group_model.h"

#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;
using model_reading::setField;

namespace {

constexpr JsonKeys kGroupKeys{
    "id",   "fk_branch", "code",    "person",    "hold",    "void_noticed",
    "done", "ready",     "cooking", "preparing", "created", "updated",
};

using GroupFields = JsonFields<kGroupKeys.size()>;

OrderBistroGroupStatus bistroGroupStatusOf(const GroupFields& f) {
    // Unlike a ticket, a held group stays held even after its void was noticed.
    if (f.has(kGroupKeys("hold")) && !f.has(kGroupKeys("done")))
        return OrderBistroGroupStatus::hold;
    if (f.has(kGroupKeys("void_noticed")))
        return OrderBistroGroupStatus::voidNoticed;
    if (f.has(kGroupKeys("done")))
        return OrderBistroGroupStatus::done;
    if (f.has(kGroupKeys("ready")))
        return OrderBistroGroupStatus::ready;
    if (f.has(kGroupKeys("cooking")))
        return OrderBistroGroupStatus::cook;
    return OrderBistroGroupStatus::process;
}

}  // namespace

OrderBistroGroupModel OrderBistroGroupModel::fromMap(const JsonValue& record) {
    model_reading::ensureObject(record, "bistro group");
    const auto f = readJsonFields<kGroupKeys>(record);
    OrderBistroGroupModel model;
    setField(model.id, readInt(f[kGroupKeys("id")]));
    setField(model.fkBranch, readInt(f[kGroupKeys("fk_branch")]));
    model.code = textOrNone(f[kGroupKeys("code")]).value_or(QStringLiteral("null"));
    model.person = integerOrZero(f[kGroupKeys("person")]);
    model.status = bistroGroupStatusOf(f);
    setDateText(model.preparing, f[kGroupKeys("preparing")]);
    setDateText(model.created, f[kGroupKeys("created")]);
    setDateText(model.updated, f[kGroupKeys("updated")]);
    return model;
}

}  // namespace kds
