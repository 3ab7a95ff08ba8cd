// The ticket store as a document of its own (TicketStore::writeState, readState), for the
// demo's back office that keeps its tickets across runs. Every field of the stored tickets
// is written under its member's name; reading takes what it finds and leaves the rest at
// the defaults of the stored types.

#include "ticket_store.h"

#include "core/json/json.h"

namespace kds::backoffice {

namespace {
// Named apart from the store's own helpers: the folder's sources compile in batches.
namespace statedoc {

// --- writing -----------------------------------------------------------------------------

void writeIds(JsonWriter& writer, const char* key, const QList<qint64>& ids) {
    // The key comes first because the caller has an object open. An empty list is still written,
    // as an empty array, and ids() reads that back as an empty list.
    writer.key(key);
    writer.startArray();
    for (const qint64 id : ids) {
        writer.value(id);
    }
    writer.endArray();
}

// Adds one "stamps" member to the object the caller has open, whether that is a ticket, an item or
// a bistro group. The six names must stay the ones readStamps looks up.
void writeStamps(JsonWriter& writer, const StageStamps& stamps) {
    writer.key("stamps");
    writer.startObject();
    writer.field("preparing", stamps.preparing);
    writer.field("cooking", stamps.cooking);
    writer.field("ready", stamps.ready);
    writer.field("done", stamps.done);
    writer.field("hold", stamps.hold);
    writer.field("voidNoticed", stamps.voidNoticed);
    writer.endObject();
}

// An absent user is written as null under its key instead of being left out. readUser accepts only
// an object, so the null comes back as an absent user.
void writeUser(JsonWriter& writer, const char* key, const std::optional<StoredUser>& user) {
    writer.key(key);
    // The key is already out at this point, so this branch has to write a value before it returns.
    if (!user) {
        writer.null();
        return;
    }
    writer.startObject();
    writer.field("id", user->id);
    writer.field("deviceId", user->deviceId);
    writer.field("username", user->username);
    writer.field("name", user->name);
    writer.field("type", user->type);
    writer.endObject();
}

// Writes one unnamed object, so the caller must have an array open. The function calls itself for
// the items inside the courses, and the depth of the document follows the nesting of the stored
// item. readItem unwinds it the same way.
void writeItem(JsonWriter& writer, const StoredItem& item) {
    writer.startObject();
    writer.field("id", item.id);
    writer.field("menuName", item.menuName);
    writer.field("qty", item.qty);
    writer.field("course", item.course);
    writer.field("menuPackage", item.menuPackage);
    writer.field("note", item.note);
    writer.field("information", item.information);
    writer.field("printerGroupId", item.printerGroupId);
    writeIds(writer, "kdsCategoryIds", item.kdsCategoryIds);
    writer.field("menuCategoryId", item.menuCategoryId);
    writer.field("isVoid", item.isVoid);
    writer.field("estimatedCookTime", item.estimatedCookTime);
    writer.field("weightable", item.weightable);
    writer.field("perWeight", item.perWeight);
    writer.field("weightUnit", item.weightUnit);
    writer.field("weight", item.weight);
    writeStamps(writer, item.stamps);
    writer.key("choices");
    writer.startArray();
    for (const StoredChoice& choice : item.choices) {
        writer.startObject();
        writer.field("id", choice.id);
        writer.field("choiceGroupId", choice.choiceGroupId);
        writer.field("choiceId", choice.choiceId);
        writer.field("groupName", choice.groupName);
        writer.field("name", choice.name);
        writer.field("printName", choice.printName);
        writer.field("price", choice.price);
        writer.field("qty", choice.qty);
        writer.field("defaultQty", choice.defaultQty);
        writer.endObject();
    }
    writer.endArray();
    // A package with two courses of one item each gives three item objects: the package itself and
    // one in the "items" array of each course. Array order is list order, and reading keeps it.
    writer.key("courses");
    writer.startArray();
    for (const StoredCourse& course : item.courses) {
        writer.startObject();
        writer.field("name", course.name);
        writer.field("courseNumber", course.courseNumber);
        writer.key("items");
        writer.startArray();
        // A child is written with the full set of members, its own "courses" included. The
        // recursion ends at a child whose course list is empty.
        for (const StoredItem& child : course.items) {
            writeItem(writer, child);
        }
        writer.endArray();
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
}

// readTicket looks each member up by name, so a key renamed here has to be renamed there too.
// Otherwise the field silently falls back to its default when the document is read.
void writeTicket(JsonWriter& writer, const StoredTicket& ticket) {
    writer.startObject();
    writer.field("id", ticket.id);
    writer.field("dailyNumber", ticket.dailyNumber);
    writer.field("barcode", ticket.barcode);
    writer.field("service", ticket.service);
    writer.field("posStatus", ticket.posStatus);
    writer.field("tableId", ticket.tableId);
    // The key is written once for both branches, so each branch must write exactly one value: the
    // object, or null for no stick. The customer below follows the same pattern.
    writer.key("stick");
    if (ticket.stick) {
        writer.startObject();
        writer.field("tableId", ticket.stick->tableId);
        writer.field("name", ticket.stick->name);
        writer.field("areaId", ticket.stick->areaId);
        writer.endObject();
    } else {
        writer.null();
    }
    writeIds(writer, "ticketTableIds", ticket.ticketTableIds);
    writer.key("customer");
    if (ticket.customer) {
        writer.startObject();
        writer.field("id", ticket.customer->id);
        writer.field("title", ticket.customer->title);
        writer.field("firstName", ticket.customer->firstName);
        writer.field("lastName", ticket.customer->lastName);
        writer.field("phone", ticket.customer->phone);
        writer.endObject();
    } else {
        writer.null();
    }
    writer.field("guest", ticket.guest);
    writer.field("note", ticket.note);
    writer.field("eta", ticket.eta);
    writer.field("bistroGroupId", ticket.bistroGroupId);
    writer.field("isVoid", ticket.isVoid);
    writer.field("created", ticket.created);
    writer.field("updated", ticket.updated);
    writeStamps(writer, ticket.stamps);
    writer.field("pickUpPreparingAt", ticket.pickUpPreparingAt);
    writer.field("pickUpReadyAt", ticket.pickUpReadyAt);
    writer.field("pickUpClosedAt", ticket.pickUpClosedAt);
    writer.field("pickupAt", ticket.pickupAt);
    // Both users share one shape and differ only in the key, so readUser can read either of them.
    writeUser(writer, "user", ticket.user);
    writeUser(writer, "userAlias", ticket.userAlias);
    writer.field("deviceLabel", ticket.deviceLabel);
    writer.key("items");
    writer.startArray();
    for (const StoredItem& item : ticket.items) {
        writeItem(writer, item);
    }
    writer.endArray();
    writer.endObject();
}

// --- reading -----------------------------------------------------------------------------

std::optional<qint64> optionalInt(const JsonValue& value) {
    // Keeps "no value" apart from 0, which integer() below does not: a null stamp stays absent and
    // does not turn into time 0.
    return value.get_int64();
}

// The fallback is used whenever the value gives no integer. readState relies on this to keep a
// counter as it stands when the document has none.
qint64 integer(const JsonValue& value, qint64 fallback = 0) {
    return value.get_int64().value_or(fallback);
}

int smallInteger(const JsonValue& value, int fallback = 0) {
    return static_cast<int>(value.get_int64().value_or(fallback));
}

// A stored 0 comes back as an optional holding 0, and only a value that gives no integer comes
// back empty.
std::optional<int> optionalSmallInteger(const JsonValue& value) {
    const auto read = value.get_int64();
    return read ? std::optional<int>(static_cast<int>(*read)) : std::nullopt;
}

// A value that gives no string becomes an empty text here, while optionalText keeps it absent.
// Which of the two a field uses follows whether its stored member is optional.
QString text(const JsonValue& value) {
    return asString(value).value_or(QString());
}

std::optional<QString> optionalText(const JsonValue& value) {
    return asString(value);
}

bool flag(const JsonValue& value) {
    return value.get_bool().value_or(false);
}

// Entries that are not integers are dropped, so [3, "x", 5] reads as 3 and 5 and the list can be
// shorter than the array. A value that is no array gives an empty list.
QList<qint64> ids(const JsonValue& value) {
    QList<qint64> read;
    if (const auto list = asArray(value)) {
        for (const JsonValue each : *list) {
            if (const auto id = each.get_int64()) {
                read.append(*id);
            }
        }
    }
    return read;
}

// The result is filled by position, so the order here must be the member order of StageStamps. All
// six have the same type, and two of them swapped would still compile.
StageStamps readStamps(const JsonValue& value) {
    return {optionalInt(value["preparing"]), optionalInt(value["cooking"]), optionalInt(value["ready"]),
            optionalInt(value["done"]),      optionalInt(value["hold"]),    optionalInt(value["voidNoticed"])};
}

// Only an object makes a user. One with missing members still counts as a user, with id 0 and
// empty texts in their place. The members are filled by position, in the order of StoredUser.
std::optional<StoredUser> readUser(const JsonValue& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    return StoredUser{integer(value["id"]), optionalInt(value["deviceId"]), text(value["username"]),
                      text(value["name"]), text(value["type"])};
}

// The counterpart of writeItem. Each field is read independently, so one that is missing or of the
// wrong type takes its own fallback and the rest of the item is kept.
StoredItem readItem(const JsonValue& value) {
    StoredItem item;
    item.id = integer(value["id"]);
    item.menuName = text(value["menuName"]);
    // A line without a readable quantity counts as one, not as none. Choices below use the same
    // fallback.
    item.qty = smallInteger(value["qty"], 1);
    item.course = smallInteger(value["course"]);
    item.menuPackage = smallInteger(value["menuPackage"]);
    item.note = optionalText(value["note"]);
    item.information = optionalText(value["information"]);
    item.printerGroupId = optionalInt(value["printerGroupId"]);
    item.kdsCategoryIds = ids(value["kdsCategoryIds"]);
    item.menuCategoryId = optionalInt(value["menuCategoryId"]);
    item.isVoid = flag(value["isVoid"]);
    item.estimatedCookTime = optionalSmallInteger(value["estimatedCookTime"]);
    item.weightable = flag(value["weightable"]);
    // Taken over without a fallback, so an unknown weight stays absent. The price of a choice, in
    // contrast, becomes 0.
    item.perWeight = value["perWeight"].get_double();
    item.weightUnit = optionalText(value["weightUnit"]);
    item.weight = value["weight"].get_double();
    item.stamps = readStamps(value["stamps"]);
    if (const auto choices = asArray(value["choices"])) {
        for (const JsonValue each : *choices) {
            StoredChoice choice;
            choice.id = integer(each["id"]);
            choice.choiceGroupId = integer(each["choiceGroupId"]);
            choice.choiceId = integer(each["choiceId"]);
            choice.groupName = text(each["groupName"]);
            choice.name = text(each["name"]);
            choice.printName = optionalText(each["printName"]);
            choice.price = each["price"].get_double().value_or(0);
            choice.qty = smallInteger(each["qty"], 1);
            choice.defaultQty = optionalSmallInteger(each["defaultQty"]);
            item.choices.push_back(std::move(choice));
        }
    }
    if (const auto courses = asArray(value["courses"])) {
        for (const JsonValue each : *courses) {
            StoredCourse course;
            course.name = text(each["name"]);
            course.courseNumber = smallInteger(each["courseNumber"]);
            // A course without an "items" array is still added with its name and number, so the
            // courses after it keep their places.
            if (const auto children = asArray(each["items"])) {
                for (const JsonValue child : *children) {
                    // Recurses for the child, which may carry courses of its own.
                    course.items.push_back(readItem(child));
                }
            }
            item.courses.push_back(std::move(course));
        }
    }
    return item;
}

// The counterpart of writeTicket. It starts from a default ticket and never fails: an empty object
// gives a ticket with id 0, empty texts and no items.
StoredTicket readTicket(const JsonValue& value) {
    StoredTicket ticket;
    ticket.id = integer(value["id"]);
    ticket.dailyNumber = text(value["dailyNumber"]);
    ticket.barcode = text(value["barcode"]);
    ticket.service = text(value["service"]);
    ticket.posStatus = text(value["posStatus"]);
    ticket.tableId = optionalInt(value["tableId"]);
    // The null that writeTicket puts out for a missing stick is no object, so the optional stays
    // empty. An object without a table id gives a stick with table id 0.
    if (const JsonValue stick = value["stick"]; stick.is_object()) {
        ticket.stick = StoredStick{integer(stick["tableId"]), text(stick["name"]), optionalInt(stick["areaId"])};
    }
    ticket.ticketTableIds = ids(value["ticketTableIds"]);
    if (const JsonValue customer = value["customer"]; customer.is_object()) {
        ticket.customer = StoredCustomer{integer(customer["id"]), text(customer["title"]), text(customer["firstName"]),
                                         text(customer["lastName"]), text(customer["phone"])};
    }
    ticket.guest = optionalText(value["guest"]);
    ticket.note = optionalText(value["note"]);
    ticket.eta = optionalText(value["eta"]);
    ticket.bistroGroupId = optionalInt(value["bistroGroupId"]);
    ticket.isVoid = flag(value["isVoid"]);
    // These two times are plain integers and fall back to 0, unlike the stamps and pick-up times,
    // which stay absent.
    ticket.created = integer(value["created"]);
    ticket.updated = integer(value["updated"]);
    ticket.stamps = readStamps(value["stamps"]);
    ticket.pickUpPreparingAt = optionalInt(value["pickUpPreparingAt"]);
    ticket.pickUpReadyAt = optionalInt(value["pickUpReadyAt"]);
    ticket.pickUpClosedAt = optionalInt(value["pickUpClosedAt"]);
    ticket.pickupAt = optionalInt(value["pickupAt"]);
    ticket.user = readUser(value["user"]);
    ticket.userAlias = readUser(value["userAlias"]);
    ticket.deviceLabel = optionalText(value["deviceLabel"]);
    if (const auto items = asArray(value["items"])) {
        for (const JsonValue each : *items) {
            ticket.items.push_back(readItem(each));
        }
    }
    return ticket;
}

}  // namespace statedoc
}  // namespace

// Writes a single object with everything readState needs: the branch it belongs to, the counters,
// the stick ids, the groups and the tickets. The store itself is not changed.
void TicketStore::writeState(JsonWriter& writer) const {
    using namespace statedoc;
    writer.startObject();
    // readState compares this id with its own branch and refuses the document when they differ.
    writer.field("branch", m_branch.id);
    writer.field("historyLimit", m_historyLimit);
    // The counters are saved as they stand, not derived from the tickets. With 8 as the highest
    // ticket id in the list and the counter at 10, numbering goes on at 10 after reading.
    writer.field("nextTicketId", m_nextTicketId);
    writer.field("nextLineId", m_nextLineId);
    writer.field("nextGroupId", m_nextGroupId);
    writer.field("nextDailyNumber", m_nextDailyNumber);
    writer.key("stickIds");
    // Written as an object, with each map key as a member name and its id as the value, which is
    // how readState walks it.
    writer.startObject();
    for (auto stick = m_stickIds.cbegin(); stick != m_stickIds.cend(); ++stick) {
        writer.field(stick.key(), stick.value());
    }
    writer.endObject();
    writer.key("bistroGroups");
    writer.startArray();
    for (const StoredBistroGroup& group : m_groups) {
        writer.startObject();
        writer.field("id", group.id);
        writer.field("code", group.code);
        writer.field("person", group.person);
        writer.field("created", group.created);
        writer.field("updated", group.updated);
        writeStamps(writer, group.stamps);
        writer.endObject();
    }
    writer.endArray();
    writer.key("tickets");
    writer.startArray();
    for (const StoredTicket& ticket : m_tickets) {
        writeTicket(writer, ticket);
    }
    writer.endArray();
    writer.endObject();
}

// Checks first, then clears, then fills. A false return leaves the store as it was. A true return
// means the document was taken, even if single fields fell back to defaults.
bool TicketStore::readState(const JsonValue& state) {
    using namespace statedoc;
    // Both arrays are required, though they may be empty. They are looked up before clear() so
    // that the decision falls while the old state is still there.
    const auto tickets = asArray(state["tickets"]);
    const auto groups = asArray(state["bistroGroups"]);
    // Another branch's tickets would not fit this branch's tables and categories.
    if (!tickets || !groups || state["branch"].get_int64() != m_branch.id) {
        // A document without a branch id also ends here, because an absent value never equals the
        // store's id.
        return false;
    }
    // Must come before the counters are read: their fallbacks are the members themselves, so a
    // counter missing from the document keeps the value it has after clear(), not the one from
    // before.
    clear();
    // Falls back to the constant instead of the member's current value, unlike the counters below.
    m_historyLimit = smallInteger(state["historyLimit"], kHistoryLimit);
    m_nextTicketId = integer(state["nextTicketId"], m_nextTicketId);
    m_nextLineId = integer(state["nextLineId"], m_nextLineId);
    m_nextGroupId = integer(state["nextGroupId"], m_nextGroupId);
    m_nextDailyNumber = smallInteger(state["nextDailyNumber"], m_nextDailyNumber);
    // Stick ids are optional, unlike the tickets and groups: a document without them is still
    // accepted.
    if (const auto sticks = asObject(state["stickIds"])) {
        for (const JsonMember stick : *sticks) {
            // An entry without an integer id is skipped, so no stick gets mapped to id 0 for lack
            // of a value.
            if (const auto id = stick.value.get_int64()) {
                m_stickIds.insert(toQString(stick.key), *id);
            }
        }
    }
    // The groups are filled by position in the member order of StoredBistroGroup. Several
    // neighbours share a type, so a swapped pair would not be caught by the compiler.
    for (const JsonValue each : *groups) {
        m_groups.push_back(StoredBistroGroup{integer(each["id"]), text(each["code"]), smallInteger(each["person"]),
                                             integer(each["created"]), integer(each["updated"]),
                                             readStamps(each["stamps"])});
    }
    // Tickets are appended in document order, which is the order writeState found them in.
    for (const JsonValue each : *tickets) {
        m_tickets.push_back(readTicket(each));
    }
    return true;
}

}  // namespace kds::backoffice
