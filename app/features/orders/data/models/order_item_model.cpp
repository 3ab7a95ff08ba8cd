#include "features/orders/data/models/order_item_model.h"

#include "features/orders/data/models/order_item_choice_model.h"
#include "features/orders/data/models/order_item_package_model.h"
#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_read_error.h"
#include "shared/data/models/model_reading.h"

namespace kds {

using namespace ticket_reading;

namespace {

OrderItemStatus itemStatusOf(const JsonValue& record) {
    // Unlike a ticket, a held item that is also done is done, and the item's own void does
    // not change its stage.
    if (hasJsonField(record, "void_noticed"))
        return OrderItemStatus::voidNoticed;
    if (hasJsonField(record, "done"))
        return OrderItemStatus::done;
    if (hasJsonField(record, "hold"))
        return OrderItemStatus::hold;
    if (hasJsonField(record, "ready"))
        return OrderItemStatus::ready;
    if (hasJsonField(record, "cooking"))
        return OrderItemStatus::cook;
    if (hasJsonField(record, "preparing"))
        return OrderItemStatus::preparing;
    return OrderItemStatus::notdone;
}

// The entries of "TicketItemChoice_" in the object's own order; an "ordinal" entry there is
// not an order, only a key to leave out.
QList<OrderItemChoiceEntity> choicesOf(const JsonValue& record, const Clock& clock) {
    QList<OrderItemChoiceEntity> choices;
    const auto value = jsonField(record, "TicketItemChoice_");
    const auto map = value ? asObject(*value) : std::nullopt;
    if (!map)
        return choices;
    for (const auto [key, choice] : *map) {
        if (key == "ordinal")
            continue;
        if (!choice.is_object())
            throw ModelReadError(QStringLiteral("choice \"%1\" is not a map").arg(toQString(key)));
        choices.append(OrderItemChoiceModel::fromMap(choice, clock));
    }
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

} // namespace

OrderItemModel OrderItemModel::fromMap(bool isOrderVoided, const JsonValue& record, std::optional<qint64> parentId,
                                       const Clock& clock) {
    model_reading::ensureObject(record, "ticket item");
    const ItemNestingGuard nesting;
    OrderItemEntity item;
    item.id = readId(record, "id");
    item.quantity = integerOrZero(record, "qty");
    item.information = decodedText(record, "information");
    item.note = decodedText(record, "note");
    item.course = integerOrZero(record, "course");
    item.menuName = decodedText(record, "menu_name").value_or(QString());
    item.status = itemStatusOf(record);
    item.isVoid = hasJsonField(record, "fk_void");
    item.isOrderVoided = isOrderVoided;
    item.doneAt = stageTime(record, "done");
    item.voidNoticedAt = stageTime(record, "void_noticed");
    item.preparing = stageTime(record, "preparing");
    item.cookingAt = stageTime(record, "cooking");
    item.readyAt = stageTime(record, "ready");
    item.holdAt = stageTime(record, "hold");
    item.menuPackage = integerOrZero(record, "menu_package");
    item.fkPrinterGroup = textOrNone(record, "fk_printer_group");
    item.fkCategoryKds = textOrNone(record, "fk_category_kds");
    item.fkCategoryKdsMany = idList(jsonField(record, "fk_category_kds_many"));
    item.fkCategoryMany = idList(jsonField(record, "fk_category_many"));
    item.selectedFkCategoryId = textOrNone(record, "fk_category");
    item.parentId = parentId;
    item.choices = choicesOf(record, clock);
    if (const auto package = jsonField(record, "Package_"); package && package->is_object())
        item.package = OrderItemPackageModel::fromMap(isOrderVoided, *package, item.id, clock);
    item.estimatedCookTime = readInt(record, "estimated_cook_time");
    item.ordinal = readInt(record, "ordinal");
    item.menuWeightable = readText(record, "menu_weightable") == QStringLiteral("1");
    item.menuPerWeight = realOrNone(record, "menu_per_weight");
    item.menuWeightUnit = textOrNone(record, "menu_weight_unit");
    item.weight = realOrNone(record, "weight");
    return fromEntity(item);
}

QList<QString> OrderItemModel::parseIdList(const std::optional<JsonValue>& value) {
    return idList(value);
}

std::optional<DateTime> OrderItemModel::parseTime(const std::optional<JsonValue>& value) {
    return stageTime(value);
}

} // namespace kds
