#include "shared/data/models/branch_model.h"

#include "core/utils/html_util.h"
#include "shared/data/models/model_read_error.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace model_reading;

BranchModel BranchModel::fromMap(const JsonValue& record) {
    ensureObject(record, "branch");
    const auto companyName = strictText(record, "company_name");
    if (!companyName) {
        throw ModelReadError(QStringLiteral("branch record has no \"company_name\""));
    }
    BranchModel model;
    model.companyName = *companyName;
    model.companyId = textFormOr(record, "fk_company", QString());
    model.id = textFormOr(record, "id", QString());
    model.name = HtmlUtil::decodeEntities(textFormOr(record, "name", QString()));
    model.country = strictText(record, "country").value_or(QString());
    model.timezone = strictText(record, "timezone").value_or(QString());
    return model;
}

void BranchModel::toMap(JsonWriter& writer) const {
    writer.startObject();
    writer.field("company_name", companyName);
    writer.field("fk_company", companyId);
    writer.field("id", id);
    writer.field("name", name);
    writer.field("country", country);
    writer.field("timezone", timezone);
    writer.endObject();
}

}  // namespace kds
