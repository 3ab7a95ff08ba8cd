/*
 * Fills a choice entry from one JSON object. fromMap makes a fresh model and hands it to readInto,
 * which does all the reading and also serves callers whose entry already sits in a list. The shape
 * of the record is checked before any field is written, then the members are looked up together
 * and copied over one by one.
 */
#include "features/orders/data/models/order_item_choice_model.h"

#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;
using model_reading::setField;
using model_reading::setInteger;
using model_reading::setTextOrEmpty;

namespace {

// A key has to be listed here before it can be used below: kChoiceKeys("...") gives the place of
// that key's value in f.
constexpr JsonKeys kChoiceKeys{
    "id",          "fk_choice_group",
    "fk_choice",   "choice_group_name",
    "choice_name", "choice_print_name",
    "choice_gst",  "choice_price",
    "choice_open", "choice_default_qty",
    "qty",         "total",
    "gst",         "note",
    "information", "created",
    "updated",
};

}  // namespace

OrderItemChoiceModel OrderItemChoiceModel::fromMap(const JsonValue& record, const Clock& clock) {
    OrderItemChoiceModel model;
    readInto(model, record, clock);
    return model;
}

void OrderItemChoiceModel::readInto(OrderItemChoiceEntity& model, const JsonValue& record, const Clock& clock) {
    model_reading::ensureObject(record, "choice");
    const auto f = readJsonFields<kChoiceKeys>(record);
    // The target may be a plain entity, whose constructor is not the model's, so the kind is set
    // here as well.
    model.kind = ValueKind::model;
    setInteger(model.id, f[kChoiceKeys("id")]);
    setInteger(model.fkChoiceGroup, f[kChoiceKeys("fk_choice_group")]);
    setInteger(model.fkChoice, f[kChoiceKeys("fk_choice")]);
    setTextOrEmpty(model.choiceGroupName, decodedText(f[kChoiceKeys("choice_group_name")]));
    setTextOrEmpty(model.choiceName, decodedText(f[kChoiceKeys("choice_name")]));
    setField(model.choicePrintName, decodedText(f[kChoiceKeys("choice_print_name")]));
    model.choiceGst = realOrZero(f[kChoiceKeys("choice_gst")]);
    model.choicePrice = realOrZero(f[kChoiceKeys("choice_price")]);
    model.choiceOpen = integerOrZero(f[kChoiceKeys("choice_open")]);
    setInteger(model.choiceDefaultQty, f[kChoiceKeys("choice_default_qty")]);
    model.qty = integerOrZero(f[kChoiceKeys("qty")]);
    model.total = realOrZero(f[kChoiceKeys("total")]);
    model.gst = realOrZero(f[kChoiceKeys("gst")]);
    setField(model.note, decodedText(f[kChoiceKeys("note")]));
    setField(model.information, decodedText(f[kChoiceKeys("information")]));
    // The entity's created always holds a time, so the reading goes through a local optional and
    // the clock is asked only when that stays empty. updated has no such fallback.
    std::optional<DateTime> created;
    setDateText(created, f[kChoiceKeys("created")]);
    model.created = created ? *created : clock.now().toLocal();
    setDateText(model.updated, f[kChoiceKeys("updated")]);
}

}  // namespace kds
