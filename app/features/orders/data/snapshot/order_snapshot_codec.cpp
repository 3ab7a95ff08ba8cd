/*
 * Writes an order ticket as one JSON object and rebuilds the ticket from such an object. Writing
 * runs from encodeOrder through encodeItem to the small encoders, which send keys and values
 * straight to one JsonWriter, so the order of the calls is the order of the keys. Reading mirrors
 * it from decodeOrder: the JsonKeys tables name the members, readJsonFields collects them and the
 * readSnapshot helpers convert them. Numbers and dates that do not read become none or a default,
 * while a text of the wrong kind throws SnapshotReadError. Items and packages call each other in
 * both directions, since a course holds whole items.
 */
#include "features/orders/data/snapshot/order_snapshot_codec.h"

#include "core/enums/enums.h"
#include "shared/data/models/table_model.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace kds {

// std::runtime_error keeps a std::string, so the message is held as UTF-8; a catcher that wants a
// QString has to convert what() back from UTF-8.
SnapshotReadError::SnapshotReadError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// --- Writing ------------------------------------------------------------------------------

// A local time is written as its wall-clock reading without a zone, which reads back to
// the earlier of the two instants when a daylight-saving change repeats that reading. A
// time in the second pass is therefore followed by its offset ("+10:00"), so it keeps its
// instant; every other local time is written as it always was.
QString snapshotTimeText(const DateTime& time) {
    // This text is the final answer for a UTC time and for nearly every local one; the rest of the
    // function only decides whether an offset has to follow it.
    QString text = time.toIsoString();
    if (!time.isLocal()) {
        return text;
    }
    // Rebuilds the time from its wall-clock parts alone, as a reader of the plain text has to. In
    // a zone that falls back from +11:00 to +10:00, 02:30 happens twice: the first pass comes back
    // equal to the time given, the second comes back one hour too early and so needs its offset.
    const DateParts wall = time.parts();
    const std::optional<DateTime> plain = DateTime::fromParts(DateTime::Spec::Local, wall.year, wall.month, wall.day,
                                                              wall.hour, wall.minute, wall.second, wall.microsecond);
    const int offset = time.offsetFromUtcSeconds();
    // An optional without a value equals no time, so a reading that fromParts refuses goes on to
    // get its offset too. An offset that is not made of whole minutes cannot be put in the hour
    // and minute form below, so its text stays plain.
    if (plain == time || offset % 60 != 0) {
        return text;
    }
    // 36000 seconds give 600 minutes and "+10:00"; -12600 seconds give 210 minutes and "-03:30".
    // The sign is taken from the offset itself because minutes has lost it: at -1800 seconds the
    // hour part is 00 and could not carry one.
    const int minutes = std::abs(offset) / 60;
    text += QLatin1Char(offset < 0 ? '-' : '+');
    text +=
        QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// The key is written even when there is no time. That keeps the members of an object in the same
// places whatever the ticket holds, which is the order the key tables of the reading half count
// on.
void writeDate(JsonWriter& writer, const char* key, const std::optional<DateTime>& time) {
    writer.key(key);
    if (time) {
        writer.value(snapshotTimeText(*time));
    } else {
        writer.null();
    }
}

// Stores the name of the value rather than its number, so reordering an enum leaves saved boards
// readable, while renaming a value changes what readSnapshotEnum has to recognise in boards saved
// before.
template <typename E>
void writeEnum(JsonWriter& writer, const char* key, const std::optional<E>& value) {
    writer.key(key);
    if (value) {
        writer.value(enumNameView(*value));
    } else {
        writer.null();
    }
}

// An empty list is written as an empty array, not as null; snapshotTextsOf reads both back as an
// empty list.
void writeTexts(JsonWriter& writer, const char* key, const QList<QString>& texts) {
    writer.key(key);
    writer.startArray();
    for (const QString& text : texts) {
        writer.value(text);
    }
    writer.endArray();
}

// The key is a parameter because a ticket holds three users of this shape, under "user_alias",
// "user" and "user_update"; decodeUser reads all three.
void encodeUser(JsonWriter& writer, const char* key, const std::optional<TicketUserEntity>& user) {
    // With the key already out, each path below has to write exactly one value. Leaving out the
    // null would put the next key straight after this one and break the JSON.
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

// A missing customer is stored as null and an existing one as an object even when its texts are
// empty, so decodeCustomer can tell the two apart by the kind of the value.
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

// The keys follow the order of kSnapshotBistroGroup. A member added here also needs its name in
// that table and a line in decodeBistroGroup, or it is saved and then dropped on reading.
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

// The one part whose members are not listed here: TableModel writes them. A change to the keys of
// its toMap therefore changes the snapshot too, and kSnapshotTable and decodeTable have to follow
// it.
void encodeTable(JsonWriter& writer, const std::optional<TableEntity>& table) {
    writer.key("table");
    if (!table) {
        writer.null();
        return;
    }
    TableModel::fromEntity(*table).toMap(writer);
}

// Writes no key of its own, as it is called between the startArray and endArray of
// "ticket_tables", where a key would not be valid JSON.
void encodeTicketTable(JsonWriter& writer, const TicketTableEntity& table) {
    writer.startObject();
    writer.field("id", table.id);
    writer.field("name", table.name);
    writer.field("fk_area", table.fkArea);
    writer.field("area_name", table.areaName);
    writer.endObject();
}

// An element of the "choices" array, hence without a key. The order of the members is that of
// kSnapshotChoice, read row by row.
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
    // The entity's creation time is handed over as it is, so a choice that was decoded without one
    // is saved next time with the fallback instant that decodeChoice gave it, not with null.
    writeDate(writer, "created", choice.created);
    writeDate(writer, "updated", choice.updated);
    writer.endObject();
}

// No package and a package without courses stay different: the first is written as null, the
// second as an object with an empty "courses" array, and decodePackage answers none for the first
// and an empty package for the second.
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
            // Goes back into the full item encoder, which may call encodePackage again for an item
            // that has a package itself. The depth of the output is thus the depth of the ticket's
            // own nesting; nothing here limits it.
            OrderSnapshotCodec::encodeItem(item, writer);
        }
        writer.endArray();
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
}

// --- Reading ------------------------------------------------------------------------------

// A saved board holds thousands of these objects, each of them with its keys in the order the
// writer above gives them: their members are read in one pass each, with that order
// remembered, rather than searched for key by key (see readJsonFields).
constexpr JsonKeys kSnapshotOrder{"id",
                                  "fk_table",
                                  "fk_customer",
                                  "note",
                                  "barcode",
                                  "daily_number",
                                  "items",
                                  "type",
                                  "status",
                                  "created_at",
                                  "updated_at",
                                  "finished_at",
                                  "delivery_time",
                                  "preparing_at",
                                  "cooking_at",
                                  "ready_at",
                                  "hold_at",
                                  "pick_up_preparing_at",
                                  "pick_up_ready_at",
                                  "pick_up_closed_at",
                                  "pick_up_at",
                                  "void_notice",
                                  "fk_bistro_group",
                                  "bistro_group",
                                  "guest",
                                  "customer",
                                  "table",
                                  "status_ticket",
                                  "ticket_tables",
                                  "user_alias",
                                  "user",
                                  "user_update",
                                  "device_label"};
// The names stand in the order in which encodeItem writes them. Calling the table with a name
// gives that member's position, used both to index the values read and to find the name again for
// an error message. A new item member belongs at the same place in the writer and in this table.
constexpr JsonKeys kSnapshotItem{"id",
                                 "quantity",
                                 "information",
                                 "note",
                                 "course",
                                 "menu_name",
                                 "status",
                                 "is_void",
                                 "is_order_voided",
                                 "done_at",
                                 "void_noticed_at",
                                 "preparing",
                                 "cooking_at",
                                 "ready_at",
                                 "hold_at",
                                 "menu_package",
                                 "fk_printer_group",
                                 "fk_category_kds",
                                 "fk_category_kds_many",
                                 "fk_category_many",
                                 "selected_fk_category_id",
                                 "parent_id",
                                 "choices",
                                 "package",
                                 "estimated_cook_time",
                                 "ordinal",
                                 "menu_weightable",
                                 "menu_per_weight",
                                 "menu_weight_unit",
                                 "weight"};
// The table is laid out in pairs but counts along the rows: "id", "fk_choice_group", "fk_choice"
// and so on, as encodeChoice writes them.
constexpr JsonKeys kSnapshotChoice{"id",          "fk_choice_group",
                                   "fk_choice",   "choice_group_name",
                                   "choice_name", "choice_print_name",
                                   "choice_gst",  "choice_price",
                                   "choice_open", "choice_default_qty",
                                   "qty",         "total",
                                   "gst",         "note",
                                   "information", "created",
                                   "updated"};
// One table serves the three users of a ticket, since only the key in front of the object differs.
constexpr JsonKeys kSnapshotUser{"id", "fk_device", "username", "name", "type", "is_active"};
constexpr JsonKeys kSnapshotCustomer{"id", "fk_branch", "title", "first_name", "last_name", "type"};
constexpr JsonKeys kSnapshotBistroGroup{"id",        "fk_branch", "code", "person", "status",
                                        "preparing", "created",   "done", "updated"};
// Has to match the keys that TableModel's toMap writes, not an encoder in this namespace. A name
// missing here is never looked up, and a name that the object lacks reads as null.
constexpr JsonKeys kSnapshotTable{"id",    "fk_branch", "fk_area",    "name",       "area_name", "capacity", "shape",
                                  "width", "length",    "position_x", "position_y", "rotation",  "ordinal",  "active"};
constexpr JsonKeys kSnapshotTicketTable{"id", "name", "fk_area", "area_name"};
constexpr JsonKeys kSnapshotCourse{"name", "course_number", "items"};
// A package has this single member; the course objects in its list are read with kSnapshotCourse,
// and the items inside those with kSnapshotItem.
constexpr JsonKeys kSnapshotPackage{"courses"};

// Each reader takes a member's value, null when the member is absent or null.

// Any number cut to its whole part; none for every other kind and for numbers beyond the
// 64-bit range.
std::optional<qint64> readSnapshotInt(const JsonValue& value) {
    // The integer kind is taken first and without a detour through double, which would round large
    // ids: above 2^53 a double can no longer hold each whole number.
    if (value.is_int64()) {
        return value.get_int64().value();
    }
    // Only asked once is_int64 has said no, so the number counts as too large for qint64 and gives
    // none rather than wrapping round to a negative value.
    if (value.is_uint64()) {
        return std::nullopt;
    }
    if (value.is_double()) {
        // Cuts towards zero: 12.9 gives 12 and -3.7 gives -3. Cutting before the range test means
        // that the value tested is the very value converted.
        const double whole = std::trunc(value.get_double().value());
        // 2^63 is exactly representable; anything from it up does not fit.
        if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) {
            return std::nullopt;
        }
        // The test above has to stay in front of this cast, because converting a double that does
        // not fit in qint64 is undefined behaviour in C++. The lower bound itself, -2^63, does fit
        // and is let through.
        return static_cast<qint64>(whole);
    }
    return std::nullopt;
}

// The fallback stands in for an absent member, a value that is no number and a number out of range
// alike; a stored 0 is kept as 0, whatever the fallback.
qint64 readSnapshotIntOr(const JsonValue& value, qint64 fallback) {
    return readSnapshotInt(value).value_or(fallback);
}

// Any number as a real.
std::optional<double> readSnapshotDouble(const JsonValue& value) {
    if (value.is_int64()) {
        return static_cast<double>(value.get_int64().value());
    }
    if (value.is_uint64()) {
        return static_cast<double>(value.get_uint64().value());
    }
    if (value.is_double()) {
        return value.get_double().value();
    }
    return std::nullopt;
}

// A number in the kind it is stored in.
std::optional<NumberValue> readSnapshotNumber(const JsonValue& value) {
    if (value.is_int64()) {
        return NumberValue(static_cast<qint64>(value.get_int64().value()));
    }
    if (value.is_uint64()) {
        return NumberValue(static_cast<double>(value.get_uint64().value()));
    }
    if (value.is_double()) {
        return NumberValue(value.get_double().value());
    }
    return std::nullopt;
}

// The strict form: absent or null is none, a string its text, anything else ends the
// reading. Equal texts are shared while a decode's JsonTextSharing scope lives.
std::optional<QString> readSnapshotText(const JsonValue& value, std::string_view key) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        // The value itself stays out of the message: it may be a guest's name or a note.
        throw SnapshotReadError(QStringLiteral("The snapshot key \"%1\" does not hold a text").arg(toQString(key)));
    }
    return readSharedText(value);
}

// Whether the text, blanks after it left out, ends in the "Z" of a UTC time.
bool endsInUtcMark(std::string_view text) {
    // Walks back over the blanks without copying: for "10:00:00Z" followed by a space and a line
    // feed, end stops just behind the "Z". The test of end comes first in each condition, so an
    // empty or all-blank text is never indexed at end - 1 and answers false.
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || (text[end - 1] >= '\t' && text[end - 1] <= '\r'))) {
        --end;
    }
    // A byte from 0x80 up belongs to a UTF-8 sequence of several bytes, which may be a blank such
    // as the no-break space. The cast matters: where char is signed, such a byte is negative and
    // would never compare as 0x80 or more.
    if (end > 0 && static_cast<unsigned char>(text[end - 1]) >= 0x80) {
        // Other blanks are Unicode's: trimmed as the text reader trims them.
        const QString wide = toQString(text).trimmed();
        return wide.endsWith(u'Z') || wide.endsWith(u'z');
    }
    return end > 0 && (text[end - 1] == 'Z' || text[end - 1] == 'z');
}

// More lenient than readSnapshotText: a value that is not a text gives none instead of an error,
// so one odd date does not cost the whole ticket.
std::optional<DateTime> readSnapshotDate(const JsonValue& value) {
    const std::optional<std::string_view> text = value.get_string();
    if (!text) {
        return std::nullopt;
    }
    const std::optional<DateTime> time = DateTime::parseIso(*text);
    // The snapshot writes UTC with "Z" and a local time without a zone or, in a repeated
    // hour, with its offset: a time with an offset is a local one.
    if (time && time->isUtc() && !endsInUtcMark(*text)) {
        return time->toLocal();
    }
    return time;
}

// The counterpart of writeEnum. A null, a number or another kind gives none before any name is
// looked up; what none means is left to the caller, as decodeItem shows by falling back to
// notdone.
template <typename E>
std::optional<E> readSnapshotEnum(const JsonValue& value) {
    const std::optional<std::string_view> name = value.get_string();
    if (!name) {
        return std::nullopt;
    }
    return fromName<E>(*name);
}

// true only for the value true.
bool readSnapshotTrue(const JsonValue& value) {
    return value.is_bool() && value.get_bool().value();
}

// The elements that are objects; anything but a list gives none of them.
QList<JsonValue> readSnapshotObjects(const JsonValue& value) {
    QList<JsonValue> objects;
    const std::optional<JsonArray> list = asArray(value);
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

// Every element in its text form (null as "null"); anything but a list gives none.
QList<QString> snapshotTextsOf(const JsonValue& value) {
    QList<QString> texts;
    const std::optional<JsonArray> list = asArray(value);
    if (!list) {
        return texts;
    }
    for (const JsonValue element : *list) {
        texts.append(jsonTextForm(element));
    }
    return texts;
}

// The same, one list made per distinct list while a JsonTextSharing scope lives: the
// category lists of a board's items repeat a few lists thousands of times.
QList<QString> readSnapshotTexts(const JsonValue& value) {
    // snapshotTextsOf has to depend on the value alone, because within a sharing scope one result
    // stands for all equal lists.
    return readSharedList(value, &snapshotTextsOf);
}

// Anything but an object, so also the null that encodeUser writes, gives no user. Inside an object
// the leniency ends for the texts: a name stored as a number throws.
std::optional<TicketUserEntity> decodeUser(const JsonValue& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto f = readJsonFields<kSnapshotUser>(object);
    // Takes a position in the key table and uses it twice, for the value and for the name in a
    // possible error, so the two cannot drift apart. The lambda refers to f and must not outlive
    // it; the other decoders use the same pattern.
    const auto text = [&f](std::size_t key) { return readSnapshotText(f[key], kSnapshotUser.names[key]); };
    TicketUserEntity user;
    user.id = readSnapshotInt(f[kSnapshotUser("id")]);
    user.fkDevice = readSnapshotInt(f[kSnapshotUser("fk_device")]);
    user.username = text(kSnapshotUser("username")).value_or(QString());
    user.name = text(kSnapshotUser("name")).value_or(QString());
    user.type = text(kSnapshotUser("type"));
    // Inactive only when stored so; older or partial records count as active.
    const JsonValue& active = f[kSnapshotUser("is_active")];
    // The value true, a null, an absent member and a value of another kind all leave the user
    // active; only a stored false does not.
    user.isActive = !(active.is_bool() && !active.get_bool().value());
    return user;
}

// Both ids are texts here, unlike the numeric ids of a user or a bistro group: "7" reads, while a
// bare 7 throws.
std::optional<CustomerEntity> decodeCustomer(const JsonValue& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto f = readJsonFields<kSnapshotCustomer>(object);
    const auto text = [&f](std::size_t key) { return readSnapshotText(f[key], kSnapshotCustomer.names[key]); };
    CustomerEntity customer;
    // The members read without value_or keep the difference between none and an empty text; title,
    // first name and type lose it, as their null becomes an empty text.
    customer.id = text(kSnapshotCustomer("id"));
    customer.branchId = text(kSnapshotCustomer("fk_branch"));
    customer.title = text(kSnapshotCustomer("title")).value_or(QString());
    customer.firstName = text(kSnapshotCustomer("first_name")).value_or(QString());
    customer.lastName = text(kSnapshotCustomer("last_name"));
    customer.type = text(kSnapshotCustomer("type")).value_or(QString());
    return customer;
}

std::optional<OrderBistroGroupEntity> decodeBistroGroup(const JsonValue& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto f = readJsonFields<kSnapshotBistroGroup>(object);
    OrderBistroGroupEntity group;
    group.id = readSnapshotInt(f[kSnapshotBistroGroup("id")]);
    group.fkBranch = readSnapshotInt(f[kSnapshotBistroGroup("fk_branch")]);
    group.code = readSnapshotText(f[kSnapshotBistroGroup("code")], "code").value_or(QString());
    // A missing or unreadable head count becomes 0, whereas the two ids above stay none, so that
    // "no id" is not taken for id 0.
    group.person = readSnapshotIntOr(f[kSnapshotBistroGroup("person")], 0);
    group.status = readSnapshotEnum<OrderBistroGroupStatus>(f[kSnapshotBistroGroup("status")]);
    group.preparing = readSnapshotDate(f[kSnapshotBistroGroup("preparing")]);
    group.created = readSnapshotDate(f[kSnapshotBistroGroup("created")]);
    group.done = readSnapshotDate(f[kSnapshotBistroGroup("done")]);
    group.updated = readSnapshotDate(f[kSnapshotBistroGroup("updated")]);
    return group;
}

// The strictest of the decoders: besides its texts, it also refuses a wrong kind in its truth
// value.
std::optional<TableEntity> decodeTable(const JsonValue& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto f = readJsonFields<kSnapshotTable>(object);
    const auto text = [&f](std::size_t key) { return readSnapshotText(f[key], kSnapshotTable.names[key]); };
    TableEntity table;
    table.id = text(kSnapshotTable("id"));
    table.branchId = text(kSnapshotTable("fk_branch"));
    table.areaId = text(kSnapshotTable("fk_area"));
    table.name = text(kSnapshotTable("name")).value_or(QString());
    table.areaName = text(kSnapshotTable("area_name"));
    table.capacity = readSnapshotInt(f[kSnapshotTable("capacity")]);
    table.shape = text(kSnapshotTable("shape"));
    table.width = readSnapshotNumber(f[kSnapshotTable("width")]);
    table.length = readSnapshotNumber(f[kSnapshotTable("length")]);
    table.positionX = readSnapshotNumber(f[kSnapshotTable("position_x")]);
    table.positionY = readSnapshotNumber(f[kSnapshotTable("position_y")]);
    table.rotation = readSnapshotNumber(f[kSnapshotTable("rotation")]);
    table.ordinal = readSnapshotInt(f[kSnapshotTable("ordinal")]);
    // Null or absent leaves the value that TableEntity starts with. A value of another kind
    // throws, where the user's flag would just take its default.
    if (const JsonValue& active = f[kSnapshotTable("active")]; !active.is_null()) {
        if (!active.is_bool()) {
            throw SnapshotReadError(QStringLiteral("The snapshot key \"active\" does not hold a truth value"));
        }
        table.active = active.get_bool().value();
    }
    return table;
}

// Expects an object and does not check for one; decodeOrder passes it only what
// readSnapshotObjects has let through.
TicketTableEntity decodeTicketTable(const JsonValue& object) {
    const auto f = readJsonFields<kSnapshotTicketTable>(object);
    TicketTableEntity table;
    table.id = readSnapshotInt(f[kSnapshotTicketTable("id")]);
    table.name = readSnapshotText(f[kSnapshotTicketTable("name")], "name").value_or(QString());
    table.fkArea = readSnapshotInt(f[kSnapshotTicketTable("fk_area")]);
    table.areaName = readSnapshotText(f[kSnapshotTicketTable("area_name")], "area_name");
    return table;
}

// The default-constructed DateTime as a local time. It does not come from the clock, which is what
// lets decodeChoice give the same answer on each reading.
DateTime epochAsLocal() {
    return DateTime().toLocal();
}

OrderItemChoiceEntity decodeChoice(const JsonValue& object) {
    const auto f = readJsonFields<kSnapshotChoice>(object);
    const auto text = [&f](std::size_t key) { return readSnapshotText(f[key], kSnapshotChoice.names[key]); };
    OrderItemChoiceEntity choice;
    choice.id = readSnapshotInt(f[kSnapshotChoice("id")]);
    choice.fkChoiceGroup = readSnapshotInt(f[kSnapshotChoice("fk_choice_group")]);
    choice.fkChoice = readSnapshotInt(f[kSnapshotChoice("fk_choice")]);
    choice.choiceGroupName = text(kSnapshotChoice("choice_group_name")).value_or(QString());
    choice.choiceName = text(kSnapshotChoice("choice_name")).value_or(QString());
    choice.choicePrintName = text(kSnapshotChoice("choice_print_name"));
    // Amounts that are absent or no numbers count as 0.0, so a sum over the choices needs no check
    // for none. The default quantity below stays optional instead, as "not given" differs there
    // from 0.
    choice.choiceGst = readSnapshotDouble(f[kSnapshotChoice("choice_gst")]).value_or(0.0);
    choice.choicePrice = readSnapshotDouble(f[kSnapshotChoice("choice_price")]).value_or(0.0);
    choice.choiceOpen = readSnapshotIntOr(f[kSnapshotChoice("choice_open")], 0);
    choice.choiceDefaultQty = readSnapshotInt(f[kSnapshotChoice("choice_default_qty")]);
    choice.qty = readSnapshotIntOr(f[kSnapshotChoice("qty")], 0);
    choice.total = readSnapshotDouble(f[kSnapshotChoice("total")]).value_or(0.0);
    choice.gst = readSnapshotDouble(f[kSnapshotChoice("gst")]).value_or(0.0);
    choice.note = text(kSnapshotChoice("note"));
    choice.information = text(kSnapshotChoice("information"));
    // A fixed instant, never "now": reading the same snapshot twice gives equal choices.
    choice.created = readSnapshotDate(f[kSnapshotChoice("created")]).value_or(epochAsLocal());
    choice.updated = readSnapshotDate(f[kSnapshotChoice("updated")]);
    return choice;
}

// An object without a readable "courses" list still gives a package, only an empty one; none is
// kept for a value that is no object, such as the null of an item without a package.
std::optional<OrderItemPackageEntity> decodePackage(const JsonValue& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto f = readJsonFields<kSnapshotPackage>(object);
    OrderItemPackageEntity package;
    for (const JsonValue& courseObject : readSnapshotObjects(f[kSnapshotPackage("courses")])) {
        const auto course = readJsonFields<kSnapshotCourse>(courseObject);
        OrderItemCourseEntity read;
        read.name = readSnapshotText(course[kSnapshotCourse("name")], "name").value_or(QString());
        read.courseNumber = readSnapshotIntOr(course[kSnapshotCourse("course_number")], 0);
        for (const JsonValue& itemObject : readSnapshotObjects(course[kSnapshotCourse("items")])) {
            // The mirror of the call to encodeItem in encodePackage: decodeItem may come back here
            // for a nested package, so the recursion goes as deep as the stored object does. An
            // error from an inner item passes through both functions.
            read.items.append(OrderSnapshotCodec::decodeItem(itemObject));
        }
        package.courses.append(std::move(read));
    }
    return package;
}

}  // namespace

// Public because encodePackage, which stands above it, needs it for the items of a course as much
// as encodeOrder does for those of a ticket. It writes no key, so the caller has to be inside an
// array or have written one.
void OrderSnapshotCodec::encodeItem(const OrderItemEntity& item, JsonWriter& writer) {
    writer.startObject();
    writer.field("id", item.id);
    writer.field("quantity", item.quantity);
    writer.field("information", item.information);
    writer.field("note", item.note);
    writer.field("course", item.course);
    writer.field("menu_name", item.menuName);
    // The status of an item is not optional, and a template parameter cannot be deduced through
    // the conversion to std::optional, so the wrapping is spelled out. writeDate is no template
    // and converts a plain time by itself.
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

// Expects an object, as both callers filter their lists with readSnapshotObjects. Members may be
// missing: the item then gets none, 0, false or an empty text, so a board saved before a member
// existed still reads.
OrderItemEntity OrderSnapshotCodec::decodeItem(const JsonValue& object) {
    const auto f = readJsonFields<kSnapshotItem>(object);
    const auto text = [&f](std::size_t key) { return readSnapshotText(f[key], kSnapshotItem.names[key]); };
    OrderItemEntity item;
    item.id = readSnapshotInt(f[kSnapshotItem("id")]);
    item.quantity = readSnapshotIntOr(f[kSnapshotItem("quantity")], 0);
    item.information = text(kSnapshotItem("information"));
    item.note = text(kSnapshotItem("note"));
    item.course = readSnapshotIntOr(f[kSnapshotItem("course")], 0);
    item.menuName = text(kSnapshotItem("menu_name")).value_or(QString());
    // An item always has a status, so a missing one is read as not done. That keeps the item as
    // open work instead of hiding it as finished.
    item.status = readSnapshotEnum<OrderItemStatus>(f[kSnapshotItem("status")]).value_or(OrderItemStatus::notdone);
    item.isVoid = readSnapshotTrue(f[kSnapshotItem("is_void")]);
    item.isOrderVoided = readSnapshotTrue(f[kSnapshotItem("is_order_voided")]);
    item.doneAt = readSnapshotDate(f[kSnapshotItem("done_at")]);
    item.voidNoticedAt = readSnapshotDate(f[kSnapshotItem("void_noticed_at")]);
    item.preparing = readSnapshotDate(f[kSnapshotItem("preparing")]);
    item.cookingAt = readSnapshotDate(f[kSnapshotItem("cooking_at")]);
    item.readyAt = readSnapshotDate(f[kSnapshotItem("ready_at")]);
    item.holdAt = readSnapshotDate(f[kSnapshotItem("hold_at")]);
    item.menuPackage = readSnapshotIntOr(f[kSnapshotItem("menu_package")], 0);
    item.fkPrinterGroup = text(kSnapshotItem("fk_printer_group"));
    item.fkCategoryKds = text(kSnapshotItem("fk_category_kds"));
    // Category lists go through the sharing reader and the choices below do not, because it is the
    // category lists that repeat from item to item.
    item.fkCategoryKdsMany = readSnapshotTexts(f[kSnapshotItem("fk_category_kds_many")]);
    item.fkCategoryMany = readSnapshotTexts(f[kSnapshotItem("fk_category_many")]);
    item.selectedFkCategoryId = text(kSnapshotItem("selected_fk_category_id"));
    item.parentId = readSnapshotInt(f[kSnapshotItem("parent_id")]);
    for (const JsonValue& choice : readSnapshotObjects(f[kSnapshotItem("choices")])) {
        item.choices.append(decodeChoice(choice));
    }
    item.package = decodePackage(f[kSnapshotItem("package")]);
    item.estimatedCookTime = readSnapshotInt(f[kSnapshotItem("estimated_cook_time")]);
    item.ordinal = readSnapshotInt(f[kSnapshotItem("ordinal")]);
    item.menuWeightable = readSnapshotTrue(f[kSnapshotItem("menu_weightable")]);
    item.menuPerWeight = readSnapshotDouble(f[kSnapshotItem("menu_per_weight")]);
    item.menuWeightUnit = text(kSnapshotItem("menu_weight_unit"));
    item.weight = readSnapshotDouble(f[kSnapshotItem("weight")]);
    return item;
}

// Several keys differ from the names of the fields: "items" is orderItems, "finished_at" is done,
// "delivery_time" is eta and "void_notice" is voidNoticed. decodeOrder maps them back, so a
// renamed key has to change here, in kSnapshotOrder and there together, and boards saved before
// would then read that member as absent.
void OrderSnapshotCodec::encodeOrder(const OrderEntity& order, JsonWriter& writer) {
    writer.startObject();
    writer.field("id", order->id);
    writer.field("fk_table", order->fkTable);
    writer.field("fk_customer", order->fkCustomer);
    writer.field("note", order->note);
    writer.field("barcode", order->barcode);
    writer.field("daily_number", order->dailyNumber);
    // A ticket without items still gets an empty array, so the key is present in each ticket at
    // the place that kSnapshotOrder gives it.
    writer.key("items");
    writer.startArray();
    for (const OrderItemEntity& item : order->orderItems) {
        encodeItem(item, writer);
    }
    writer.endArray();
    // The type and status of a ticket go in without the wrapping that an item's status needs, as
    // they are optional already; none is written as null and read back as none.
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

// A ticket is read whole or not at all: a SnapshotReadError from one of its items, its table or a
// user leaves through here, and no partly filled ticket is returned.
OrderEntity OrderSnapshotCodec::decodeOrder(const JsonValue& object) {
    const auto f = readJsonFields<kSnapshotOrder>(object);
    const auto text = [&f](std::size_t key) { return readSnapshotText(f[key], kSnapshotOrder.names[key]); };
    const auto date = [&f](std::size_t key) { return readSnapshotDate(f[key]); };
    // The members are gathered in a plain OrderFields and become an OrderEntity only in the last
    // line, once they have been read. The entity gives access to its fields through the arrow, as
    // encodeOrder shows.
    OrderFields order;
    order.id = readSnapshotInt(f[kSnapshotOrder("id")]);
    order.fkTable = readSnapshotInt(f[kSnapshotOrder("fk_table")]);
    order.fkCustomer = readSnapshotInt(f[kSnapshotOrder("fk_customer")]);
    order.note = text(kSnapshotOrder("note"));
    order.barcode = text(kSnapshotOrder("barcode")).value_or(QString());
    order.dailyNumber = text(kSnapshotOrder("daily_number")).value_or(QString());
    for (const JsonValue& item : readSnapshotObjects(f[kSnapshotOrder("items")])) {
        order.orderItems.append(decodeItem(item));
    }
    // None stays none here, while an item without a status becomes not done: a ticket whose type
    // or status is missing or does not read keeps that visible to its users.
    order.type = readSnapshotEnum<OrderType>(f[kSnapshotOrder("type")]);
    order.status = readSnapshotEnum<OrderStatus>(f[kSnapshotOrder("status")]);
    order.created = date(kSnapshotOrder("created_at"));
    order.updated = date(kSnapshotOrder("updated_at"));
    order.done = date(kSnapshotOrder("finished_at"));
    order.eta = date(kSnapshotOrder("delivery_time"));
    order.preparing = date(kSnapshotOrder("preparing_at"));
    order.cooking = date(kSnapshotOrder("cooking_at"));
    order.ready = date(kSnapshotOrder("ready_at"));
    order.hold = date(kSnapshotOrder("hold_at"));
    order.pickUpPreparingAt = date(kSnapshotOrder("pick_up_preparing_at"));
    order.pickUpReadyAt = date(kSnapshotOrder("pick_up_ready_at"));
    order.pickUpClosedAt = date(kSnapshotOrder("pick_up_closed_at"));
    order.pickupAt = date(kSnapshotOrder("pick_up_at"));
    order.voidNoticed = date(kSnapshotOrder("void_notice"));
    // The id of the group and the group itself are stored apart and read apart, so a ticket may
    // carry the id while its group object is none.
    order.fkBistroGroup = readSnapshotInt(f[kSnapshotOrder("fk_bistro_group")]);
    order.bistroGroup = decodeBistroGroup(f[kSnapshotOrder("bistro_group")]);
    order.guest = text(kSnapshotOrder("guest"));
    order.customer = decodeCustomer(f[kSnapshotOrder("customer")]);
    order.table = decodeTable(f[kSnapshotOrder("table")]);
    order.statusTicket = text(kSnapshotOrder("status_ticket")).value_or(QString());
    for (const JsonValue& table : readSnapshotObjects(f[kSnapshotOrder("ticket_tables")])) {
        order.ticketTables.append(decodeTicketTable(table));
    }
    order.userAlias = decodeUser(f[kSnapshotOrder("user_alias")]);
    order.user = decodeUser(f[kSnapshotOrder("user")]);
    order.userUpdate = decodeUser(f[kSnapshotOrder("user_update")]);
    order.deviceLabel = text(kSnapshotOrder("device_label"));
    // The move hands over the lists of items and tables without copying them; order must not be
    // used after it.
    return OrderEntity(std::move(order));
}

}  // namespace kds
