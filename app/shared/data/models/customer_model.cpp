/*
 * Builds a customer from a ticket's record by first collecting the wanted members and then reading
 * each as a text.
 */
#include "shared/data/models/customer_model.h"

#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

namespace {

// Both the pass over the record and the slots of its result go by this list, so a newly read key
// must be added here too.
constexpr JsonKeys kCustomerKeys{"id", "fk_branch", "title", "first_name", "last_name", "type"};

}  // namespace

CustomerModel CustomerModel::fromMap(const JsonValue& record) {
    ensureObject(record, "customer");
    // One pass over the members; texts are shared while a decode's JsonTextSharing scope lives.
    const auto f = readJsonFields<kCustomerKeys>(record);
    CustomerModel model;
    // The id may end as none; the other fields fall back to a text.
    setField(model.id, readSharedText(f[kCustomerKeys("id")]));
    model.branchId = readSharedText(f[kCustomerKeys("fk_branch")]).value_or(QString());
    // This is a four-letter text, so an emptiness test does not find a missing title.
    model.title = readSharedText(f[kCustomerKeys("title")]).value_or(QStringLiteral("null"));
    setTextOrEmpty(model.firstName, readSharedText(f[kCustomerKeys("first_name")]));
    model.lastName = readSharedText(f[kCustomerKeys("last_name")]).value_or(QString());
    setTextOrEmpty(model.type, readSharedText(f[kCustomerKeys("type")]));
    return model;
}

}  // namespace kds
