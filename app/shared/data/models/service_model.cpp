#include "shared/data/models/service_model.h"

#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

ServiceModel ServiceModel::fromMap(const JsonValue& record) {
    ensureObject(record, "service");
    ServiceModel model;
    model.id = integerParse(record, "id").value_or(0);
    model.name = textFormOr(record, "name", QString());
    model.icon = textFormOr(record, "icon", QString());
    model.ordinal = integerParse(record, "ordinal").value_or(0);
    model.pos = integerParse(record, "pos").value_or(0);
    model.onlineOrder = integerParse(record, "onlineorder").value_or(0);
    model.tableOrder = integerParse(record, "tableorder").value_or(0);
    model.active = integerParse(record, "active").value_or(0);
    return model;
}

}  // namespace kds
