#include "features/orders/data/models/order_item_choice_model.h"

#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;

OrderItemChoiceModel OrderItemChoiceModel::fromMap(const JsonValue& record, const Clock& clock) {
    model_reading::ensureObject(record, "choice");
    OrderItemChoiceModel model;
    model.id = readInt(record, "id");
    model.fkChoiceGroup = readId(record, "fk_choice_group");
    model.fkChoice = readId(record, "fk_choice");
    model.choiceGroupName = decodedText(record, "choice_group_name").value_or(QString());
    model.choiceName = decodedText(record, "choice_name").value_or(QString());
    model.choicePrintName = decodedText(record, "choice_print_name");
    model.choiceGst = realOrZero(record, "choice_gst");
    model.choicePrice = realOrZero(record, "choice_price");
    model.choiceOpen = integerOrZero(record, "choice_open");
    model.choiceDefaultQty = readInt(record, "choice_default_qty");
    model.qty = integerOrZero(record, "qty");
    model.total = realOrZero(record, "total");
    model.gst = realOrZero(record, "gst");
    model.note = decodedText(record, "note");
    model.information = decodedText(record, "information");
    model.created = dateText(record, "created").value_or(clock.now().toLocal());
    model.updated = dateText(record, "updated");
    return model;
}

} // namespace kds
