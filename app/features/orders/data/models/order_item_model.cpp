#include "features/orders/data/models/order_item_model.h"

#include "core/utils/response_util.h"

#include "features/orders/data/models/order_item_choice_model.h"
#include "features/orders/data/models/order_item_package_model.h"
#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_read_error.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;
using model_reading::setField;
using model_reading::setInteger;
using model_reading::setReal;
using model_reading::setTextOrEmpty;

namespace {

constexpr JsonKeys kItemKeys{
    "id",
    "qty",
    "information",
    "note",
    "course",
    "menu_name",
    "fk_void",
    "done",
    "void_noticed",
    "preparing",
    "cooking",
    "ready",
    "hold",
    "menu_package",
    "fk_printer_group",
    "fk_category_kds",
    "fk_category_kds_many",
    "fk_category_many",
    "fk_category",
    "TicketItemChoice_",
    "Package_",
    "estimated_cook_time",
    "ordinal",
    "menu_weightable",
    "menu_per_weight",
    "menu_weight_unit",
    "weight",
};

using ItemFields = JsonFields<kItemKeys.size()>;

OrderItemStatus itemStatusOf(const ItemFields& f) {
    // Unlike a ticket, a held item that is also done is done, and the item's own void does
    // not change its stage.
    if (f.has(kItemKeys("void_noticed")))
        return OrderItemStatus::voidNoticed;
    if (f.has(kItemKeys("done")))
        return OrderItemStatus::done;
    if (f.has(kItemKeys("hold")))
        return OrderItemStatus::hold;
    if (f.has(kItemKeys("ready")))
        return OrderItemStatus::ready;
    if (f.has(kItemKeys("cooking")))
        return OrderItemStatus::cook;
    if (f.has(kItemKeys("preparing")))
        return OrderItemStatus::preparing;
    return OrderItemStatus::notdone;
}

// The entries of "TicketItemChoice_" in the object's own order; an "ordinal" entry there is
// not an order, only a key to leave out.
QList<OrderItemChoiceEntity> choicesOf(const JsonValue& value, const Clock& clock) {
    QList<OrderItemChoiceEntity> choices;
    const auto map = asObject(value);
    if (!map)
        return choices;
    // Most items have no choices: their map holds the "ordinal" list alone and costs nothing.
    // The others' choices, one for each member beside that list, are made together and read
    // into in turn; a map without the list has one more, a map with it twice one fewer.
    if (const qsizetype expected = ResponseUtil::expectedRecords(*map); expected > 0) {
        choices.reserve(expected);
        choices.resize(expected);
    }
    qsizetype read = 0;
    for (const auto [key, choice] : *map) {
        if (key == "ordinal")
            continue;
        if (!choice.is_object())
            throw ModelReadError(QStringLiteral("choice \"%1\" is not a map").arg(toQString(key)));
        OrderItemChoiceEntity& entry =
            read < choices.size() ? choices.data()[read] : ResponseUtil::appendDefault(choices);
        ++read;
        // A choice that cannot be read fails its item, whose list goes with it.
        OrderItemChoiceModel::readInto(entry, choice, clock);
    }
    if (read < choices.size())
        choices.resize(read);
    return choices;
}

// Package items hold course lines, which may be package items themselves. Real menus nest
// two or three deep; the cap keeps the recursion short and every ticket read here within
// the nesting its snapshot form can be read back with (a line there sits five JSON levels
// below its parent, one more than in the server's form).
constexpr int kMaxItemNesting = 32;
thread_local int t_itemNesting = 0;

class ItemNestingGuard {
public:
    ItemNestingGuard() {
        if (t_itemNesting >= kMaxItemNesting)
            throw ModelReadError(QStringLiteral("package lines nest more than %1 deep").arg(kMaxItemNesting));
        ++t_itemNesting;
    }
    ~ItemNestingGuard() { --t_itemNesting; }
    ItemNestingGuard(const ItemNestingGuard&) = delete;
    ItemNestingGuard& operator=(const ItemNestingGuard&) = delete;
};

}  // namespace

OrderItemModel OrderItemModel::fromMap(bool isOrderVoided, const JsonValue& record, std::optional<qint64> parentId,
                                       const Clock& clock) {
    // Filled in place and returned as it is: an item is large, and each move of it costs.
    OrderItemModel model;
    readInto(model, isOrderVoided, record, parentId, clock);
    return model;
}

void OrderItemModel::readInto(OrderItemEntity& item, bool isOrderVoided, const JsonValue& record,
                              std::optional<qint64> parentId, const Clock& clock) {
    model_reading::ensureObject(record, "ticket item");
    const ItemNestingGuard nesting;
    const auto f = readJsonFields<kItemKeys>(record);
    item.kind = ValueKind::model;
    setInteger(item.id, f[kItemKeys("id")]);
    item.quantity = integerOrZero(f[kItemKeys("qty")]);
    setField(item.information, decodedText(f[kItemKeys("information")]));
    setField(item.note, decodedText(f[kItemKeys("note")]));
    item.course = integerOrZero(f[kItemKeys("course")]);
    setTextOrEmpty(item.menuName, decodedText(f[kItemKeys("menu_name")]));
    item.status = itemStatusOf(f);
    item.isVoid = f.has(kItemKeys("fk_void"));
    item.isOrderVoided = isOrderVoided;
    setStageTime(item.doneAt, f[kItemKeys("done")]);
    setStageTime(item.voidNoticedAt, f[kItemKeys("void_noticed")]);
    setStageTime(item.preparing, f[kItemKeys("preparing")]);
    setStageTime(item.cookingAt, f[kItemKeys("cooking")]);
    setStageTime(item.readyAt, f[kItemKeys("ready")]);
    setStageTime(item.holdAt, f[kItemKeys("hold")]);
    item.menuPackage = integerOrZero(f[kItemKeys("menu_package")]);
    setField(item.fkPrinterGroup, textOrNone(f[kItemKeys("fk_printer_group")]));
    setField(item.fkCategoryKds, textOrNone(f[kItemKeys("fk_category_kds")]));
    item.fkCategoryKdsMany = idList(f[kItemKeys("fk_category_kds_many")]);
    item.fkCategoryMany = idList(f[kItemKeys("fk_category_many")]);
    setField(item.selectedFkCategoryId, textOrNone(f[kItemKeys("fk_category")]));
    item.parentId = parentId;
    item.choices = choicesOf(f[kItemKeys("TicketItemChoice_")], clock);
    if (const JsonValue& package = f[kItemKeys("Package_")]; package.is_object())
        item.package = OrderItemPackageModel::fromMap(isOrderVoided, package, item.id, clock);
    setInteger(item.estimatedCookTime, f[kItemKeys("estimated_cook_time")]);
    setInteger(item.ordinal, f[kItemKeys("ordinal")]);
    item.menuWeightable = hasDigitTextForm(f[kItemKeys("menu_weightable")], '1');
    setReal(item.menuPerWeight, f[kItemKeys("menu_per_weight")]);
    setField(item.menuWeightUnit, textOrNone(f[kItemKeys("menu_weight_unit")]));
    setReal(item.weight, f[kItemKeys("weight")]);
}

QList<QString> OrderItemModel::parseIdList(const std::optional<JsonValue>& value) {
    return idList(value.value_or(JsonValue()));
}

std::optional<DateTime> OrderItemModel::parseTime(const std::optional<JsonValue>& value) {
    return stageTime(value.value_or(JsonValue()));
}

}  // namespace kds
