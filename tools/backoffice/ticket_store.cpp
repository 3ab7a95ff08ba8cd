/*
 * Keeps a branch's tickets, bistro groups, tables and areas in memory, answers reads with JSON
 * text and answers edits with the ids of the tickets they touched. A read derives a ticket's shelf
 * from its stamps at that moment, sorts the shelf and hands the ids to TicketJson, so no shelf is
 * stored that an edit would have to update. A stage change turns stamps into OrderStageRules
 * tickets, lets the rules alter those, and writes back the parts flagged as rewritten. Edits look
 * up their targets before they change a ticket, so an unknown id gives a TicketError and leaves
 * the tickets as they were. Unset ids and times are filled in when a ticket or group is added.
 */
#include "ticket_store.h"

#include "features/orders/domain/stage_rules/order_stage_rules.h"

#include <QDateTime>
#include <QSet>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/json/json.h"

#include <algorithm>
#include <string_view>

namespace kds::backoffice {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

namespace {

// A ticket or item holds just a void flag here, so whatever is voided is written with this one
// reason.
constexpr qint64 kVoidReasonId = 2;  // "Customer changed their mind", the usual one
// The trailing space is part of the prefix. The constructor uses it to tell sticks from tables,
// and stickFor uses it to check a requested name, so both have to agree on it.
constexpr auto kStickPrefix = QLatin1StringView("TABLE STICK ");

// Copies the bytes out, because the buffer is a local of the caller and ends with that call.
QByteArray finishedDocument(const rapidjson::StringBuffer& buffer) {
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

// The length is passed along, so the text need not end at its first zero character. The UTF-8 copy
// has a name because the writer reads from its memory during the call.
void text(Writer& writer, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void member(Writer& writer, const char* key, const QString& value) {
    writer.Key(key);
    text(writer, value);
}

// An absent value is written as null instead of leaving the key out, so a reader finds the same
// keys in each object.
void member(Writer& writer, const char* key, const std::optional<QString>& value) {
    writer.Key(key);
    // Both branches of the conditional need the same type: text() returns nothing while Null()
    // returns a bool, hence the cast.
    value ? text(writer, *value) : static_cast<void>(writer.Null());
}

void member(Writer& writer, const char* key, std::optional<qint64> value) {
    writer.Key(key);
    value ? static_cast<void>(writer.Int64(*value)) : static_cast<void>(writer.Null());
}

void member(Writer& writer, const char* key, qint64 value) {
    writer.Key(key);
    writer.Int64(value);
}

// The server writes its money and weights as decimal texts.
QString decimal(double value) {
    // Two digits after the point, whatever the value: 4.5 becomes "4.50" and 0.6818 becomes
    // "0.68".
    return QString::number(value, 'f', 2);
}

// The stamp is read in the local time zone of the machine, so the same stamp gives another text
// elsewhere. Milliseconds are dropped.
QString localDateText(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Passes a missing stamp on as a missing text, which member() then writes as null.
std::optional<QString> localDateText(std::optional<qint64> msecs) {
    return msecs ? std::optional<QString>(localDateText(*msecs)) : std::nullopt;
}

// The stamps written as stage times, in the server's key order.
void stageMembers(Writer& writer, const StageStamps& stamps) {
    // The stamps go out as millisecond numbers. "preparing" is left to the caller, since tickets
    // and groups write it as a date text and items as a number.
    member(writer, "cooking", stamps.cooking);
    member(writer, "ready", stamps.ready);
    member(writer, "done", stamps.done);
    member(writer, "hold", stamps.hold);
    member(writer, "void_noticed", stamps.voidNoticed);
}

// Every line of a package, across its courses.
template <typename Fn>
void forEachChild(StoredItem& item, Fn&& fn) {
    // Goes one level down; a caller that wants deeper lines recurses from its callback, as
    // assignIds and writeStoredLine do. The order, course by course and then item by item, is the
    // one in which storedLineOf collects children, and writeStoredLine relies on that match.
    for (StoredCourse& course : item.courses) {
        for (StoredItem& child : course.items) {
            fn(child);
        }
    }
}

// The stage rules are the board's own (OrderStageRules): the store reads its lines as
// reached-stage sets (a stamp is a reached stage), lets the rules change them, and writes
// the changed ones back as stamps, keeping a stamp that was there and stamping "now" where
// there was none.

OrderStage ruleStage(TicketStage stage) {
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added stage. The return after the switch covers a value outside the enum.
    switch (stage) {
    case TicketStage::cook:
        return OrderStage::cook;
    case TicketStage::ready:
        return OrderStage::ready;
    case TicketStage::done:
        return OrderStage::done;
    case TicketStage::hold:
        return OrderStage::hold;
    case TicketStage::voidNotice:
        return OrderStage::voidNotice;
    }
    return OrderStage::cook;
}

// Returns a reference, so callers can test, set or clear the stamp through it. The preparing stamp
// has no stage of its own and can't be reached from here, which is why stage changes leave it
// alone.
std::optional<qint64>& stampOf(StageStamps& stamps, OrderStage stage) {
    switch (stage) {
    case OrderStage::cook:
        return stamps.cooking;
    case OrderStage::ready:
        return stamps.ready;
    case OrderStage::hold:
        return stamps.hold;
    case OrderStage::done:
        return stamps.done;
    case OrderStage::voidNotice:
        return stamps.voidNoticed;
    }
    return stamps.cooking;
}

// Takes a copy on purpose: stampOf needs something it can modify, while the callers hold const
// tickets and items.
StageSet stampedStages(StageStamps stamps) {
    StageSet stages;
    for (const OrderStage stage : kOrderStages) {
        stages.set(stage, stampOf(stamps, stage).has_value());
    }
    return stages;
}

// A stage not in the set loses its stamp, a stage with a stamp keeps the old time, and a newly
// reached one gets now. With cooking at 1000, the set {cook, ready} and now at 5000, cooking stays
// 1000, ready becomes 5000 and the other three are cleared.
void writeStamps(StageStamps& stamps, StageSet stages, qint64 now) {
    for (const OrderStage stage : kOrderStages) {
        std::optional<qint64>& stamp = stampOf(stamps, stage);
        if (!stages.has(stage)) {
            stamp.reset();
        } else if (!stamp) {
            stamp = now;
        }
    }
}

// Builds the rule's view of an item and, by recursion, of the lines in its package. The courses
// are flattened into one list of children, so the position in that list is the sole link back to
// the stored line. Whether the ticket is voided is handed down, because an item doesn't know it.
OrderStageRules::Line storedLineOf(const StoredItem& item, bool ticketVoided) {
    OrderStageRules::Line line;
    line.id = item.id;
    line.stages = stampedStages(item.stamps);
    line.hasPreparingTime = item.stamps.preparing.has_value();
    // As a display reads the line's stamps.
    line.status = OrderStageRules::itemStatusOf(line.stages, line.hasPreparingTime);
    line.isVoid = item.isVoid;
    line.isOrderVoided = ticketVoided;
    for (const StoredCourse& course : item.courses) {
        for (const StoredItem& child : course.items) {
            line.children.push_back(storedLineOf(child, ticketVoided));
        }
    }
    return line;
}

// Gives one rule line per top-level item, at the same index, which writeStoredTicket needs to find
// its way back. The status comes last because it is worked out from the stages and the void flag
// set just before.
OrderStageRules::Ticket storedTicketOf(const StoredTicket& ticket) {
    OrderStageRules::Ticket stages;
    stages.stages = stampedStages(ticket.stamps);
    stages.voided = ticket.isVoid;
    stages.status = OrderStageRules::ticketStatusOf(stages.stages, stages.voided);
    stages.lines.reserve(ticket.items.size());
    for (const StoredItem& item : ticket.items) {
        stages.lines.push_back(storedLineOf(item, ticket.isVoid));
    }
    return stages;
}

// Expects the line that storedLineOf built from this same item, with its children in place: they
// are matched by position and without a bounds check. A line the rules didn't flag keeps its
// stamps untouched, but its children are still visited, as a child can change alone.
void writeStoredLine(StoredItem& item, const OrderStageRules::Line& line, qint64 now) {
    if (line.rewritten) {
        writeStamps(item.stamps, line.stages, now);
    }
    std::size_t next = 0;
    forEachChild(item, [&](StoredItem& child) { writeStoredLine(child, line.children[next++], now); });
}

// The lines are walked even when the ticket itself wasn't rewritten, since marking a single item
// may change just that line. The stages must have been made by storedTicketOf from this ticket,
// with no item added or removed in between.
void writeStoredTicket(StoredTicket& ticket, const OrderStageRules::Ticket& stages, qint64 now) {
    if (stages.rewritten) {
        writeStamps(ticket.stamps, stages.stages, now);
    }
    for (std::size_t i = 0; i < ticket.items.size(); ++i) {
        writeStoredLine(ticket.items[i], stages.lines[i], now);
    }
}

// A group's status as a display reads its stamps: held unless done, void noticed, done,
// ready, cooking, else in process.
OrderBistroGroupStatus storedGroupStatus(const StageStamps& stamps) {
    // Stamps pile up as a group moves on, so the tests run from the late stages back to the early
    // ones. A group with cooking and ready stamps is ready, not cooking. Hold comes first but
    // gives way once there is a done stamp.
    if (stamps.hold && !stamps.done)
        return OrderBistroGroupStatus::hold;
    if (stamps.voidNoticed)
        return OrderBistroGroupStatus::voidNoticed;
    if (stamps.done)
        return OrderBistroGroupStatus::done;
    if (stamps.ready)
        return OrderBistroGroupStatus::ready;
    if (stamps.cooking)
        return OrderBistroGroupStatus::cook;
    return OrderBistroGroupStatus::process;
}

// The stamps a display reads as that status: the status's own stage (kept, or now), the
// earlier stages kept, the others cleared. The group's JSON has no way to say "voided"; such
// a group is written as it is read back, in process.
void writeGroupStatus(StageStamps& stamps, OrderBistroGroupStatus status, qint64 now) {
    // keep lists the stages whose stamps may stay if present; own is the stage that must have a
    // stamp afterwards. Together they have to give back the same status when storedGroupStatus
    // reads them.
    StageSet keep;
    std::optional<OrderStage> own;
    switch (OrderStageRules::groupStatusAsServed(status)) {
    case OrderBistroGroupStatus::process:
    case OrderBistroGroupStatus::voided:
        // Neither own nor keep is set, so the loop below clears the five stage stamps, and the
        // group then reads as in process.
        break;
    case OrderBistroGroupStatus::cook:
        own = OrderStage::cook;
        break;
    case OrderBistroGroupStatus::ready:
        own = OrderStage::ready;
        keep = {OrderStage::cook};
        break;
    case OrderBistroGroupStatus::done:
        own = OrderStage::done;
        keep = {OrderStage::cook, OrderStage::ready};
        break;
    case OrderBistroGroupStatus::voidNoticed:
        // A done stamp may stay, because the notice is tested before done when the status is read.
        // A hold stamp has to go: without a done stamp beside it, the group would still read as
        // held.
        own = OrderStage::voidNotice;
        keep = {OrderStage::cook, OrderStage::ready, OrderStage::done};
        break;
    case OrderBistroGroupStatus::hold:
        // Held reads as held only without a done stamp.
        own = OrderStage::hold;
        keep = {OrderStage::cook, OrderStage::ready};
        break;
    }
    // For done at 9000, with cooking at 1000 and hold at 3000, cooking stays 1000, done becomes
    // 9000 and hold is cleared. A missing ready stamp stays missing, as earlier stages are kept
    // but not made up.
    for (const OrderStage stage : kOrderStages) {
        std::optional<qint64>& stamp = stampOf(stamps, stage);
        // An empty own equals no stage, so for a group in process each stage falls through to the
        // keep test.
        if (stage == own) {
            if (!stamp) {
                stamp = now;
            }
        } else if (!keep.has(stage)) {
            stamp.reset();
        }
    }
}

// The chain of lines from a top-level item down to the line with this id; empty when the
// ticket has none.
bool pathTo(std::vector<StoredItem>& items, qint64 id, std::vector<StoredItem*>& path) {
    // Searches depth first. An item is put on the path before its courses are searched and taken
    // off again when they don't hold the id, so on success the path has just the ancestors and, as
    // its last entry, the line itself. The path must be empty at the start, and its pointers lead
    // into the ticket's own item lists.
    for (StoredItem& item : items) {
        path.push_back(&item);
        if (item.id == id) {
            return true;
        }
        for (StoredCourse& course : item.courses) {
            if (pathTo(course.items, id, path)) {
                return true;
            }
        }
        path.pop_back();
    }
    return false;
}

// The read-only search over items and their packages, in the same order as pathTo. It returns the
// line alone, without the packages around it.
const StoredItem* findLine(const std::vector<StoredItem>& items, qint64 id) {
    for (const StoredItem& item : items) {
        if (item.id == id) {
            return &item;
        }
        for (const StoredCourse& course : item.courses) {
            if (const StoredItem* found = findLine(course.items, id)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Looks at top-level items and not inside packages. Either a void notice or a done stamp settles a
// voided item.
bool hasUnnoticedVoidLine(const StoredTicket& ticket) {
    return std::ranges::any_of(ticket.items, [](const StoredItem& item) {
        return item.isVoid && !item.stamps.voidNoticed && !item.stamps.done;
    });
}

// What htmlspecialchars leaves in free text: the display decodes it again.
QString escapeHtml(const QString& value) {
    // Each input character is looked at once, so the ampersand of a reference just inserted isn't
    // escaped again. Text that arrives already escaped would be escaped a second time, so callers
    // pass plain text. The reserved size is a lower bound, as references are longer than the
    // characters they replace.
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1StringView("&amp;");
            break;
        case u'<':
            escaped += QLatin1StringView("&lt;");
            break;
        case u'>':
            escaped += QLatin1StringView("&gt;");
            break;
        case u'"':
            escaped += QLatin1StringView("&quot;");
            break;
        case u'\'':
            escaped += QLatin1StringView("&#039;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Keeps the first place of each id: 7, 3, 7 becomes 7, 3. The order matters because the mark calls
// hand these ids back or derive their result from them.
QList<qint64> distinct(const QList<qint64>& ids) {
    QList<qint64> unique;
    for (const qint64 id : ids) {
        if (!unique.contains(id)) {
            unique.append(id);
        }
    }
    return unique;
}

std::optional<qint64> int64Member(const JsonValue& object, const char* key) {
    return object[key].get_int64();
}

// A missing text becomes an empty one, so table and area records need no optional names.
QString storedTextMember(const JsonValue& object, const char* key) {
    return asString(object[key]).value_or(QString());
}

}  // namespace

// The server's ticket JSON.
class TicketJson {
public:
    explicit TicketJson(const TicketStore& store) : m_store(store) {}

    // Writes an object keyed by ticket id, with the order in a separate "ordinal" list, since
    // readers of JSON needn't keep the order of keys. Ids without a ticket are dropped from both:
    // for 5001, 9, 5002 with no ticket 9, the keys are "5001" and "5002" and the ordinal is [5001,
    // 5002].
    void ticketMap(Writer& writer, const QList<qint64>& ids) const {
        writer.StartObject();
        QList<qint64> written;
        for (const qint64 id : ids) {
            if (const StoredTicket* ticket = m_store.ticket(id)) {
                text(writer, QString::number(id));
                // The ticket found by the if hides the method of the same name, so the call needs
                // this.
                this->ticket(writer, *ticket);
                written.append(id);
            }
        }
        writer.Key("ordinal");
        writer.StartArray();
        for (const qint64 id : written) {
            writer.Int64(id);
        }
        writer.EndArray();
        writer.EndObject();
    }

private:
    void ticket(Writer& writer, const StoredTicket& ticket) const {
        const qint64 branchId = m_store.m_branch.id;
        writer.StartObject();
        member(writer, "id", ticket.id);
        member(writer, "fk_branch", branchId);
        member(writer, "daily_number", ticket.dailyNumber);
        member(writer, "barcode", ticket.barcode);
        member(writer, "fk_table", ticket.tableId);
        member(writer, "fk_customer", ticket.customer ? std::optional<qint64>(ticket.customer->id) : std::nullopt);
        member(writer, "fk_bistro_group", ticket.bistroGroupId);
        member(writer, "fk_void", ticket.isVoid ? std::optional<qint64>(kVoidReasonId) : std::nullopt);
        member(writer, "guest", ticket.guest);
        member(writer, "note", ticket.note);
        member(writer, "status", ticket.posStatus);
        member(writer, "device_label", ticket.deviceLabel);
        member(writer, "eta", ticket.eta);
        member(writer, "created", localDateText(ticket.created));
        member(writer, "updated", localDateText(ticket.updated));
        // This stamp goes out as a date text like created and updated, while the stage times after
        // it are numbers. An item writes its own preparing stamp as a number.
        member(writer, "preparing", localDateText(ticket.stamps.preparing));
        stageMembers(writer, ticket.stamps);
        member(writer, "preparing_at", ticket.pickUpPreparingAt);
        member(writer, "ready_at", ticket.pickUpReadyAt);
        member(writer, "closed_at", ticket.pickUpClosedAt);
        member(writer, "pickup_at", ticket.pickupAt);

        writer.Key("Service");
        writer.StartObject();
        member(writer, "id", serverServiceId(ticket.service));
        member(writer, "name", ticket.service);
        writer.EndObject();

        writer.Key("Table");
        table(writer, ticket);
        writer.Key("TicketTable_");
        ticketTables(writer, ticket.ticketTableIds);

        writer.Key("Customer");
        if (ticket.customer) {
            const StoredCustomer& customer = *ticket.customer;
            writer.StartObject();
            member(writer, "id", customer.id);
            // The branch id is a text here and in the table of a stick, but a number on the ticket
            // and the bistro group.
            member(writer, "fk_branch", QString::number(branchId));
            member(writer, "title", customer.title);
            member(writer, "first_name", customer.firstName);
            member(writer, "last_name", customer.lastName);
            member(writer, "phone", customer.phone);
            member(writer, "type", QStringLiteral("member"));
            writer.EndObject();
        } else {
            writer.Null();
        }

        writer.Key("BistroGroup");
        // The group is looked up when the ticket is written, so its status is the current one. If
        // the id matches no group, "fk_bistro_group" still has the id while this object is null.
        const StoredBistroGroup* group = ticket.bistroGroupId ? m_store.bistroGroup(*ticket.bistroGroupId) : nullptr;
        if (group != nullptr) {
            bistroGroup(writer, *group);
        } else {
            writer.Null();
        }

        writer.Key("User");
        user(writer, ticket.user);
        writer.Key("UserAlias");
        user(writer, ticket.userAlias);
        // No edit in this store records who made it, so the updating user is the ticket's own
        // user.
        writer.Key("UserUpdate");
        user(writer, ticket.user);

        writer.Key("TicketItem_");
        // Top-level items have no parent; lines in packages get the id of their package further
        // down.
        items(writer, ticket, ticket.items, std::nullopt);
        writer.EndObject();
    }

    // A known table comes first, then a stick, then null. The edits that move a ticket set one of
    // the two and clear the other, so the order matters just for tickets added with both.
    void table(Writer& writer, const StoredTicket& ticket) const {
        if (ticket.tableId) {
            if (const TicketStore::TableRecord* record = m_store.table(*ticket.tableId)) {
                // The table's text is copied into the output as it stands. The writer doesn't
                // check it, so the record must hold one complete JSON object, which it does
                // because it was written from a parsed one.
                writer.RawValue(record->json.constData(), static_cast<size_t>(record->json.size()),
                                rapidjson::kObjectType);
                return;
            }
        }
        if (!ticket.stick) {
            writer.Null();
            return;
        }
        const StoredStick& stick = *ticket.stick;
        writer.StartObject();
        member(writer, "id", stick.tableId);
        member(writer, "fk_branch", QString::number(m_store.m_branch.id));
        member(writer, "fk_area", stick.areaId);
        member(writer, "name", stick.name);
        // Without an area the name is null; with an area id that isn't known it is an empty text.
        member(writer, "area_name",
               stick.areaId ? std::optional<QString>(m_store.areaName(stick.areaId)) : std::nullopt);
        member(writer, "capacity", QStringLiteral("0"));
        member(writer, "shape", QStringLiteral("stick"));
        member(writer, "active", QStringLiteral("true"));
        writer.EndObject();
    }

    // An empty list comes as [], as the server's arrays do when they have nothing.
    void ticketTables(Writer& writer, const QList<qint64>& ids) const {
        if (ids.isEmpty()) {
            writer.StartArray();
            writer.EndArray();
            return;
        }
        writer.StartObject();
        for (const qint64 id : ids) {
            const TicketStore::TableRecord* record = m_store.table(id);
            if (record == nullptr) {
                continue;
            }
            text(writer, QString::number(id));
            writer.StartObject();
            member(writer, "id", id);
            member(writer, "name", record->name);
            member(writer, "fk_area", record->areaId);
            member(writer, "area_name", record->areaName);
            writer.EndObject();
        }
        writer.Key("ordinal");
        writer.StartArray();
        for (const qint64 id : ids) {
            // The same test as in the loop above, so that the ordinal doesn't name a table that
            // has no entry.
            if (m_store.table(id) != nullptr) {
                text(writer, QString::number(id));
            }
        }
        writer.EndArray();
        writer.EndObject();
    }

    void bistroGroup(Writer& writer, const StoredBistroGroup& group) const {
        writer.StartObject();
        member(writer, "id", group.id);
        member(writer, "fk_branch", m_store.m_branch.id);
        member(writer, "code", group.code);
        member(writer, "person", qint64{group.person});
        member(writer, "created", localDateText(group.created));
        member(writer, "updated", localDateText(group.updated));
        member(writer, "preparing", localDateText(group.stamps.preparing));
        stageMembers(writer, group.stamps);
        writer.EndObject();
    }

    // A ticket without this user gets null, for the alias as well as for the user proper.
    static void user(Writer& writer, const std::optional<StoredUser>& user) {
        if (!user) {
            writer.Null();
            return;
        }
        writer.StartObject();
        member(writer, "id", user->id);
        member(writer, "fk_device", user->deviceId);
        member(writer, "username", user->username);
        member(writer, "name", user->name);
        member(writer, "type", user->type);
        member(writer, "active", qint64{1});
        writer.EndObject();
    }

    // Used for a ticket's items and, through item(), for the lines of each package course. The
    // position starts at 1 again in each list, so the first line of a second course also has
    // ordinal 1. An empty list still gives an object with an empty ordinal, unlike tables and
    // choices, which become [].
    void items(Writer& writer, const StoredTicket& ticket, const std::vector<StoredItem>& items,
               std::optional<qint64> parentId) const {
        writer.StartObject();
        int ordinal = 0;
        for (const StoredItem& item : items) {
            text(writer, QString::number(item.id));
            // The loop variable hides the method of the same name, hence this. The count goes up
            // before it is passed, so positions start at 1.
            this->item(writer, ticket, item, parentId, ++ordinal);
        }
        writer.Key("ordinal");
        writer.StartArray();
        for (const StoredItem& item : items) {
            text(writer, QString::number(item.id));
        }
        writer.EndArray();
        writer.EndObject();
    }

    void item(Writer& writer, const StoredTicket& ticket, const StoredItem& item, std::optional<qint64> parentId,
              int ordinal) const {
        writer.StartObject();
        member(writer, "id", item.id);
        member(writer, "fk_ticket", ticket.id);
        member(writer, "fk_parent", parentId);
        member(writer, "menu_name", item.menuName);
        member(writer, "qty", qint64{item.qty});
        member(writer, "course", qint64{item.course});
        member(writer, "ordinal", qint64{ordinal});
        member(writer, "note", item.note);
        member(writer, "information", item.information);
        member(writer, "menu_package", qint64{item.menuPackage});
        member(writer, "fk_printer_group",
               item.printerGroupId ? std::optional<QString>(QString::number(*item.printerGroupId)) : std::nullopt);
        // The single category is the first of the list, and the list that follows has them all. An
        // item with the categories 4 and 9 gets "4" here and [4, 9] there; one with none gets null
        // and [].
        member(writer, "fk_category_kds",
               item.kdsCategoryIds.isEmpty() ? std::nullopt
                                             : std::optional<QString>(QString::number(item.kdsCategoryIds.first())));
        writer.Key("fk_category_kds_many");
        writer.StartArray();
        for (const qint64 id : item.kdsCategoryIds) {
            writer.Int64(id);
        }
        writer.EndArray();
        member(writer, "fk_category",
               item.menuCategoryId ? std::optional<QString>(QString::number(*item.menuCategoryId)) : std::nullopt);
        // The store holds one menu category per item, so this list has one entry or none.
        writer.Key("fk_category_many");
        writer.StartArray();
        if (item.menuCategoryId) {
            text(writer, QString::number(*item.menuCategoryId));
        }
        writer.EndArray();
        member(writer, "fk_void", item.isVoid ? std::optional<qint64>(kVoidReasonId) : std::nullopt);
        // A millisecond number, in contrast to the date text on the ticket.
        member(writer, "preparing", item.stamps.preparing);
        stageMembers(writer, item.stamps);
        member(writer, "estimated_cook_time",
               item.estimatedCookTime ? std::optional<qint64>(*item.estimatedCookTime) : std::nullopt);
        member(writer, "menu_weightable", item.weightable ? QStringLiteral("1") : QStringLiteral("0"));
        member(writer, "menu_per_weight",
               item.perWeight ? std::optional<QString>(decimal(*item.perWeight)) : std::nullopt);
        member(writer, "menu_weight_unit", item.weightUnit);
        member(writer, "weight", item.weight ? std::optional<QString>(decimal(*item.weight)) : std::nullopt);

        writer.Key("TicketItemChoice_");
        choices(writer, ticket, item);

        writer.Key("Package_");
        // An item without courses is an ordinary one and gets null, not an empty package.
        if (item.courses.empty()) {
            writer.Null();
        } else {
            writer.StartObject();
            for (const StoredCourse& course : item.courses) {
                // The course number is the key, so the courses of one package need different
                // numbers.
                text(writer, QString::number(course.courseNumber));
                writer.StartObject();
                member(writer, "name", course.name);
                member(writer, "course_number", qint64{course.courseNumber});
                writer.Key("TicketItemPackageOption_");
                // Goes back into items() for the lines of the course, with this item as their
                // parent, so packages inside packages are written as well.
                items(writer, ticket, course.items, item.id);
                writer.EndObject();
            }
            writer.Key("ordinal");
            writer.StartArray();
            for (const StoredCourse& course : item.courses) {
                text(writer, QString::number(course.courseNumber));
            }
            writer.EndArray();
            writer.EndObject();
        }
        writer.EndObject();
    }

    static void choices(Writer& writer, const StoredTicket& ticket, const StoredItem& item) {
        if (item.choices.empty()) {
            writer.StartArray();
            writer.EndArray();
            return;
        }
        writer.StartObject();
        for (const StoredChoice& choice : item.choices) {
            // Prices include the tax, which is taken as an eleventh. The line's tax comes from the
            // unrounded total, not from the rounded tax of one unit: at 2.50 times 3 the unit tax
            // is "0.23", the total "7.50" and its tax "0.68", not 0.69.
            const double total = choice.price * choice.qty;
            text(writer, QString::number(choice.id));
            writer.StartObject();
            member(writer, "id", choice.id);
            member(writer, "fk_ticket_item", item.id);
            member(writer, "fk_choice_group", choice.choiceGroupId);
            member(writer, "fk_choice", choice.choiceId);
            member(writer, "choice_group_name", choice.groupName);
            member(writer, "choice_name", choice.name);
            member(writer, "choice_print_name", choice.printName);
            member(writer, "choice_gst", decimal(choice.price / 11.0));
            member(writer, "choice_price", decimal(choice.price));
            member(writer, "choice_open", qint64{0});
            member(writer, "choice_default_qty",
                   choice.defaultQty ? std::optional<qint64>(*choice.defaultQty) : std::nullopt);
            member(writer, "qty", qint64{choice.qty});
            member(writer, "total", decimal(total));
            member(writer, "gst", decimal(total / 11.0));
            member(writer, "note", std::optional<QString>());
            member(writer, "information", std::optional<QString>());
            // A choice has no time of its own here and takes the ticket's.
            member(writer, "created", localDateText(ticket.created));
            member(writer, "updated", std::optional<QString>());
            writer.EndObject();
        }
        writer.Key("ordinal");
        writer.StartArray();
        for (const StoredChoice& choice : item.choices) {
            text(writer, QString::number(choice.id));
        }
        writer.EndArray();
        writer.EndObject();
    }

    // A reference, not a copy: writeMap makes this object for one call, and it reads the store as
    // it is then.
    const TicketStore& m_store;
};

// Without a clock the store runs on system time. The branch is moved into its member first, so the
// body has to read m_branch and not the emptied parameter. Tables and areas are read from the JSON
// made for this branch; a text that doesn't parse leaves its list empty, and lookups then find
// nothing.
TicketStore::TicketStore(SampleBranch branch, TicketClock clock)
    : m_branch(std::move(branch)),
      m_clock(clock ? std::move(clock) : TicketClock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
    const auto areas = parseJson(QByteArrayView(areasJson(m_branch)));
    if (areas) {
        if (const auto map = areas->root().get_object()) {
            for (const auto field : *map) {
                // Values that aren't objects are passed over, as an ordinal list beside the
                // entries would be, and so are entries without an id.
                if (field.value.is_object()) {
                    if (const auto id = int64Member(field.value, "id")) {
                        m_areas.insert(*id, storedTextMember(field.value, "name"));
                    }
                }
            }
        }
    }

    const auto tables = parseJson(QByteArrayView(tablesJson(m_branch)));
    if (tables) {
        if (const auto map = tables->root().get_object()) {
            for (const auto field : *map) {
                if (!field.value.is_object()) {
                    continue;
                }
                const auto id = int64Member(field.value, "id");
                if (!id) {
                    continue;
                }
                TableRecord record;
                record.id = *id;
                record.name = storedTextMember(field.value, "name");
                record.areaId = int64Member(field.value, "fk_area");
                record.areaName = storedTextMember(field.value, "area_name");
                // The name alone decides what is a stick. The flag keeps sticks out of the free
                // tables and makes checkTable refuse them.
                record.stick = record.name.startsWith(kStickPrefix);
                // The whole entry is kept as text, so a table is later written with the fields
                // this record doesn't pick out too.
                record.json = toJsonText(field.value);
                m_tables.append(std::move(record));
            }
        }
    }
}

// An empty clock is ignored and the old one stays, so m_clock can be called at any time.
void TicketStore::setClock(TicketClock clock) {
    if (clock) {
        m_clock = std::move(clock);
    }
}

void TicketStore::assignIds(StoredItem& item) {
    if (item.id == 0) {
        item.id = m_nextLineId++;
    }
    for (StoredChoice& choice : item.choices) {
        if (choice.id == 0) {
            choice.id = m_nextLineId++;
        }
    }
    forEachChild(item, [this](StoredItem& child) { assignIds(child); });
}

// Takes a ticket with or without an id. An id already in the store replaces the old ticket, and
// the new one goes to the end. Empty or zero fields are filled in, and values that were given
// stay.
qint64 TicketStore::add(StoredTicket ticket) {
    if (ticket.id == 0) {
        ticket.id = m_nextTicketId++;
    } else {
        // Moves the counter past the given id, so a generated one can't meet it later: with 5001
        // next, adding ticket 6000 makes 6001 next. The counter doesn't go down for a lower id.
        m_nextTicketId = std::max(m_nextTicketId, ticket.id + 1);
        m_tickets.erase(std::remove_if(m_tickets.begin(), m_tickets.end(),
                                       [&](const StoredTicket& held) { return held.id == ticket.id; }),
                        m_tickets.end());
    }
    if (ticket.dailyNumber.isEmpty()) {
        ticket.dailyNumber = QString::number(m_nextDailyNumber++);
    }
    if (ticket.barcode.isEmpty()) {
        // The id is padded with zeros to ten digits: 5001 gives "TK0000005001".
        ticket.barcode = QStringLiteral("TK%1").arg(ticket.id, 10, 10, QLatin1Char('0'));
    }
    if (ticket.created == 0) {
        ticket.created = now();
    }
    // Has to follow the creation time, which it copies: a new ticket counts as last updated when
    // it was created.
    if (ticket.updated == 0) {
        ticket.updated = ticket.created;
    }
    for (StoredItem& item : ticket.items) {
        assignIds(item);
    }
    // Read before the move below, after which the ticket's contents are no longer to be relied on.
    const qint64 id = ticket.id;
    m_tickets.push_back(std::move(ticket));
    return id;
}

// Fills in a missing id and missing times as add() does for tickets. Tickets refer to a group by
// id and the lookup happens on use, so a group and its tickets can be added in either order.
qint64 TicketStore::addBistroGroup(StoredBistroGroup group) {
    if (group.id == 0) {
        group.id = m_nextGroupId++;
    }
    if (group.created == 0) {
        group.created = now();
    }
    if (group.updated == 0) {
        group.updated = group.created;
    }
    const qint64 id = group.id;
    m_groups.push_back(std::move(group));
    return id;
}

// Drops tickets, groups and the ids given to sticks, but keeps tables, areas and the clock. The
// counters go back to fixed values, so the same tickets added after a clear get the same numbers.
void TicketStore::clear() {
    m_tickets.clear();
    m_groups.clear();
    m_stickIds.clear();
    m_nextTicketId = 5001;
    m_nextLineId = 80001;
    m_nextGroupId = 301;
    m_nextDailyNumber = 101;
}

const StoredTicket* TicketStore::ticket(qint64 id) const {
    const auto found = std::ranges::find(m_tickets, id, &StoredTicket::id);
    return found == m_tickets.end() ? nullptr : &*found;
}

// The modifiable twin of ticket(), for the edits in this class. The pointer is for use within the
// call: add() may replace the ticket and clear() removes it.
StoredTicket* TicketStore::findTicket(qint64 id) {
    const auto found = std::ranges::find(m_tickets, id, &StoredTicket::id);
    return found == m_tickets.end() ? nullptr : &*found;
}

// Finds lines inside packages too, so an id from a set menu leads to the ticket that holds the
// menu.
StoredTicket* TicketStore::ticketOfItem(qint64 itemId) {
    for (StoredTicket& ticket : m_tickets) {
        if (findLine(ticket.items, itemId) != nullptr) {
            return &ticket;
        }
    }
    return nullptr;
}

const StoredItem* TicketStore::item(qint64 id) const {
    for (const StoredTicket& ticket : m_tickets) {
        if (const StoredItem* found = findLine(ticket.items, id)) {
            return found;
        }
    }
    return nullptr;
}

const StoredBistroGroup* TicketStore::bistroGroup(qint64 id) const {
    const auto found = std::ranges::find(m_groups, id, &StoredBistroGroup::id);
    return found == m_groups.end() ? nullptr : &*found;
}

QList<qint64> TicketStore::ticketIds() const {
    QList<qint64> ids;
    for (const StoredTicket& ticket : m_tickets) {
        ids.append(ticket.id);
    }
    return ids;
}

// In the order of the store. A ticket without a group has an empty id, which equals no number.
QList<qint64> TicketStore::ticketsOfGroup(qint64 groupId) const {
    QList<qint64> ids;
    for (const StoredTicket& ticket : m_tickets) {
        if (ticket.bistroGroupId == groupId) {
            ids.append(ticket.id);
        }
    }
    return ids;
}

const TicketStore::TableRecord* TicketStore::table(qint64 id) const {
    for (const TableRecord& record : m_tables) {
        if (record.id == id) {
            return &record;
        }
    }
    return nullptr;
}

// Gives an empty text both for no area and for an area that isn't known.
QString TicketStore::areaName(std::optional<qint64> areaId) const {
    return areaId ? m_areas.value(*areaId) : QString();
}

std::optional<qint64> TicketStore::tableIdByName(const QString& name) const {
    for (const TableRecord& record : m_tables) {
        if (record.name == name) {
            return record.id;
        }
    }
    return std::nullopt;
}

std::optional<qint64> TicketStore::areaIdByName(const QString& name) const {
    for (auto it = m_areas.cbegin(); it != m_areas.cend(); ++it) {
        if (it.value() == name) {
            return it.key();
        }
    }
    return std::nullopt;
}

// Works out where a ticket belongs from its stamps and void flag; the order of the tests is the
// rule. A noticed void is history even if a hold stamp is left, and a voided ticket on hold stays
// on hold. A done ticket with a voided item still unnoticed stays current until that item has a
// notice or done stamp.
TicketStore::Shelf TicketStore::shelfOf(const StoredTicket& ticket) const {
    const StageStamps& stamps = ticket.stamps;
    if (stamps.voidNoticed) {
        return Shelf::history;
    }
    if (stamps.hold && !stamps.done) {
        return Shelf::hold;
    }
    if (ticket.isVoid) {
        return Shelf::current;  // voided: the kitchen has still to acknowledge it
    }
    if (stamps.done) {
        return hasUnnoticedVoidLine(ticket) ? Shelf::current : Shelf::history;
    }
    return Shelf::current;
}

// Collects the tickets of one shelf and returns their ids in display order. The sorts are stable,
// so tickets with equal times stay in the order of the store.
QList<qint64> TicketStore::shelf(Shelf shelf) const {
    std::vector<const StoredTicket*> on;
    for (const StoredTicket& ticket : m_tickets) {
        if (shelfOf(ticket) == shelf) {
            on.push_back(&ticket);
        }
    }
    // The later of the two settling times, with a missing one counting as 0. A ticket done at 4000
    // whose void was noticed at 7000 sorts as 7000.
    const auto settledAt = [](const StoredTicket* ticket) {
        return std::max(ticket->stamps.done.value_or(0), ticket->stamps.voidNoticed.value_or(0));
    };
    switch (shelf) {
    case Shelf::current:
        std::ranges::stable_sort(on,
                                 [](const StoredTicket* a, const StoredTicket* b) { return a->created < b->created; });
        break;
    case Shelf::hold:
        // The hold stamps are read without a test, because shelfOf puts a ticket here just when it
        // has one.
        std::ranges::stable_sort(
            on, [](const StoredTicket* a, const StoredTicket* b) { return *a->stamps.hold < *b->stamps.hold; });
        break;
    case Shelf::history:
        std::ranges::stable_sort(
            on, [&](const StoredTicket* a, const StoredTicket* b) { return settledAt(a) > settledAt(b); });
        // Cut after sorting newest first, so the limit drops the tickets settled longest ago.
        if (on.size() > static_cast<size_t>(m_historyLimit)) {
            on.resize(m_historyLimit);
        }
        break;
    }
    QList<qint64> ids;
    for (const StoredTicket* ticket : on) {
        ids.append(ticket->id);
    }
    return ids;
}

QByteArray TicketStore::writeMap(const QList<qint64>& ids) const {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    TicketJson(*this).ticketMap(writer, ids);
    return finishedDocument(buffer);
}

QByteArray TicketStore::currentJson() const {
    return writeMap(shelf(Shelf::current));
}

QByteArray TicketStore::holdJson() const {
    return writeMap(shelf(Shelf::hold));
}

QByteArray TicketStore::historyJson() const {
    return writeMap(shelf(Shelf::history));
}

QByteArray TicketStore::ticketMapJson(const QList<qint64>& ids) const {
    return writeMap(ids);
}

// A table is taken by a current or held ticket, whether it is the ticket's main table or one of
// the joined ones. Tickets in the history free their tables, and sticks aren't listed at all.
QList<qint64> TicketStore::freeTableIds() const {
    QSet<qint64> taken;
    for (const StoredTicket& ticket : m_tickets) {
        if (shelfOf(ticket) == Shelf::history) {
            continue;
        }
        if (ticket.tableId) {
            taken.insert(*ticket.tableId);
        }
        for (const qint64 id : ticket.ticketTableIds) {
            taken.insert(id);
        }
    }
    QList<qint64> free;
    for (const TableRecord& record : m_tables) {
        if (!record.stick && !taken.contains(record.id)) {
            free.append(record.id);
        }
    }
    return free;
}

QByteArray TicketStore::availableTablesJson() const {
    const QList<qint64> free = freeTableIds();
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    for (const qint64 id : free) {
        // No null test is needed: the ids were taken from the table records a moment ago.
        const TableRecord* record = table(id);
        text(writer, QString::number(id));
        writer.RawValue(record->json.constData(), static_cast<size_t>(record->json.size()), rapidjson::kObjectType);
    }
    writer.Key("ordinal");
    writer.StartArray();
    for (const qint64 id : free) {
        text(writer, QString::number(id));
    }
    writer.EndArray();
    writer.EndObject();
    return finishedDocument(buffer);
}

// Works in two passes so that the call applies as a whole or not at all: with 5001 known and 9999
// not, the result is a 404 and 5001 keeps its stamps. The ids come back, and the update times
// move, even where the rules had nothing to change.
TicketOutcome TicketStore::markTickets(const QList<qint64>& ticketIds, TicketStage stage, bool revert) {
    const QList<qint64> ids = distinct(ticketIds);
    for (const qint64 id : ids) {
        if (findTicket(id) == nullptr) {
            return std::unexpected(TicketError{404, QStringLiteral("Ticket %1 not found").arg(id)});
        }
    }
    // Read once, so the tickets of one call share the same time.
    const qint64 at = now();
    for (const qint64 id : ids) {
        // The ticket alone: its bistro group keeps its status.
        StoredTicket& ticket = *findTicket(id);
        OrderStageRules::Ticket stages = storedTicketOf(ticket);
        OrderStageRules::markTicket(stages, ruleStage(stage), revert);
        writeStoredTicket(ticket, stages, at);
        ticket.updated = at;
    }
    return ids;
}

// Changes single lines, which may sit inside packages, and returns the tickets that own them. Two
// lines of one ticket give its id once. As in markTickets, an unknown id ends the call before the
// first change.
TicketOutcome TicketStore::markItems(const QList<qint64>& itemIds, TicketStage stage, bool revert) {
    const QList<qint64> ids = distinct(itemIds);
    QList<qint64> changed;
    for (const qint64 id : ids) {
        const StoredTicket* owner = ticketOfItem(id);
        if (owner == nullptr) {
            return std::unexpected(TicketError{404, QStringLiteral("Ticket item %1 not found").arg(id)});
        }
        if (!changed.contains(owner->id)) {
            changed.append(owner->id);
        }
    }
    const qint64 at = now();
    const QSet<qint64> lines(ids.cbegin(), ids.cend());
    for (const qint64 id : changed) {
        StoredTicket& ticket = *findTicket(id);
        // The ticket's lines are marked together in one pass, so the rules see the combined result
        // and not a half-marked ticket.
        OrderStageRules::Ticket stages = storedTicketOf(ticket);
        OrderStageRules::markItems(stages, lines, ruleStage(stage), revert);
        writeStoredTicket(ticket, stages, at);
        ticket.updated = at;
    }
    // Then the bistro groups of the changed tickets, over all their tickets.
    QSet<qint64> groupsDone;
    // Runs after the loop above has written its stamps, because the group's tickets are read from
    // the store again here. Rolling up inside that loop would judge a group while some of its
    // tickets are still unmarked.
    for (const qint64 id : changed) {
        const std::optional<qint64> groupId = findTicket(id)->bistroGroupId;
        const auto group = groupId ? std::ranges::find(m_groups, *groupId, &StoredBistroGroup::id) : m_groups.end();
        // The end test comes first: past it the group exists, and with it the group id, so reading
        // that id is sound. A group shared by several changed tickets is handled once.
        if (group == m_groups.end() || groupsDone.contains(*groupId)) {
            continue;
        }
        groupsDone.insert(*groupId);
        std::vector<OrderStageRules::Ticket> members;
        for (const qint64 memberId : ticketsOfGroup(*groupId)) {
            members.push_back(storedTicketOf(*findTicket(memberId)));
        }
        // A second loop on purpose: the views point into members, and adding to members could move
        // its elements and leave the pointers dangling.
        std::vector<const OrderStageRules::Ticket*> views;
        for (const OrderStageRules::Ticket& member : members) {
            views.push_back(&member);
        }
        const auto change =
            OrderStageRules::rollUpGroup(storedGroupStatus(group->stamps), views, ruleStage(stage), revert);
        // Without a new status the group keeps its stamps and its update time.
        if (change && change->status) {
            writeGroupStatus(group->stamps, *change->status, at);
            group->updated = at;
        }
    }
    return changed;
}

// Marks the tickets of each group first and then the group, which is judged by the state its
// tickets have reached. The returned ids are those of the tickets, not the groups; a group without
// tickets adds none.
TicketOutcome TicketStore::markBistroGroups(const QList<qint64>& groupIds, TicketStage stage, bool revert) {
    const QList<qint64> ids = distinct(groupIds);
    for (const qint64 id : ids) {
        if (bistroGroup(id) == nullptr) {
            return std::unexpected(TicketError{404, QStringLiteral("Bistro group %1 not found").arg(id)});
        }
    }
    const qint64 at = now();
    QList<qint64> changed;
    for (const qint64 id : ids) {
        std::vector<OrderStageRules::Ticket> members;
        for (const qint64 ticketId : ticketsOfGroup(id)) {
            StoredTicket& ticket = *findTicket(ticketId);
            OrderStageRules::Ticket stages = storedTicketOf(ticket);
            OrderStageRules::markTicket(stages, ruleStage(stage), revert);
            writeStoredTicket(ticket, stages, at);
            ticket.updated = at;
            // The marked state is moved along after it has been written back, so the group step
            // needs no second reading from the store.
            members.push_back(std::move(stages));
            changed.append(ticketId);
        }
        std::vector<const OrderStageRules::Ticket*> views;
        for (const OrderStageRules::Ticket& member : members) {
            views.push_back(&member);
        }
        // Found without a test, as the first loop has made sure that each group exists.
        StoredBistroGroup& group = *std::ranges::find(m_groups, id, &StoredBistroGroup::id);
        const OrderStageRules::GroupChange change =
            OrderStageRules::markGroup(storedGroupStatus(group.stamps), views, ruleStage(stage), revert);
        if (change.status) {
            writeGroupStatus(group.stamps, *change.status, at);
        }
        // Unlike the roll-up in markItems, this sets the update time even when the status stays as
        // it was, because the group itself was what the caller marked.
        group.updated = at;
    }
    return changed;
}

// No text removes the note, while an empty text is stored as an empty note. The text is escaped on
// the way in, since TicketJson writes stored notes as they are.
TicketOutcome TicketStore::editTicketNote(qint64 ticketId, const std::optional<QString>& text) {
    StoredTicket* ticket = findTicket(ticketId);
    if (ticket == nullptr) {
        return std::unexpected(TicketError{404, QStringLiteral("Ticket %1 not found").arg(ticketId)});
    }
    ticket->note = text ? std::optional<QString>(escapeHtml(*text)) : std::nullopt;
    ticket->updated = now();
    return QList<qint64>{ticketId};
}

TicketOutcome TicketStore::editItemNote(qint64 itemId, const std::optional<QString>& text) {
    StoredTicket* ticket = ticketOfItem(itemId);
    if (ticket == nullptr) {
        return std::unexpected(TicketError{404, QStringLiteral("Ticket item %1 not found").arg(itemId)});
    }
    std::vector<StoredItem*> path;
    // The path can't come back empty, because ticketOfItem has just found this line in the same
    // ticket. It is used instead of findLine because it gives a line that can be modified.
    pathTo(ticket->items, itemId, path);
    path.back()->note = text ? std::optional<QString>(escapeHtml(*text)) : std::nullopt;
    ticket->updated = now();
    return QList<qint64>{ticket->id};
}

// An empty result means the choice is accepted. The area is tested even without a table, and no
// table at all is a valid choice. Unknown ids give 404; a stick, or a table outside the area asked
// for, gives 422.
std::optional<TicketError> TicketStore::checkTable(std::optional<qint64> tableId, std::optional<qint64> areaId) const {
    if (areaId && !m_areas.contains(*areaId)) {
        return TicketError{404, QStringLiteral("Area %1 not found").arg(*areaId)};
    }
    if (!tableId) {
        return std::nullopt;
    }
    const TableRecord* record = table(*tableId);
    if (record == nullptr) {
        return TicketError{404, QStringLiteral("Table %1 not found").arg(*tableId)};
    }
    if (record->stick) {
        return TicketError{422, QStringLiteral("%1 is a table stick, not a table").arg(record->name)};
    }
    // Compares optionals, so a table without an area is refused too when an area is given.
    if (areaId && record->areaId != areaId) {
        return TicketError{422, QStringLiteral("Table %1 is not in area %2").arg(record->name).arg(*areaId)};
    }
    return std::nullopt;
}

// Without a table id the ticket is taken off its table. The area serves just to check the choice
// and isn't stored.
TicketOutcome TicketStore::changeTicketTable(qint64 ticketId, std::optional<qint64> tableId,
                                             std::optional<qint64> areaId) {
    StoredTicket* ticket = findTicket(ticketId);
    if (ticket == nullptr) {
        return std::unexpected(TicketError{404, QStringLiteral("Ticket %1 not found").arg(ticketId)});
    }
    if (const auto error = checkTable(tableId, areaId)) {
        return std::unexpected(*error);
    }
    ticket->tableId = tableId;
    // A ticket sits at a table or a stick, not both, and the joined tables belonged to the old
    // place. Leaving them would keep those tables out of the free list.
    ticket->stick.reset();
    ticket->ticketTableIds.clear();
    ticket->updated = now();
    return QList<qint64>{ticketId};
}

// The place is kept on the tickets, so moving a group means moving each of its tickets. The check
// runs once before the loop, which keeps the group from being split between two tables.
TicketOutcome TicketStore::changeBistroGroupTable(qint64 groupId, std::optional<qint64> tableId,
                                                  std::optional<qint64> areaId) {
    if (bistroGroup(groupId) == nullptr) {
        return std::unexpected(TicketError{404, QStringLiteral("Bistro group %1 not found").arg(groupId)});
    }
    if (const auto error = checkTable(tableId, areaId)) {
        return std::unexpected(*error);
    }
    const qint64 at = now();
    const QList<qint64> ids = ticketsOfGroup(groupId);
    for (const qint64 id : ids) {
        StoredTicket& ticket = *findTicket(id);
        ticket.tableId = tableId;
        ticket.stick.reset();
        ticket.ticketTableIds.clear();
        ticket.updated = at;
    }
    return ids;
}

// Has three outcomes: an error for a bad area or name, an empty stick when no name is given, and
// otherwise the stick with its id. A new name is given a number, which is remembered until
// clear().
std::expected<std::optional<StoredStick>, TicketError> TicketStore::stickFor(std::optional<qint64> areaId,
                                                                             const std::optional<QString>& name) {
    if (areaId && !m_areas.contains(*areaId)) {
        return std::unexpected(TicketError{404, QStringLiteral("Area %1 not found").arg(*areaId)});
    }
    if (!name) {
        return std::optional<StoredStick>();
    }
    // The prefix is tested first, so cutting it off can't run past the end of the name. "TABLE
    // STICK 12" passes; the prefix followed by nothing but spaces doesn't.
    if (!name->startsWith(kStickPrefix) || name->sliced(kStickPrefix.size()).trimmed().isEmpty()) {
        return std::unexpected(
            TicketError{422, QStringLiteral("A table stick is named \"TABLE STICK \" followed by its number")});
    }
    for (const TableRecord& record : m_tables) {
        // A stick from the branch's own tables wins over a made-up id. Without an area the first
        // one of that name is taken, and its area is used.
        if (record.stick && record.name == *name && (!areaId || record.areaId == areaId)) {
            return std::optional<StoredStick>(StoredStick{record.id, *name, areaId ? areaId : record.areaId});
        }
    }
    // The area is part of the key, so stick 7 has a separate id in each area; without an area the
    // key begins with 0, as in "0|TABLE STICK 7".
    const QString key = QString::number(areaId.value_or(0)) + u'|' + *name;
    auto found = m_stickIds.constFind(key);
    if (found == m_stickIds.constEnd()) {
        // Counts up from the sticks already numbered: for branch 2 the first gets 2900 and the
        // next 2901. Asking for the same area and name again finds the same id.
        found = m_stickIds.insert(key, m_branch.id * 1000 + 900 + m_stickIds.size());
    }
    return std::optional<StoredStick>(StoredStick{*found, *name, areaId});
}

// The ticket is looked up before the stick, so a call for an unknown ticket doesn't use up a stick
// number.
TicketOutcome TicketStore::changeTicketStick(qint64 ticketId, std::optional<qint64> areaId,
                                             const std::optional<QString>& stickName) {
    StoredTicket* ticket = findTicket(ticketId);
    if (ticket == nullptr) {
        return std::unexpected(TicketError{404, QStringLiteral("Ticket %1 not found").arg(ticketId)});
    }
    const auto stick = stickFor(areaId, stickName);
    if (!stick) {
        return std::unexpected(stick.error());
    }
    ticket->tableId.reset();
    // The expected value is itself optional. When no name was given it is empty, and the ticket
    // ends up with neither table nor stick.
    ticket->stick = *stick;
    ticket->ticketTableIds.clear();
    ticket->updated = now();
    return QList<qint64>{ticketId};
}

// The stick is resolved once and copied to each ticket, so the whole group shares one id. A group
// without tickets gives an empty list, not an error.
TicketOutcome TicketStore::changeBistroGroupStick(qint64 groupId, std::optional<qint64> areaId,
                                                  const std::optional<QString>& stickName) {
    if (bistroGroup(groupId) == nullptr) {
        return std::unexpected(TicketError{404, QStringLiteral("Bistro group %1 not found").arg(groupId)});
    }
    const auto stick = stickFor(areaId, stickName);
    if (!stick) {
        return std::unexpected(stick.error());
    }
    const qint64 at = now();
    const QList<qint64> ids = ticketsOfGroup(groupId);
    for (const qint64 id : ids) {
        StoredTicket& ticket = *findTicket(id);
        ticket.tableId.reset();
        ticket.stick = *stick;
        ticket.ticketTableIds.clear();
        ticket.updated = at;
    }
    return ids;
}

// Sets the customer's pick-up times, which are separate from the kitchen stages: no stage rules
// run and the ticket stays on its shelf. Marking again overwrites the earlier time, where a stage
// stamp would be kept, and the other pick-up times stay as they are.
TicketOutcome TicketStore::markPickUp(const QList<qint64>& ticketIds, PickUpStage stage) {
    const QList<qint64> ids = distinct(ticketIds);
    for (const qint64 id : ids) {
        if (findTicket(id) == nullptr) {
            return std::unexpected(TicketError{404, QStringLiteral("Ticket %1 not found").arg(id)});
        }
    }
    const qint64 at = now();
    for (const qint64 id : ids) {
        StoredTicket& ticket = *findTicket(id);
        switch (stage) {
        case PickUpStage::preparing:
            ticket.pickUpPreparingAt = at;
            break;
        case PickUpStage::ready:
            ticket.pickUpReadyAt = at;
            break;
        case PickUpStage::closed:
            ticket.pickUpClosedAt = at;
            break;
        }
        ticket.updated = at;
    }
    return ids;
}

}  // namespace kds::backoffice
