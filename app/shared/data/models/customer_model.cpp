#include "shared/data/models/customer_model.h"

#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

CustomerModel CustomerModel::fromMap(const JsonValue& record) {
    ensureObject(record, "customer");
    CustomerModel model;
    model.id = textForm(record, "id");
    model.branchId = textFormOr(record, "fk_branch", QString());
    model.title = textFormOr(record, "title", QStringLiteral("null"));
    model.firstName = textFormOr(record, "first_name", QString());
    model.lastName = textFormOr(record, "last_name", QString());
    model.type = textFormOr(record, "type", QString());
    return model;
}

} // namespace kds
