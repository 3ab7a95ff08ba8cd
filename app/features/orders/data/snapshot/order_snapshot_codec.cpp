#include "features/orders/data/snapshot/order_snapshot_codec.h"

#include "core/enums/enums.h"
#include "shared/data/models/table_model.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace kds {

SnapshotReadError::SnapshotReadError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// --- Writing ------------------------------------------------------------------------------

// A local time is written as its wall-clock reading without a zone, which reads back to
// the earlier of the two instants when a daylight-saving change repeats that reading. A
// time in the second pass is therefore followed by its offset ("+10:00"), so it keeps its
// instant; every other local time is written as it always was.
QString snapshotTimeText(const DateTime& time) {
    QString text = time.toIsoString();
    if (!time.isLocal()) {
        return text;
    }
    const DateParts wall = time.parts();
    const std::optional<DateTime> plain = DateTime::fromParts(DateTime::Spec::Local, wall.year, wall.month, wall.day,
                                                              wall.hour, wall.minute, wall.second, wall.microsecond);
    const int offset = time.offsetFromUtcSeconds();
    if (plain == time || offset % 60 != 0) {
        return text;
    }
    const int minutes = std::abs(offset) / 60;
    text += QLatin1Char(offset < 0 ? '-' : '+');
    text += QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

void writeDate(JsonWriter& writer, const char* key, const std::optional<DateTime>& time) {
    writer.key(key);
    if (time) {
        writer.value(snapshotTimeText(*time));
    } else {
        writer.null();
    }
}

template <typename E>
void writeEnum(JsonWriter& writer, const char* key, const std::optional<E>& value) {
    writer.key(key);
    if (value) {
        writer.value(enumNameView(*value));
    } else {
        writer.null();
    }
}

void writeTexts(JsonWriter& writer, const char* key, const QList<QString>& texts) {
    writer.key(key);
    writer.startArray();
    for (const QString& text : texts) {
        writer.value(text);
    }
    writer.endArray();
}

void encodeUser(JsonWriter& writer, const char* key, const std::optional<TicketUserEntity>& user) {
    writer.key(key);
    if (!user) {
        writer.null();
        return;
    }
    writer.startObject();
    writer.field("id", user->id);
    writer.field("fk_device", user->fkDevice);
    writer.field("username", user->username);
    writer.field("name", user->name);
    writer.field("type", user->type);
    writer.field("is_active", user->isActive);
    writer.endObject();
}

void encodeCustomer(JsonWriter& writer, const std::optional<CustomerEntity>& customer) {
    writer.key("customer");
    if (!customer) {
        writer.null();
        return;
    }
    writer.startObject();
    writer.field("id", customer->id);
    writer.field("fk_branch", customer->branchId);
    writer.field("title", customer->title);
    writer.field("first_name", customer->firstName);
    writer.field("last_name", customer->lastName);
    writer.field("type", customer->type);
    writer.endObject();
}

void encodeBistroGroup(JsonWriter& writer, const std::optional<OrderBistroGroupEntity>& group) {
    writer.key("bistro_group");
    if (!group) {
        writer.null();
        return;
    }
    writer.startObject();
    writer.field("id", group->id);
    writer.field("fk_branch", group->fkBranch);
    writer.field("code", group->code);
    writer.field("person", group->person);
    writeEnum(writer, "status", group->status);
    writeDate(writer, "preparing", group->preparing);
    writeDate(writer, "created", group->created);
    writeDate(writer, "done", group->done);
    writeDate(writer, "updated", group->updated);
    writer.endObject();
}

void encodeTable(JsonWriter& writer, const std::optional<TableEntity>& table) {
    writer.key("table");
    if (!table) {
        writer.null();
        return;
    }
    TableModel::fromEntity(*table).toMap(writer);
}

void encodeTicketTable(JsonWriter& writer, const TicketTableEntity& table) {
    writer.startObject();
    writer.field("id", table.id);
    writer.field("name", table.name);
    writer.field("fk_area", table.fkArea);
    writer.field("area_name", table.areaName);
    writer.endObject();
}

void encodeChoice(JsonWriter& writer, const OrderItemChoiceEntity& choice) {
    writer.startObject();
    writer.field("id", choice.id);
    writer.field("fk_choice_group", choice.fkChoiceGroup);
    writer.field("fk_choice", choice.fkChoice);
    writer.field("choice_group_name", choice.choiceGroupName);
    writer.field("choice_name", choice.choiceName);
    writer.field("choice_print_name", choice.choicePrintName);
    writer.field("choice_gst", choice.choiceGst);
    writer.field("choice_price", choice.choicePrice);
    writer.field("choice_open", choice.choiceOpen);
    writer.field("choice_default_qty", choice.choiceDefaultQty);
    writer.field("qty", choice.qty);
    writer.field("total", choice.total);
    writer.field("gst", choice.gst);
    writer.field("note", choice.note);
    writer.field("information", choice.information);
    writeDate(writer, "created", choice.created);
    writeDate(writer, "updated", choice.updated);
    writer.endObject();
}

void encodePackage(JsonWriter& writer, const std::optional<OrderItemPackageEntity>& package) {
    writer.key("package");
    if (!package) {
        writer.null();
        return;
    }
    writer.startObject();
    writer.key("courses");
    writer.startArray();
    for (const OrderItemCourseEntity& course : package->courses) {
        writer.startObject();
        writer.field("name", course.name);
        writer.field("course_number", course.courseNumber);
        writer.key("items");
        writer.startArray();
        for (const OrderItemEntity& item : course.items) {
            OrderSnapshotCodec::encodeItem(item, writer);
        }
        writer.endArray();
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
}

// --- Reading ------------------------------------------------------------------------------

// Any number cut to its whole part; none for every other kind and for numbers beyond the
// 64-bit range.
std::optional<qint64> readSnapshotInt(const JsonValue& object, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_int64()) {
        return value->get_int64().value();
    }
    if (value->is_uint64()) {
        return std::nullopt;
    }
    if (value->is_double()) {
        const double whole = std::trunc(value->get_double().value());
        // 2^63 is exactly representable; anything from it up does not fit.
        if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<qint64>(whole);
    }
    return std::nullopt;
}

qint64 readSnapshotIntOr(const JsonValue& object, std::string_view key, qint64 fallback) {
    return readSnapshotInt(object, key).value_or(fallback);
}

// Any number as a real.
std::optional<double> readSnapshotDouble(const JsonValue& object, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_int64()) {
        return static_cast<double>(value->get_int64().value());
    }
    if (value->is_uint64()) {
        return static_cast<double>(value->get_uint64().value());
    }
    if (value->is_double()) {
        return value->get_double().value();
    }
    return std::nullopt;
}

// A number in the kind it is stored in.
std::optional<NumberValue> readSnapshotNumber(const JsonValue& object, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_int64()) {
        return NumberValue(static_cast<qint64>(value->get_int64().value()));
    }
    if (value->is_uint64()) {
        return NumberValue(static_cast<double>(value->get_uint64().value()));
    }
    if (value->is_double()) {
        return NumberValue(value->get_double().value());
    }
    return std::nullopt;
}

// The strict form: absent or null is none, a string its text, anything else ends the
// reading.
std::optional<QString> readSnapshotText(const JsonValue& object, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(object, key);
    if (!value) {
        return std::nullopt;
    }
    std::optional<QString> text = asString(*value);
    if (!text) {
        // The value itself stays out of the message: it may be a guest's name or a note.
        throw SnapshotReadError(QStringLiteral("The snapshot key \"%1\" does not hold a text").arg(toQString(key)));
    }
    return text;
}

QString readSnapshotTextOrEmpty(const JsonValue& object, std::string_view key) {
    return readSnapshotText(object, key).value_or(QString());
}

std::optional<DateTime> readSnapshotDate(const JsonValue& object, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(object, key);
    const std::optional<QString> text = value ? asString(*value) : std::nullopt;
    if (!text) {
        return std::nullopt;
    }
    const std::optional<DateTime> time = DateTime::parseIso(*text);
    // The snapshot writes UTC with "Z" and a local time without a zone or, in a repeated
    // hour, with its offset: a time with an offset is a local one.
    if (time && time->isUtc()) {
        const QStringView trimmed = QStringView(*text).trimmed();
        if (!trimmed.endsWith(u'Z') && !trimmed.endsWith(u'z')) {
            return time->toLocal();
        }
    }
    return time;
}

template <typename E>
std::optional<E> readSnapshotEnum(const JsonValue& object, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(object, key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return fromName<E>(value->get_string().value());
}

// true only for the value true.
bool readSnapshotTrue(const JsonValue& object, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(object, key);
    return value && value->is_bool() && value->get_bool().value();
}

std::optional<JsonValue> readSnapshotObject(const JsonValue& object, std::string_view key) {
    std::optional<JsonValue> value = jsonField(object, key);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    return value;
}

// The elements that are objects; anything but a list gives none of them.
QList<JsonValue> readSnapshotObjects(const JsonValue& object, std::string_view key) {
    QList<JsonValue> objects;
    const std::optional<JsonValue> value = jsonField(object, key);
    const std::optional<JsonArray> list = value ? asArray(*value) : std::nullopt;
    if (!list) {
        return objects;
    }
    for (const JsonValue element : *list) {
        if (element.is_object()) {
            objects.append(element);
        }
    }
    return objects;
}

// Every element in its text form (null as "null").
QList<QString> readSnapshotTexts(const JsonValue& object, std::string_view key) {
    QList<QString> texts;
    const std::optional<JsonValue> value = jsonField(object, key);
    const std::optional<JsonArray> list = value ? asArray(*value) : std::nullopt;
    if (!list) {
        return texts;
    }
    for (const JsonValue element : *list) {
        texts.append(jsonTextForm(element));
    }
    return texts;
}

std::optional<TicketUserEntity> decodeUser(const JsonValue& ticket, std::string_view key) {
    const std::optional<JsonValue> object = readSnapshotObject(ticket, key);
    if (!object) {
        return std::nullopt;
    }
    TicketUserEntity user;
    user.id = readSnapshotInt(*object, "id");
    user.fkDevice = readSnapshotInt(*object, "fk_device");
    user.username = readSnapshotTextOrEmpty(*object, "username");
    user.name = readSnapshotTextOrEmpty(*object, "name");
    user.type = readSnapshotText(*object, "type");
    // Inactive only when stored so; older or partial records count as active.
    const std::optional<JsonValue> active = jsonField(*object, "is_active");
    user.isActive = !(active && active->is_bool() && !active->get_bool().value());
    return user;
}

std::optional<CustomerEntity> decodeCustomer(const JsonValue& ticket) {
    const std::optional<JsonValue> object = readSnapshotObject(ticket, "customer");
    if (!object) {
        return std::nullopt;
    }
    CustomerEntity customer;
    customer.id = readSnapshotText(*object, "id");
    customer.branchId = readSnapshotText(*object, "fk_branch");
    customer.title = readSnapshotTextOrEmpty(*object, "title");
    customer.firstName = readSnapshotTextOrEmpty(*object, "first_name");
    customer.lastName = readSnapshotText(*object, "last_name");
    customer.type = readSnapshotTextOrEmpty(*object, "type");
    return customer;
}

std::optional<OrderBistroGroupEntity> decodeBistroGroup(const JsonValue& ticket) {
    const std::optional<JsonValue> object = readSnapshotObject(ticket, "bistro_group");
    if (!object) {
        return std::nullopt;
    }
    OrderBistroGroupEntity group;
    group.id = readSnapshotInt(*object, "id");
    group.fkBranch = readSnapshotInt(*object, "fk_branch");
    group.code = readSnapshotTextOrEmpty(*object, "code");
    group.person = readSnapshotIntOr(*object, "person", 0);
    group.status = readSnapshotEnum<OrderBistroGroupStatus>(*object, "status");
    group.preparing = readSnapshotDate(*object, "preparing");
    group.created = readSnapshotDate(*object, "created");
    group.done = readSnapshotDate(*object, "done");
    group.updated = readSnapshotDate(*object, "updated");
    return group;
}

std::optional<TableEntity> decodeTable(const JsonValue& ticket) {
    const std::optional<JsonValue> object = readSnapshotObject(ticket, "table");
    if (!object) {
        return std::nullopt;
    }
    TableEntity table;
    table.id = readSnapshotText(*object, "id");
    table.branchId = readSnapshotText(*object, "fk_branch");
    table.areaId = readSnapshotText(*object, "fk_area");
    table.name = readSnapshotTextOrEmpty(*object, "name");
    table.areaName = readSnapshotText(*object, "area_name");
    table.capacity = readSnapshotInt(*object, "capacity");
    table.shape = readSnapshotText(*object, "shape");
    table.width = readSnapshotNumber(*object, "width");
    table.length = readSnapshotNumber(*object, "length");
    table.positionX = readSnapshotNumber(*object, "position_x");
    table.positionY = readSnapshotNumber(*object, "position_y");
    table.rotation = readSnapshotNumber(*object, "rotation");
    table.ordinal = readSnapshotInt(*object, "ordinal");
    if (const std::optional<JsonValue> active = jsonField(*object, "active")) {
        if (!active->is_bool()) {
            throw SnapshotReadError(QStringLiteral("The snapshot key \"active\" does not hold a truth value"));
        }
        table.active = active->get_bool().value();
    }
    return table;
}

TicketTableEntity decodeTicketTable(const JsonValue& object) {
    TicketTableEntity table;
    table.id = readSnapshotInt(object, "id");
    table.name = readSnapshotTextOrEmpty(object, "name");
    table.fkArea = readSnapshotInt(object, "fk_area");
    table.areaName = readSnapshotText(object, "area_name");
    return table;
}

DateTime epochAsLocal() {
    return DateTime().toLocal();
}

OrderItemChoiceEntity decodeChoice(const JsonValue& object) {
    OrderItemChoiceEntity choice;
    choice.id = readSnapshotInt(object, "id");
    choice.fkChoiceGroup = readSnapshotInt(object, "fk_choice_group");
    choice.fkChoice = readSnapshotInt(object, "fk_choice");
    choice.choiceGroupName = readSnapshotTextOrEmpty(object, "choice_group_name");
    choice.choiceName = readSnapshotTextOrEmpty(object, "choice_name");
    choice.choicePrintName = readSnapshotText(object, "choice_print_name");
    choice.choiceGst = readSnapshotDouble(object, "choice_gst").value_or(0.0);
    choice.choicePrice = readSnapshotDouble(object, "choice_price").value_or(0.0);
    choice.choiceOpen = readSnapshotIntOr(object, "choice_open", 0);
    choice.choiceDefaultQty = readSnapshotInt(object, "choice_default_qty");
    choice.qty = readSnapshotIntOr(object, "qty", 0);
    choice.total = readSnapshotDouble(object, "total").value_or(0.0);
    choice.gst = readSnapshotDouble(object, "gst").value_or(0.0);
    choice.note = readSnapshotText(object, "note");
    choice.information = readSnapshotText(object, "information");
    // A fixed instant, never "now": reading the same snapshot twice gives equal choices.
    choice.created = readSnapshotDate(object, "created").value_or(epochAsLocal());
    choice.updated = readSnapshotDate(object, "updated");
    return choice;
}

std::optional<OrderItemPackageEntity> decodePackage(const JsonValue& item) {
    const std::optional<JsonValue> object = readSnapshotObject(item, "package");
    if (!object) {
        return std::nullopt;
    }
    OrderItemPackageEntity package;
    for (const JsonValue& courseObject : readSnapshotObjects(*object, "courses")) {
        OrderItemCourseEntity course;
        course.name = readSnapshotTextOrEmpty(courseObject, "name");
        course.courseNumber = readSnapshotIntOr(courseObject, "course_number", 0);
        for (const JsonValue& itemObject : readSnapshotObjects(courseObject, "items")) {
            course.items.append(OrderSnapshotCodec::decodeItem(itemObject));
        }
        package.courses.append(std::move(course));
    }
    return package;
}

}  // namespace

void OrderSnapshotCodec::encodeItem(const OrderItemEntity& item, JsonWriter& writer) {
    writer.startObject();
    writer.field("id", item.id);
    writer.field("quantity", item.quantity);
    writer.field("information", item.information);
    writer.field("note", item.note);
    writer.field("course", item.course);
    writer.field("menu_name", item.menuName);
    writeEnum(writer, "status", std::optional<OrderItemStatus>(item.status));
    writer.field("is_void", item.isVoid);
    writer.field("is_order_voided", item.isOrderVoided);
    writeDate(writer, "done_at", item.doneAt);
    writeDate(writer, "void_noticed_at", item.voidNoticedAt);
    writeDate(writer, "preparing", item.preparing);
    writeDate(writer, "cooking_at", item.cookingAt);
    writeDate(writer, "ready_at", item.readyAt);
    writeDate(writer, "hold_at", item.holdAt);
    writer.field("menu_package", item.menuPackage);
    writer.field("fk_printer_group", item.fkPrinterGroup);
    writer.field("fk_category_kds", item.fkCategoryKds);
    writeTexts(writer, "fk_category_kds_many", item.fkCategoryKdsMany);
    writeTexts(writer, "fk_category_many", item.fkCategoryMany);
    writer.field("selected_fk_category_id", item.selectedFkCategoryId);
    writer.field("parent_id", item.parentId);
    writer.key("choices");
    writer.startArray();
    for (const OrderItemChoiceEntity& choice : item.choices) {
        encodeChoice(writer, choice);
    }
    writer.endArray();
    encodePackage(writer, item.package);
    writer.field("estimated_cook_time", item.estimatedCookTime);
    writer.field("ordinal", item.ordinal);
    writer.field("menu_weightable", item.menuWeightable);
    writer.field("menu_per_weight", item.menuPerWeight);
    writer.field("menu_weight_unit", item.menuWeightUnit);
    writer.field("weight", item.weight);
    writer.endObject();
}

OrderItemEntity OrderSnapshotCodec::decodeItem(const JsonValue& object) {
    OrderItemEntity item;
    item.id = readSnapshotInt(object, "id");
    item.quantity = readSnapshotIntOr(object, "quantity", 0);
    item.information = readSnapshotText(object, "information");
    item.note = readSnapshotText(object, "note");
    item.course = readSnapshotIntOr(object, "course", 0);
    item.menuName = readSnapshotTextOrEmpty(object, "menu_name");
    item.status = readSnapshotEnum<OrderItemStatus>(object, "status").value_or(OrderItemStatus::notdone);
    item.isVoid = readSnapshotTrue(object, "is_void");
    item.isOrderVoided = readSnapshotTrue(object, "is_order_voided");
    item.doneAt = readSnapshotDate(object, "done_at");
    item.voidNoticedAt = readSnapshotDate(object, "void_noticed_at");
    item.preparing = readSnapshotDate(object, "preparing");
    item.cookingAt = readSnapshotDate(object, "cooking_at");
    item.readyAt = readSnapshotDate(object, "ready_at");
    item.holdAt = readSnapshotDate(object, "hold_at");
    item.menuPackage = readSnapshotIntOr(object, "menu_package", 0);
    item.fkPrinterGroup = readSnapshotText(object, "fk_printer_group");
    item.fkCategoryKds = readSnapshotText(object, "fk_category_kds");
    item.fkCategoryKdsMany = readSnapshotTexts(object, "fk_category_kds_many");
    item.fkCategoryMany = readSnapshotTexts(object, "fk_category_many");
    item.selectedFkCategoryId = readSnapshotText(object, "selected_fk_category_id");
    item.parentId = readSnapshotInt(object, "parent_id");
    for (const JsonValue& choice : readSnapshotObjects(object, "choices")) {
        item.choices.append(decodeChoice(choice));
    }
    item.package = decodePackage(object);
    item.estimatedCookTime = readSnapshotInt(object, "estimated_cook_time");
    item.ordinal = readSnapshotInt(object, "ordinal");
    item.menuWeightable = readSnapshotTrue(object, "menu_weightable");
    item.menuPerWeight = readSnapshotDouble(object, "menu_per_weight");
    item.menuWeightUnit = readSnapshotText(object, "menu_weight_unit");
    item.weight = readSnapshotDouble(object, "weight");
    return item;
}

void OrderSnapshotCodec::encodeOrder(const OrderEntity& order, JsonWriter& writer) {
    writer.startObject();
    writer.field("id", order->id);
    writer.field("fk_table", order->fkTable);
    writer.field("fk_customer", order->fkCustomer);
    writer.field("note", order->note);
    writer.field("barcode", order->barcode);
    writer.field("daily_number", order->dailyNumber);
    writer.key("items");
    writer.startArray();
    for (const OrderItemEntity& item : order->orderItems) {
        encodeItem(item, writer);
    }
    writer.endArray();
    writeEnum(writer, "type", order->type);
    writeEnum(writer, "status", order->status);
    writeDate(writer, "created_at", order->created);
    writeDate(writer, "updated_at", order->updated);
    writeDate(writer, "finished_at", order->done);
    writeDate(writer, "delivery_time", order->eta);
    writeDate(writer, "preparing_at", order->preparing);
    writeDate(writer, "cooking_at", order->cooking);
    writeDate(writer, "ready_at", order->ready);
    writeDate(writer, "hold_at", order->hold);
    writeDate(writer, "pick_up_preparing_at", order->pickUpPreparingAt);
    writeDate(writer, "pick_up_ready_at", order->pickUpReadyAt);
    writeDate(writer, "pick_up_closed_at", order->pickUpClosedAt);
    writeDate(writer, "pick_up_at", order->pickupAt);
    writeDate(writer, "void_notice", order->voidNoticed);
    writer.field("fk_bistro_group", order->fkBistroGroup);
    encodeBistroGroup(writer, order->bistroGroup);
    writer.field("guest", order->guest);
    encodeCustomer(writer, order->customer);
    encodeTable(writer, order->table);
    writer.field("status_ticket", order->statusTicket);
    writer.key("ticket_tables");
    writer.startArray();
    for (const TicketTableEntity& table : order->ticketTables) {
        encodeTicketTable(writer, table);
    }
    writer.endArray();
    encodeUser(writer, "user_alias", order->userAlias);
    encodeUser(writer, "user", order->user);
    encodeUser(writer, "user_update", order->userUpdate);
    writer.field("device_label", order->deviceLabel);
    writer.endObject();
}

OrderEntity OrderSnapshotCodec::decodeOrder(const JsonValue& object) {
    OrderFields order;
    order.id = readSnapshotInt(object, "id");
    order.fkTable = readSnapshotInt(object, "fk_table");
    order.fkCustomer = readSnapshotInt(object, "fk_customer");
    order.note = readSnapshotText(object, "note");
    order.barcode = readSnapshotTextOrEmpty(object, "barcode");
    order.dailyNumber = readSnapshotTextOrEmpty(object, "daily_number");
    for (const JsonValue& item : readSnapshotObjects(object, "items")) {
        order.orderItems.append(decodeItem(item));
    }
    order.type = readSnapshotEnum<OrderType>(object, "type");
    order.status = readSnapshotEnum<OrderStatus>(object, "status");
    order.created = readSnapshotDate(object, "created_at");
    order.updated = readSnapshotDate(object, "updated_at");
    order.done = readSnapshotDate(object, "finished_at");
    order.eta = readSnapshotDate(object, "delivery_time");
    order.preparing = readSnapshotDate(object, "preparing_at");
    order.cooking = readSnapshotDate(object, "cooking_at");
    order.ready = readSnapshotDate(object, "ready_at");
    order.hold = readSnapshotDate(object, "hold_at");
    order.pickUpPreparingAt = readSnapshotDate(object, "pick_up_preparing_at");
    order.pickUpReadyAt = readSnapshotDate(object, "pick_up_ready_at");
    order.pickUpClosedAt = readSnapshotDate(object, "pick_up_closed_at");
    order.pickupAt = readSnapshotDate(object, "pick_up_at");
    order.voidNoticed = readSnapshotDate(object, "void_notice");
    order.fkBistroGroup = readSnapshotInt(object, "fk_bistro_group");
    order.bistroGroup = decodeBistroGroup(object);
    order.guest = readSnapshotText(object, "guest");
    order.customer = decodeCustomer(object);
    order.table = decodeTable(object);
    order.statusTicket = readSnapshotTextOrEmpty(object, "status_ticket");
    for (const JsonValue& table : readSnapshotObjects(object, "ticket_tables")) {
        order.ticketTables.append(decodeTicketTable(table));
    }
    order.userAlias = decodeUser(object, "user_alias");
    order.user = decodeUser(object, "user");
    order.userUpdate = decodeUser(object, "user_update");
    order.deviceLabel = readSnapshotText(object, "device_label");
    return OrderEntity(std::move(order));
}

}  // namespace kds
