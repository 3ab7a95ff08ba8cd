/*
 * Turns ticket specs into JSON bytes, and makes such specs too, either many from a seed or one
 * fixed sample. Encoder first builds a tree of Node values in the form the options ask for,
 * deliberate faults included; serialise then writes the tree, and because it is complete by then,
 * object members can be shuffled on the way out. The envelope functions put finished map bytes
 * under outer keys without parsing them. Generation and shuffling each use their own seeded Rng,
 * where a draw moves the state on, so adding or removing one draw shifts the random choices after
 * it.
 */
#include "support/ticket_json_builder.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <string>
#include <utility>

namespace kds::test {

namespace {

// splitmix64: tiny, and the same sequence on every platform and standard library (the
// std distributions are not), which keeps generated fixtures identical everywhere.
class Rng {
public:
    // Any seed will do, zero included, because next() adds a constant to the state before it
    // mixes.
    explicit Rng(quint64 seed) : m_state(seed) {}

    // Steps the state by an odd constant, then scrambles a copy with shifts and multiplications.
    // The arithmetic is unsigned, so overflow wraps by definition and the sequence depends on
    // nothing but the seed.
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive.
    qint64 range(qint64 lo, qint64 hi) { return lo + static_cast<qint64>(next() % quint64(hi - lo + 1)); }
    // Draws one of the 100 values 0 to 99, so chance(25) holds for 0 to 24, chance(0) never holds
    // and chance(100) always does. A draw is used up even then.
    bool chance(int percent) { return range(0, 99) < percent; }
    // The list must not be empty: range(0, -1) would take a remainder by zero. The result refers
    // into the list, so the list has to outlive it. An entry listed twice is picked twice as
    // often.
    template <class T>
    const T& pick(const QList<T>& list) {
        return list.at(range(0, list.size() - 1));
    }

private:
    // Moved on by every draw, so the order of calls decides which value a caller gets.
    quint64 m_state;
};

// A JSON value held until it is written, so that member order can be shuffled.
struct Node;
// Declared ahead because the two types contain each other: Node keeps a vector of Member, which
// may be incomplete at that point, and Member holds a Node by value, which may not.
struct Member;

// The kind says which one of the value fields counts; the others keep their defaults and are
// ignored by writeNode. A default Node is a JSON null.
struct Node {
    enum class Kind { null, boolean, integer, real, string, object, array };
    Kind kind = Kind::null;
    bool boolean = false;
    qint64 integer = 0;
    double real = 0;
    std::string string;
    // Kept in the order of the add() calls, which is the order written when there is no shuffling.
    std::vector<Member> members;
    std::vector<Node> elements;
    // Member order carries meaning and is never shuffled.
    bool fixedOrder = false;

    // Defined after Member, since growing the vector needs the complete type.
    void add(std::string key, Node value);
};

struct Member {
    std::string key;
    Node value;
};

// Does not look for an existing key: adding the same one twice writes it twice. Tickets or items
// that share an id would therefore give a map with duplicate keys.
void Node::add(std::string key, Node value) {
    members.push_back(Member{std::move(key), std::move(value)});
}

// Written out as null, unlike a member that was never added; absent() chooses between the two.
Node nullNode() {
    return Node{};
}
Node boolNode(bool v) {
    Node n;
    n.kind = Node::Kind::boolean;
    n.boolean = v;
    return n;
}
Node intNode(qint64 v) {
    Node n;
    n.kind = Node::Kind::integer;
    n.integer = v;
    return n;
}
// Separate from intNode because the writer gives a double a fraction: 40 comes out as 40.0 here
// and as 40 there.
Node realNode(double v) {
    Node n;
    n.kind = Node::Kind::real;
    n.real = v;
    return n;
}
Node textNode(const QString& v) {
    Node n;
    n.kind = Node::Kind::string;
    n.string = v.toStdString();
    return n;
}
// Pass true where the sequence of members is the sole record of their order, so that shuffling
// cannot destroy it. The flag covers this object alone, not the objects inside it.
Node objectNode(bool fixedOrder = false) {
    Node n;
    n.kind = Node::Kind::object;
    n.fixedOrder = fixedOrder;
    return n;
}
Node arrayNode() {
    Node n;
    n.kind = Node::Kind::array;
    return n;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Recurses through the tree. A null shuffle keeps the order of insertion; otherwise one Rng is
// handed down through all levels, so sibling objects with the same members can come out in
// different orders.
void writeNode(Writer& w, const Node& node, Rng* shuffle) {
    switch (node.kind) {
    case Node::Kind::null:
        w.Null();
        break;
    case Node::Kind::boolean:
        w.Bool(node.boolean);
        break;
    case Node::Kind::integer:
        w.Int64(node.integer);
        break;
    case Node::Kind::real:
        w.Double(node.real);
        break;
    case Node::Kind::string:
        // The length is passed along, so a NUL character inside the text does not cut it short.
        w.String(node.string.data(), rapidjson::SizeType(node.string.size()));
        break;
    case Node::Kind::array:
        w.StartArray();
        // Elements keep their order even when keys are shuffled, because in a JSON array the order
        // is part of the value.
        for (const Node& e : node.elements) {
            writeNode(w, e, shuffle);
        }
        w.EndArray();
        break;
    case Node::Kind::object: {
        // Shuffles indexes rather than members, as the node is const and stays usable for another
        // write.
        std::vector<size_t> order(node.members.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        if (shuffle && !node.fixedOrder) {
            // Fisher-Yates from the back. With three members, the last place swaps with one of
            // places 0 to 2, then the middle one with 0 or 1. Place 0 is settled by then, so the
            // loop stops at i = 1.
            for (size_t i = order.size(); i > 1; --i) {
                std::swap(order[i - 1], order[shuffle->next() % i]);
            }
        }
        w.StartObject();
        for (size_t i : order) {
            const Member& m = node.members[i];
            w.Key(m.key.data(), rapidjson::SizeType(m.key.size()));
            writeNode(w, m.value, shuffle);
        }
        w.EndObject();
        break;
    }
    }
}

// The Rng starts afresh from the seed on each call, so writing the same tree twice with the same
// options gives the same bytes. The result is a copy and does not depend on the local buffer.
QByteArray serialise(const Node& node, const TicketJsonOptions& options) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    Rng rng(options.shuffleSeed);
    writeNode(w, node, options.shuffleKeys ? &rng : nullptr);
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

// JSON object keys are text by definition, so map keys look the same whichever IdForm is set; id()
// deals with ids used as values.
std::string keyOf(qint64 id) {
    return std::to_string(id);
}

// Turns specs into nodes in the form the options ask for.
class Encoder {
public:
    explicit Encoder(const TicketJsonOptions& options) : m_o(options) {}

    // Faults act on the map and the ordinal list separately, so the two can be made to disagree.
    // The list is collected in any case and added when the options ask for it; without it, leaving
    // a ticket out of the list changes nothing.
    Node ticketMap(const QList<TicketSpec>& tickets) const {
        // With an ordinal list the members may be shuffled, as the list still tells the order.
        // Without one the order of the members is all there is, so it is fixed.
        Node map = objectNode(!m_o.ordinal);
        Node ordinal = arrayNode();
        for (const TicketSpec& t : tickets) {
            if (!t.faults.contains(TicketFault::notInOrdinal)) {
                ordinal.elements.push_back(id(t.id));
            }
            // Comes after the ordinal entry, so the list names an id that has no member in the
            // map. Together with notInOrdinal the ticket disappears altogether.
            if (t.faults.contains(TicketFault::missingFromMap)) {
                continue;
            }
            // The key stays, and so does the ordinal entry unless notInOrdinal is set too, but the
            // value is a bare 0.
            if (t.faults.contains(TicketFault::notAnObject)) {
                map.add(keyOf(t.id), intNode(0));
                continue;
            }
            map.add(keyOf(t.id), ticket(t));
        }
        if (m_o.ordinal) {
            map.add("ordinal", std::move(ordinal));
        }
        return map;
    }

    // Builds one ticket object. Ids go through id(), free text through freeText() and stage times
    // through stage(), so these follow the options; created, updated and preparing are date text
    // whatever the time form.
    Node ticket(const TicketSpec& t) const {
        const auto has = [&](TicketFault f) { return t.faults.contains(f); };
        Node n = objectNode();
        n.add("id", id(t.id));
        optional(n, "fk_table", t.fkTable, [&](qint64 v) { return id(v); });
        optional(n, "fk_customer", t.fkCustomer, [&](qint64 v) { return id(v); });
        // A constant wrapped in an optional that is never empty, so this member is present on
        // every ticket.
        optional(n, "fk_branch", std::optional<qint64>(1), [&](qint64 v) { return id(v); });
        optional(n, "note", t.note, [&](const QString& v) { return freeText(v); });
        // The fault writes a number in place of text. A barcode such as TK7 does not parse as a
        // number and counts as 0, so the member becomes 12345.
        n.add("barcode",
              has(TicketFault::barcodeNotText) ? intNode(t.barcode.toLongLong() + 12345) : textNode(t.barcode));
        n.add("daily_number",
              has(TicketFault::dailyNumberNotText) ? intNode(t.dailyNumber.toLongLong()) : textNode(t.dailyNumber));
        // The first matching fault wins: plain text, then an empty list, then a list of items.
        // That last one keeps complete items but has neither id keys nor an ordinal.
        if (has(TicketFault::itemMapNotObject)) {
            n.add("TicketItem_", textNode(QStringLiteral("items")));
        } else if (has(TicketFault::itemMapIsEmptyList)) {
            n.add("TicketItem_", arrayNode());
        } else if (has(TicketFault::itemMapIsList)) {
            Node list = arrayNode();
            for (const ItemSpec& item : t.items) {
                list.elements.push_back(this->item(item));
            }
            n.add("TicketItem_", std::move(list));
        } else {
            n.add("TicketItem_", itemMap(t.items));
        }
        // The spec holds just the name; the id is worked out from it, so tickets of the same
        // service in one run agree on it.
        if (t.service) {
            Node service = objectNode();
            service.add("id", id(serviceId(*t.service)));
            service.add("name", textNode(*t.service));
            n.add("Service", std::move(service));
        } else {
            absent(n, "Service");
        }
        n.add("created", textNode(TicketJsonBuilder::dateText(t.createdMs)));
        optional(n, "updated", t.updatedMs, [](qint64 v) { return textNode(TicketJsonBuilder::dateText(v)); });
        stage(n, "done", t.done);
        optional(n, "eta", t.eta, [](const QString& v) { return textNode(v); });
        optional(n, "preparing", t.preparingMs, [](qint64 v) { return textNode(TicketJsonBuilder::dateText(v)); });
        stage(n, "cooking", t.cooking);
        stage(n, "ready", t.ready);
        stage(n, "hold", t.hold);
        stage(n, "preparing_at", t.preparingAt);
        stage(n, "ready_at", t.readyAt);
        stage(n, "closed_at", t.closedAt);
        // Replaces the member even when the spec has no pickup time, so the fault works on any
        // ticket.
        if (has(TicketFault::stageTimeOutOfRange)) {
            n.add("pickup_at", intNode(TicketJsonBuilder::kOutOfRangeMs));
        } else {
            stage(n, "pickup_at", t.pickupAt);
        }
        stage(n, "void_noticed", t.voidNoticed);
        optional(n, "fk_bistro_group", t.fkBistroGroup, [&](qint64 v) { return id(v); });
        optional(n, "BistroGroup", t.bistroGroup, [&](const BistroGroupSpec& v) { return bistroGroup(v); });
        optional(n, "guest", t.guest, [](const QString& v) { return textNode(v); });
        optional(n, "Customer", t.customer, [&](const CustomerSpec& v) { return customer(v); });
        optional(n, "Table", t.table, [&](const TableSpec& v) { return table(v); });
        n.add("status", textNode(t.status));
        // Written even when there are no tables, as a map that is empty but for its ordinal list,
        // if one is asked for.
        n.add("TicketTable_", ticketTables(t.ticketTables));
        optional(n, "UserAlias", t.userAlias, [&](const UserSpec& v) { return user(v); });
        optional(n, "User", t.user, [&](const UserSpec& v) { return user(v); });
        optional(n, "UserUpdate", t.userUpdate, [&](const UserSpec& v) { return user(v); });
        optional(n, "device_label", t.deviceLabel, [](const QString& v) { return textNode(v); });
        optional(n, "fk_void", t.fkVoid, [&](qint64 v) { return id(v); });
        // Present in real payloads and read by nobody here; they give the documents their
        // real size.
        qint64 total = 0;
        // Counts in cents at 12.50 apiece, the price item() writes. One line of quantity 2 gives
        // 2500: a subtotal of 25, a total of about 27.5 and a gst of about 2.5. Lines inside
        // packages are not added.
        for (const ItemSpec& i : t.items) {
            total += i.qty * 1250;
        }
        n.add("subtotal", realNode(double(total) / 100.0));
        n.add("total", realNode(double(total) * 1.1 / 100.0));
        n.add("gst", realNode(double(total) * 0.1 / 100.0));
        return n;
    }

private:
    // Serves both a ticket's lines and the options of a package course. With item() and package()
    // it forms a recursion that ends at items without a package.
    Node itemMap(const QList<ItemSpec>& items) const {
        Node map = objectNode(!m_o.ordinal);
        Node ordinal = arrayNode();
        for (const ItemSpec& i : items) {
            map.add(keyOf(i.id), item(i));
            ordinal.elements.push_back(id(i.id));
        }
        if (m_o.ordinal) {
            map.add("ordinal", std::move(ordinal));
        }
        return map;
    }

    // Builds one line, nested packages included. Absent values go through absent(), so whether
    // they show up as null or not at all is one option's decision for the whole document.
    Node item(const ItemSpec& i) const {
        const auto has = [&](ItemFault f) { return i.faults.contains(f); };
        Node n = objectNode();
        n.add("id", id(i.id));
        // Derived from the item's id to spread lines over 97 menu ids, 1000 to 1096 for ids that
        // are not negative: item 500000 leaves a remainder of 62 and gets 1062.
        n.add("fk_menu", id(1000 + (i.id % 97)));
        n.add("qty", intNode(i.qty));
        optional(n, "information", i.information, [&](const QString& v) { return freeText(v); });
        optional(n, "note", i.note, [&](const QString& v) { return freeText(v); });
        n.add("course", intNode(i.course));
        n.add("menu_name", freeText(i.menuName));
        optional(n, "fk_void", i.fkVoid, [&](qint64 v) { return id(v); });
        stage(n, "done", i.stamps.done);
        stage(n, "void_noticed", i.stamps.voidNoticed);
        stage(n, "preparing", i.stamps.preparing);
        // As with a ticket's pickup time, the out-of-range number takes the member's place whether
        // or not a cooking time is set, and ignores the chosen time form.
        if (has(ItemFault::stageTimeOutOfRange)) {
            n.add("cooking", intNode(TicketJsonBuilder::kOutOfRangeMs));
        } else {
            stage(n, "cooking", i.stamps.cooking);
        }
        stage(n, "ready", i.stamps.ready);
        stage(n, "hold", i.stamps.hold);
        n.add("menu_package", intNode(i.menuPackage));
        optional(n, "fk_printer_group", i.fkPrinterGroup, [&](qint64 v) { return id(v); });
        optional(n, "fk_category_kds", i.fkCategoryKds, [&](qint64 v) { return id(v); });
        // Plain arrays: unlike the maps they have no keys, and an empty list is written as an
        // empty array rather than left to absent().
        n.add("fk_category_kds_many", idList(i.fkCategoryKdsMany));
        n.add("fk_category_many", idList(i.fkCategoryMany));
        optional(n, "fk_category", i.fkCategory, [&](qint64 v) { return id(v); });
        n.add("TicketItemChoice_", choices(i));
        // The fault also opens this branch, because without a package there would be no option map
        // to break; package() then makes up a course.
        if (!i.courses.empty() || has(ItemFault::packageOptionNotObject)) {
            n.add("Package_", package(i));
        } else {
            absent(n, "Package_");
        }
        optional(n, "estimated_cook_time", i.estimatedCookTime, [](qint64 v) { return intNode(v); });
        optional(n, "ordinal", i.ordinal, [](qint64 v) { return intNode(v); });
        // A flag as the text 1 or 0, not a JSON boolean.
        n.add("menu_weightable", textNode(i.menuWeightable ? QStringLiteral("1") : QStringLiteral("0")));
        optional(n, "menu_per_weight", i.menuPerWeight, [](double v) { return realNode(v); });
        optional(n, "menu_weight_unit", i.menuWeightUnit, [](const QString& v) { return textNode(v); });
        optional(n, "weight", i.weight, [](double v) { return realNode(v); });
        n.add("price", realNode(12.5));
        // The same fixed price times the quantity, so two of an item give 25.0.
        n.add("total", realNode(12.5 * double(i.qty)));
        return n;
    }

    // Yields a bare list under the list fault, which is checked first, so the number fault has no
    // effect then. Otherwise it yields a map keyed by choice id.
    Node choices(const ItemSpec& i) const {
        if (i.faults.contains(ItemFault::choiceMapIsList)) {
            Node list = arrayNode();
            for (const ChoiceSpec& c : i.choices) {
                list.elements.push_back(choice(c));
            }
            return list;
        }
        // The key order of a choice map is its order: never shuffled.
        Node map = objectNode(true);
        Node ordinal = arrayNode();
        for (const ChoiceSpec& c : i.choices) {
            map.add(keyOf(c.id), choice(c));
            ordinal.elements.push_back(id(c.id));
        }
        // Adds one more entry whose value is a number instead of an object. The proper choices
        // stay as they are, and the ordinal list does not mention the extra key.
        if (i.faults.contains(ItemFault::choiceIsNumber)) {
            map.add("999999999", intNode(5));
        }
        // Added last, and since this map's order is fixed it stays the last member even in a
        // shuffled document.
        if (m_o.ordinal) {
            map.add("ordinal", std::move(ordinal));
        }
        return map;
    }

    // Takes price, tax and total from the spec as they stand; nothing checks that they agree with
    // one another.
    Node choice(const ChoiceSpec& c) const {
        Node n = objectNode();
        n.add("id", id(c.id));
        n.add("fk_choice_group", id(c.fkChoiceGroup));
        n.add("fk_choice", id(c.fkChoice));
        n.add("choice_group_name", freeText(c.groupName));
        n.add("choice_name", freeText(c.name));
        optional(n, "choice_print_name", c.printName, [&](const QString& v) { return freeText(v); });
        n.add("choice_gst", realNode(c.gst));
        n.add("choice_price", realNode(c.price));
        n.add("choice_open", intNode(c.open));
        optional(n, "choice_default_qty", c.defaultQty, [](qint64 v) { return intNode(v); });
        n.add("qty", intNode(c.qty));
        n.add("total", realNode(c.total));
        // The tax of the whole line, where choice_gst is that of one unit: 0.14 with a quantity of
        // 2 gives 0.28.
        n.add("gst", realNode(c.gst * double(c.qty)));
        optional(n, "note", c.note, [&](const QString& v) { return freeText(v); });
        optional(n, "information", c.information, [&](const QString& v) { return freeText(v); });
        n.add("created", textNode(TicketJsonBuilder::dateText(c.createdMs)));
        optional(n, "updated", c.updatedMs, [](qint64 v) { return textNode(TicketJsonBuilder::dateText(v)); });
        return n;
    }

    // Writes the courses as a map from course key to name, number and options. The options are
    // full items again, which is how a package can hold another package.
    Node package(const ItemSpec& i) const {
        // A copy, so that the fault below can add a course without touching the caller's spec.
        std::vector<CourseSpec> courses = i.courses;
        const bool brokenOptions = i.faults.contains(ItemFault::packageOptionNotObject);
        // An item without courses gets one made-up course with key 1, so that the fault has
        // something to spoil.
        if (brokenOptions && courses.empty()) {
            courses.push_back(CourseSpec{1, QStringLiteral("Main"), 1, {}});
        }
        Node map = objectNode(!m_o.ordinal);
        Node ordinal = arrayNode();
        for (size_t k = 0; k < courses.size(); ++k) {
            const CourseSpec& c = courses[k];
            Node course = objectNode();
            course.add("name", textNode(c.name));
            course.add("course_number", intNode(c.courseNumber));
            // Spoils the first course alone; any later ones keep valid options, so good and bad
            // courses can be seen side by side.
            if (brokenOptions && k == 0) {
                course.add("TicketItemPackageOption_", textNode(QStringLiteral("options")));
            } else {
                course.add("TicketItemPackageOption_", itemMap(QList<ItemSpec>(c.items.begin(), c.items.end())));
            }
            map.add(keyOf(c.key), std::move(course));
            ordinal.elements.push_back(id(c.key));
        }
        if (m_o.ordinal) {
            map.add("ordinal", std::move(ordinal));
        }
        return map;
    }

    Node bistroGroup(const BistroGroupSpec& b) const {
        Node n = objectNode();
        n.add("id", id(b.id));
        n.add("fk_branch", id(b.fkBranch));
        optional(n, "code", b.code, [](const QString& v) { return textNode(v); });
        n.add("person", intNode(b.person));
        // One maker for all the group's times: they are date text in every time form, unlike a
        // ticket's stage times.
        const auto date = [](qint64 v) { return textNode(TicketJsonBuilder::dateText(v)); };
        optional(n, "preparing", b.preparingMs, date);
        optional(n, "created", b.createdMs, date);
        optional(n, "updated", b.updatedMs, date);
        optional(n, "hold", b.holdMs, date);
        optional(n, "void_noticed", b.voidNoticedMs, date);
        optional(n, "done", b.doneMs, date);
        optional(n, "ready", b.readyMs, date);
        optional(n, "cooking", b.cookingMs, date);
        return n;
    }

    Node customer(const CustomerSpec& c) const {
        Node n = objectNode();
        n.add("id", id(c.id));
        n.add("fk_branch", id(c.fkBranch));
        // Customer names go through textNode and so keep their characters even when htmlEntities
        // is on, while a user's name goes through freeText.
        n.add("title", textNode(c.title));
        n.add("first_name", textNode(c.firstName));
        n.add("last_name", textNode(c.lastName));
        n.add("type", textNode(c.type));
        return n;
    }

    Node table(const TableSpec& t) const {
        Node n = objectNode();
        n.add("id", id(t.id));
        n.add("fk_branch", id(t.fkBranch));
        n.add("fk_area", id(t.fkArea));
        n.add("name", textNode(t.name));
        n.add("area_name", textNode(t.areaName));
        n.add("capacity", intNode(t.capacity));
        n.add("shape", textNode(t.shape));
        n.add("width", realNode(t.width));
        n.add("length", realNode(t.length));
        n.add("position_x", realNode(t.positionX));
        n.add("position_y", realNode(t.positionY));
        n.add("rotation", realNode(t.rotation));
        // A plain number that belongs to the table, not the list of ids that the maps carry under
        // the same key.
        n.add("ordinal", intNode(t.ordinal));
        // A real JSON boolean here, whereas user() writes its active flag as text.
        n.add("active", boolNode(t.active));
        return n;
    }

    // Keyed by table id like the item map. A table without an area name has that member null or
    // missing, as the options say.
    Node ticketTables(const QList<TicketTableSpec>& tables) const {
        Node map = objectNode(!m_o.ordinal);
        Node ordinal = arrayNode();
        for (const TicketTableSpec& t : tables) {
            Node n = objectNode();
            n.add("id", id(t.id));
            n.add("name", textNode(t.name));
            n.add("fk_area", id(t.fkArea));
            optional(n, "area_name", t.areaName, [](const QString& v) { return textNode(v); });
            map.add(keyOf(t.id), std::move(n));
            ordinal.elements.push_back(id(t.id));
        }
        if (m_o.ordinal) {
            map.add("ordinal", std::move(ordinal));
        }
        return map;
    }

    Node user(const UserSpec& u) const {
        Node n = objectNode();
        n.add("id", id(u.id));
        optional(n, "fk_device", u.fkDevice, [&](qint64 v) { return id(v); });
        n.add("username", textNode(u.username));
        n.add("name", freeText(u.name));
        optional(n, "type", u.type, [](const QString& v) { return textNode(v); });
        n.add("active", textNode(u.active ? QStringLiteral("1") : QStringLiteral("0")));
        return n;
    }

    // Ids used as values and the entries of ordinal lists all pass through here, so one option
    // switches them together: 712 or the text 712.
    Node id(qint64 v) const { return m_o.ids == IdForm::text ? textNode(QString::number(v)) : intNode(v); }

    Node idList(const QList<qint64>& ids) const {
        Node list = arrayNode();
        for (qint64 v : ids) {
            list.elements.push_back(id(v));
        }
        return list;
    }

    // Entities are put in before the JSON writer does its own escaping, so a reader has to undo
    // the JSON escapes first and the entities second.
    Node freeText(const QString& v) const {
        return textNode(m_o.htmlEntities ? TicketJsonBuilder::encodeEntities(v) : v);
    }

    // Writes a time in the form the options choose: a number of milliseconds, the same digits as
    // text, or a local date. A missing time is null or left out in all three.
    void stage(Node& n, const char* key, const std::optional<qint64>& ms) const {
        if (!ms) {
            absent(n, key);
            return;
        }
        switch (m_o.times) {
        case TimeForm::milliseconds:
            n.add(key, intNode(*ms));
            break;
        case TimeForm::millisecondText:
            n.add(key, textNode(QString::number(*ms)));
            break;
        case TimeForm::dateText:
            n.add(key, textNode(TicketJsonBuilder::dateText(*ms)));
            break;
        }
    }

    // Calls make just when there is a value, so the maker can take it without checking. Pass it
    // the value's encoding and leave the missing case to absent().
    template <class T, class F>
    void optional(Node& n, const char* key, const std::optional<T>& v, F&& make) const {
        if (v) {
            n.add(key, make(*v));
        } else {
            absent(n, key);
        }
    }

    // The one place that decides how a missing value looks: an explicit null, or no member at all.
    void absent(Node& n, const char* key) const {
        if (m_o.nullForAbsent) {
            n.add(key, nullNode());
        }
    }

    // Folds the hash into 1 to 50. Two different names can land on the same id, so it does not
    // identify a service.
    static qint64 serviceId(const QString& name) { return 1 + qint64(qHash(name) % 50); }

    // A reference, so the options must outlive the encoder. TicketJsonBuilder makes a temporary
    // encoder per call over its own m_options, and the tree that comes back holds no reference to
    // either.
    const TicketJsonOptions& m_o;
};

}  // namespace

TicketJsonBuilder::TicketJsonBuilder(TicketJsonOptions options) : m_options(options) {}

// The options are needed twice: the encoder uses them for the form of values, serialise for the
// order of keys.
QByteArray TicketJsonBuilder::ticketMap(const QList<TicketSpec>& tickets) const {
    return serialise(Encoder(m_options).ticketMap(tickets), m_options);
}

// Gives the bare ticket object without an id key around it. The map-level faults notInOrdinal,
// missingFromMap and notAnObject are not looked at here.
QByteArray TicketJsonBuilder::ticket(const TicketSpec& ticket) const {
    return serialise(Encoder(m_options).ticket(ticket), m_options);
}

namespace {

// Opens one object per key, outermost first, and puts the given bytes in the innermost: the keys
// result and Ticket_ give {"result":{"Ticket_":map}}.
QByteArray wrap(std::initializer_list<const char*> keys, QByteArrayView inner) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    for (const char* key : keys) {
        w.StartObject();
        w.Key(key);
    }
    // Copied in as it stands, with no check, so inner must be one complete JSON value; an empty
    // view would leave the last key without a value. Parsing is avoided on purpose, as it could
    // tidy away the key order and faults built into the map.
    w.RawValue(inner.data(), rapidjson::SizeType(inner.size()), rapidjson::kObjectType);
    for (size_t i = 0; i < keys.size(); ++i) {
        w.EndObject();
    }
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

}  // namespace

// One level, {"result":map}. Like the two below it takes the output of ticketMap(), not that of
// ticket().
QByteArray TicketJsonBuilder::fetchBody(QByteArrayView map) {
    return wrap({"result"}, map);
}

// Two levels, with Ticket_ inside result, where the other two envelopes have one.
QByteArray TicketJsonBuilder::actionAnswer(QByteArrayView map) {
    return wrap({"result", "Ticket_"}, map);
}

QByteArray TicketJsonBuilder::socketPayload(QByteArrayView map) {
    return wrap({"Ticket_"}, map);
}

// Not idempotent: text that is already encoded has its ampersands encoded again, so pass plain
// text.
QString TicketJsonBuilder::encodeEntities(const QString& text) {
    QString out;
    // Just a first guess at the size; the string grows when the entities need more room.
    out.reserve(text.size() + 16);
    // Goes by code point, not by UTF-16 unit. A character outside the basic plane thus becomes one
    // number, U+1F600 giving &#128512;, instead of two meaningless surrogate halves.
    for (char32_t c : text.toUcs4()) {
        switch (c) {
        case U'&':
            out += QLatin1String("&amp;");
            break;
        case U'<':
            out += QLatin1String("&lt;");
            break;
        case U'>':
            out += QLatin1String("&gt;");
            break;
        case U'"':
            out += QLatin1String("&quot;");
            break;
        case U'\'':
            out += QLatin1String("&#39;");
            break;
        default:
            // ASCII stays as it is and anything above turns into a decimal reference: Crème
            // becomes Cr&#232;me.
            if (c < 0x80) {
                out += QChar(char16_t(c));
            } else {
                out += QLatin1String("&#") + QString::number(quint32(c)) + QLatin1Char(';');
            }
        }
    }
    return out;
}

QString TicketJsonBuilder::dateText(qint64 msSinceEpoch) {
    // Local wall-clock time without a zone, as the back office writes it. In the hour a
    // daylight-saving change repeats, such a text names two instants and reads back as the
    // earlier; tests run in UTC, where that never happens.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::systemTimeZone());
    // Milliseconds are added when there are some, so no precision is lost. In UTC, 2000 gives
    // 1970-01-01 00:00:02 and 1500 gives 1970-01-01 00:00:01.500.
    return local.toString(msSinceEpoch % 1000 == 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                   : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// ---------------------------------------------------------------------------------------
// Generated tickets

namespace {

// Repeated entries are weights: DINE IN takes 3 of the 14 places and TAKE AWAY 2. Together with
// the other dine-in names and TABLE ORDER, 6 of 14 places lead to a ticket with a table.
const QList<QString> kServices = {
    QStringLiteral("DINE IN"),
    QStringLiteral("DINE IN"),
    QStringLiteral("DINE IN"),
    QStringLiteral("TAKE AWAY"),
    QStringLiteral("TAKE AWAY"),
    QStringLiteral("DELIVERY"),
    QStringLiteral("ONLINE ORDER - DELIVERY"),
    QStringLiteral("ONLINE ORDER - TAKE AWAY"),
    QStringLiteral("ONLINE ORDER - DINE IN"),
    QStringLiteral("TABLE ORDER"),
    QStringLiteral("KIOSK ORDER"),
    QStringLiteral("KIOSK - DINE IN"),
    QStringLiteral("KIOSK - TAKE AWAY"),
    QStringLiteral("GENERAL"),
};

// Mixes plain names with ones holding ampersands, quotes, angle brackets, accents and a long dash,
// so generated tickets reach the different branches of encodeEntities.
const QList<QString> kMenu = {
    QStringLiteral("Fish & Chips"),
    QStringLiteral("Crème Brûlée"),
    QStringLiteral("Jalapeño Poppers"),
    QStringLiteral("Chef's \"Special\" Salad"),
    QStringLiteral("Soup – of the day"),
    QStringLiteral("Margherita Pizza"),
    QStringLiteral("Beef Burger"),
    QStringLiteral("Caesar Salad"),
    QStringLiteral("Pad Thai"),
    QStringLiteral("Chicken Parmigiana"),
    QStringLiteral("Garlic Bread"),
    QStringLiteral("Flat White"),
    QStringLiteral("Café Latte"),
    QStringLiteral("Eggs Benedict"),
    QStringLiteral("Steak <300g>"),
    QStringLiteral("Lamb Shank"),
    QStringLiteral("Spaghetti Carbonara"),
    QStringLiteral("Tiramisu"),
    QStringLiteral("Mac & Cheese"),
    QStringLiteral("Prawn Dumplings"),
};

const QList<QString> kItemNotes = {
    QStringLiteral("No onions"),         QStringLiteral("Allergy: nuts & gluten"), QStringLiteral("Extra hot <spicy>"),
    QStringLiteral("Sauce on the side"), QStringLiteral("Well done, \"no pink\""), QStringLiteral("Sans crème"),
};

const QList<QString> kTicketNotes = {
    QStringLiteral("Birthday – bring candle"),
    QStringLiteral("VIP table"),
    QStringLiteral("Customer's allergy: shellfish"),
    QStringLiteral("Rush <10 min>"),
};

// A group's id also forms the ids of its choices, ten to a group, so ids must differ between
// groups.
struct ChoiceGroup {
    qint64 id;
    QString name;
    // At most ten entries: item() packs the index into the last decimal digit of the choice id and
    // reads it back from there.
    QList<QString> choices;
};

const QList<ChoiceGroup> kChoiceGroups = {
    {11, QStringLiteral("Size"), {QStringLiteral("Small"), QStringLiteral("Regular"), QStringLiteral("Large")}},
    {12,
     QStringLiteral("Extras"),
     {QStringLiteral("Bacon"), QStringLiteral("Cheese & Ham"), QStringLiteral("Avocado")}},
    {13,
     QStringLiteral("Doneness"),
     {QStringLiteral("Rare"), QStringLiteral("Medium rare"), QStringLiteral("Well done")}},
    {14, QStringLiteral("Sauce"), {QStringLiteral("Aïoli"), QStringLiteral("BBQ"), QStringLiteral("Peppercorn")}},
    {15, QStringLiteral("Milk"), {QStringLiteral("Full cream"), QStringLiteral("Oat"), QStringLiteral("Soy")}},
};

// Indexed by course position, and item() makes up to three courses, so raising that limit needs
// more names here.
const QList<QString> kCourseNames = {QStringLiteral("Entrée"), QStringLiteral("Main"), QStringLiteral("Dessert")};
const QList<QString> kFirstNames = {QStringLiteral("Ana"), QStringLiteral("Ben"),  QStringLiteral("Chloé"),
                                    QStringLiteral("Dev"), QStringLiteral("Erin"), QStringLiteral("Farid")};
const QList<QString> kLastNames = {QStringLiteral("Nguyen"), QStringLiteral("O'Brien"), QStringLiteral("Smith"),
                                   QStringLiteral("Müller"), QStringLiteral("Rossi")};

// Where a ticket stands; its stamps and its items' stamps follow from it.
enum class Stage { process, cooking, ready, done, hold, voided, voidNoticed };

// Keeps one random sequence and running item and choice ids across all its tickets. Ids are
// therefore unique within one generator, while a second generator starts again from the same
// numbers.
class Generator {
public:
    explicit Generator(quint64 seed) : m_rng(seed) {}

    // The steps build on each other: the service decides between table and customer, stampTicket()
    // looks at the table, and the items take their stamps from the creation time and the stage.
    TicketSpec ticket(qint64 index) {
        TicketSpec t;
        // Index 0 becomes ticket 100000 with barcode TK100000 and daily number 1. Indexes must
        // differ within a run, or ids repeat.
        t.id = 100000 + index;
        t.barcode = QStringLiteral("TK%1").arg(t.id);
        t.dailyNumber = QString::number(index + 1);
        t.service = m_rng.pick(kServices);
        // Up to 90 minutes and 59 seconds before the fixed base, in whole seconds, so no run
        // depends on the real clock.
        t.createdMs = kFixtureBaseMs - m_rng.range(0, 90) * 60'000 - m_rng.range(0, 59) * 1000;
        t.updatedMs = t.createdMs + m_rng.range(0, 600) * 1000;
        t.status = QStringLiteral("OPEN");
        if (m_rng.chance(25)) {
            t.note = m_rng.pick(kTicketNotes);
        }
        // A search within the name, so that the online and kiosk variants of DINE IN count too;
        // TABLE ORDER lacks those words and is named apart.
        const bool dineIn = t.service->contains(QLatin1String("DINE IN")) || *t.service == QLatin1String("TABLE ORDER");
        if (dineIn) {
            // Everything about the table follows from this number. Number 12 gives id 712, name
            // T12, area 1 in the Courtyard and position 400 by 100.5.
            const qint64 tableNo = m_rng.range(1, 40);
            t.fkTable = 700 + tableNo;
            TableSpec table;
            table.id = *t.fkTable;
            table.fkArea = 1 + tableNo % 3;
            table.name = QStringLiteral("T%1").arg(tableNo);
            table.areaName = tableNo % 3 == 0 ? QStringLiteral("Courtyard") : QStringLiteral("Main Hall");
            table.shape = QStringLiteral("square");
            table.positionX = double(tableNo % 8) * 100.0;
            table.positionY = double(tableNo / 8) * 100.0 + 0.5;
            table.ordinal = tableNo;
            t.table = table;
            t.ticketTables.append({*t.fkTable, table.name, table.fkArea, table.areaName});
            // One dine-in ticket in ten spans a second table, the next number up. It has no area
            // name, which exercises the missing case in ticketTables().
            if (m_rng.chance(10)) {
                t.ticketTables.append(
                    {*t.fkTable + 1, QStringLiteral("T%1").arg(tableNo + 1), table.fkArea, std::nullopt});
            }
            if (m_rng.chance(15)) {
                BistroGroupSpec b;
                // Fifty ids in rotation, so tickets 0 and 50 can carry the same group id, though
                // the group's size and times are drawn for each of them.
                b.id = 900 + index % 50;
                t.fkBistroGroup = b.id;
                b.code = QStringLiteral("BG-%1").arg(b.id);
                b.person = m_rng.range(2, 8);
                b.createdMs = t.createdMs;
                b.updatedMs = t.updatedMs;
                if (m_rng.chance(50)) {
                    b.cookingMs = t.createdMs + 120'000;
                }
                t.bistroGroup = b;
            }
        } else {
            // Tickets without a table have a customer, a guest name and an expected time instead,
            // so these never appear on a dine-in ticket.
            CustomerSpec c;
            c.id = 5000 + m_rng.range(0, 999);
            t.fkCustomer = c.id;
            c.title = m_rng.chance(50) ? QStringLiteral("Ms") : QStringLiteral("Mr");
            c.firstName = m_rng.pick(kFirstNames);
            c.lastName = m_rng.pick(kLastNames);
            c.type = QStringLiteral("REGULAR");
            t.customer = c;
            t.guest = c.firstName;
            // Both parts are padded to two digits, so five past eleven reads 11:05.
            t.eta = QStringLiteral("%1:%2")
                        .arg(m_rng.range(11, 21), 2, 10, QLatin1Char('0'))
                        .arg(m_rng.range(0, 59), 2, 10, QLatin1Char('0'));
        }
        // The draws sit inside a braced list, which is evaluated from left to right, so their
        // order is fixed by the language.
        t.user = UserSpec{m_rng.range(1, 12),      m_rng.range(1, 4),        QStringLiteral("staff%1").arg(index % 12),
                          m_rng.pick(kFirstNames), QStringLiteral("WAITER"), true};
        if (m_rng.chance(30)) {
            t.userAlias = UserSpec{m_rng.range(20, 30),
                                   std::nullopt,
                                   QStringLiteral("alias"),
                                   m_rng.pick(kFirstNames) + QStringLiteral(" (floor)"),
                                   std::nullopt,
                                   true};
        }
        if (m_rng.chance(50)) {
            t.userUpdate =
                UserSpec{m_rng.range(1, 12),      std::nullopt,    QStringLiteral("manager"), QStringLiteral("Manager"),
                         QStringLiteral("ADMIN"), m_rng.chance(90)};
        }
        if (m_rng.chance(40)) {
            t.deviceLabel = QStringLiteral("POS %1").arg(m_rng.range(1, 4));
        }

        // Chosen once and handed to the ticket and all its items, so that their stamps tell the
        // same story.
        const Stage stage = pickStage();
        stampTicket(t, stage);
        const qint64 itemCount = m_rng.range(1, 8);
        for (qint64 k = 0; k < itemCount; ++k) {
            t.items.append(item(t, stage, 0));
        }
        return t;
    }

private:
    // One draw against rising bounds. The shares are 45 percent process, 20 cooking, 12 ready, 12
    // done, 6 hold, 3 voided and 2 voidNoticed; the bounds must stay in ascending order.
    Stage pickStage() {
        const qint64 r = m_rng.range(0, 99);
        if (r < 45)
            return Stage::process;
        if (r < 65)
            return Stage::cooking;
        if (r < 77)
            return Stage::ready;
        if (r < 89)
            return Stage::done;
        if (r < 95)
            return Stage::hold;
        if (r < 98)
            return Stage::voided;
        return Stage::voidNoticed;
    }

    // Sets stamps as offsets from the creation time. A later stage keeps the earlier stamps: a
    // done ticket was cooking after 1 minute, ready after 10 and done after 15.
    void stampTicket(TicketSpec& t, Stage stage) {
        const qint64 c = t.createdMs;
        switch (stage) {
        case Stage::process:
            break;
        case Stage::cooking:
            t.cooking = c + 60'000;
            break;
        case Stage::ready:
            t.cooking = c + 60'000;
            t.ready = c + 600'000;
            break;
        case Stage::done:
            t.cooking = c + 60'000;
            t.ready = c + 600'000;
            t.done = c + 900'000;
            break;
        case Stage::hold:
            t.hold = c + 30'000;
            break;
        case Stage::voided:
            t.fkVoid = 3;
            break;
        case Stage::voidNoticed:
            t.fkVoid = 3;
            t.voidNoticed = c + 300'000;
            break;
        }
        // The stage is tested first, so a ticket still in process uses up no draw here.
        if (stage != Stage::process && m_rng.chance(20)) {
            t.preparingMs = c + 20'000;
        }
        // Relies on ticket() having filled the table already; these times are for tickets without
        // one. When they occur, readiness comes 10 seconds after the ready stamp.
        if (!t.table && m_rng.chance(30)) {
            t.preparingAt = c + 30'000;
            if (stage == Stage::ready || stage == Stage::done) {
                t.readyAt = c + 610'000;
            }
            // Pickup falls 40 seconds after done and closing 10 seconds after that, so the times
            // stay in a plausible order.
            if (stage == Stage::done) {
                t.closedAt = c + 950'000;
                t.pickupAt = c + 940'000;
            }
        }
    }

    // Builds one line and, for a package, the lines inside it by calling itself with a greater
    // depth. Nested lines share the ticket's stage and creation time.
    ItemSpec item(const TicketSpec& t, Stage stage, int depth) {
        ItemSpec i;
        i.id = m_nextItemId++;
        i.qty = m_rng.chance(80) ? 1 : m_rng.range(2, 4);
        i.menuName = m_rng.pick(kMenu);
        // Three lines in five have course 0, the rest 1 to 3.
        i.course = m_rng.chance(60) ? 0 : m_rng.range(1, 3);
        i.ordinal = m_rng.range(1, 20);
        i.fkPrinterGroup = m_rng.range(1, 4);
        i.fkCategoryKds = m_rng.range(30, 36);
        i.fkCategoryKdsMany = {*i.fkCategoryKds};
        // One line in five belongs to a second category, the next id up, which can be 37 although
        // the first is at most 36.
        if (m_rng.chance(20)) {
            i.fkCategoryKdsMany.append(*i.fkCategoryKds + 1);
        }
        i.fkCategory = m_rng.range(40, 49);
        i.fkCategoryMany = {*i.fkCategory};
        // The second draw happens just when the first succeeds; otherwise the line has no cook
        // time.
        i.estimatedCookTime = m_rng.chance(70) ? std::optional<qint64>(m_rng.range(2, 20)) : std::nullopt;
        if (m_rng.chance(20)) {
            i.note = m_rng.pick(kItemNotes);
        }
        if (m_rng.chance(10)) {
            i.information = QStringLiteral("Seat %1").arg(m_rng.range(1, 6));
        }
        if (m_rng.chance(5)) {
            i.menuWeightable = true;
            i.menuPerWeight = 42.5;
            i.menuWeightUnit = QStringLiteral("kg");
            i.weight = 0.35;
        }
        const qint64 c = t.createdMs;
        switch (stage) {
        case Stage::process:
            if (m_rng.chance(20)) {
                i.stamps.preparing = c + 15'000;
            }
            break;
        case Stage::cooking:
            i.stamps.cooking = c + 60'000;
            break;
        case Stage::ready:
            i.stamps.cooking = c + 60'000;
            i.stamps.ready = c + 600'000;
            break;
        // Has no ready stamp, unlike the ticket's own stamps at this stage.
        case Stage::done:
            i.stamps.cooking = c + 60'000;
            i.stamps.done = c + 900'000;
            break;
        case Stage::hold:
            i.stamps.hold = c + 30'000;
            break;
        case Stage::voided:
            i.fkVoid = 3;
            break;
        case Stage::voidNoticed:
            i.fkVoid = 3;
            i.stamps.voidNoticed = c + 300'000;
            break;
        }
        // A few single lines are voided on tickets that are not. They keep the stamps set above
        // and get another value than the lines of a voided ticket.
        if (stage != Stage::voided && stage != Stage::voidNoticed && m_rng.chance(4)) {
            i.fkVoid = 4;
        }
        // Two lines in five have no choices. The others have 1 to 4, and as groups are drawn
        // independently one group can come up twice.
        const qint64 choiceCount = m_rng.chance(40) ? 0 : m_rng.range(1, 4);
        for (qint64 k = 0; k < choiceCount; ++k) {
            const ChoiceGroup& g = kChoiceGroups.at(m_rng.range(0, kChoiceGroups.size() - 1));
            ChoiceSpec ch;
            ch.id = m_nextChoiceId++;
            ch.fkChoiceGroup = g.id;
            // Group 12 with index 1 gives 121, and the remainder by 10 below leads back to index
            // 1, Cheese & Ham, so id and name cannot drift apart.
            ch.fkChoice = g.id * 10 + m_rng.range(0, g.choices.size() - 1);
            ch.groupName = g.name;
            ch.name = g.choices.at(ch.fkChoice % 10);
            if (m_rng.chance(30)) {
                ch.printName = ch.name.toUpper();
            }
            ch.price = double(m_rng.range(0, 8)) * 0.5;
            // One eleventh of the price: 1.5 gives about 0.136. The total equals the price because
            // the quantity is 1.
            ch.gst = ch.price / 11.0;
            ch.qty = 1;
            ch.total = ch.price;
            ch.createdMs = c;
            ch.updatedMs = m_rng.chance(20) ? std::optional<qint64>(c + 5000) : std::nullopt;
            i.choices.append(ch);
        }
        // Bounds the recursion: a top line is a package one time in ten, a line inside it one in
        // five, a line at depth 2 never. Packages thus nest two deep at most.
        if (depth < 2 && m_rng.chance(depth == 0 ? 10 : 20)) {
            i.menuPackage = 2;
            const qint64 courseCount = m_rng.range(2, 3);
            for (qint64 k = 0; k < courseCount; ++k) {
                CourseSpec course;
                // The item's id with the course position as its last digit: item 500007 has
                // courses 5000070, 5000071 and perhaps 5000072.
                course.key = i.id * 10 + k;
                course.name = kCourseNames.at(k);
                course.courseNumber = k + 1;
                const qint64 lines = m_rng.range(1, 2);
                for (qint64 l = 0; l < lines; ++l) {
                    // The parent took its id before this call, so its id is lower than those of
                    // the lines inside it.
                    course.items.push_back(item(t, stage, depth + 1));
                }
                i.courses.push_back(std::move(course));
            }
        }
        return i;
    }

    Rng m_rng;
    // Counts nested lines as well, so no two lines of a generator share an id at any depth.
    qint64 m_nextItemId = 500000;
    qint64 m_nextChoiceId = 800000;
};

}  // namespace

// One generator makes the tickets in turn, so the first five of a longer run equal a run of five
// with the same seed. A count of zero gives an empty list.
QList<TicketSpec> generateTickets(int count, quint64 seed) {
    Generator generator(seed);
    QList<TicketSpec> tickets;
    tickets.reserve(count);
    for (int i = 0; i < count; ++i) {
        tickets.append(generator.ticket(i));
    }
    return tickets;
}

// Involves no chance: fixed values, times relative to the base, and line, choice and course ids
// derived from the given id. Tickets with different ids therefore share none of those, though
// table and customer are the same.
TicketSpec sampleTicket(qint64 id) {
    const qint64 c = kFixtureBaseMs;
    const qint64 itemBase = id * 100;

    TicketSpec t;
    t.id = id;
    t.fkTable = 712;
    t.fkCustomer = 5012;
    t.note = QStringLiteral("Birthday – bring the cake & candles");
    t.barcode = QStringLiteral("TK%1").arg(id);
    t.dailyNumber = QStringLiteral("42");
    t.service = QStringLiteral("DINE IN");
    t.createdMs = c;
    t.updatedMs = c + 45'000;
    t.preparingMs = c + 20'000;
    t.cooking = c + 60'000;
    // Half a second off the other stamps, so a conversion that drops milliseconds becomes visible.
    t.ready = c + 600'500;
    t.preparingAt = c + 30'000;
    t.readyAt = c + 610'000;
    t.eta = QStringLiteral("18:30");
    t.fkBistroGroup = 901;
    // Filled by position, so it depends on the order of the fields in BistroGroupSpec. Four of the
    // times are left unset.
    t.bistroGroup = BistroGroupSpec{901,
                                    1,
                                    QStringLiteral("BG-901"),
                                    6,
                                    c + 20'000,
                                    c,
                                    c + 45'000,
                                    std::nullopt,
                                    std::nullopt,
                                    std::nullopt,
                                    std::nullopt,
                                    c + 60'000};
    t.guest = QStringLiteral("Chloé");
    t.customer = CustomerSpec{
        5012, 1, QStringLiteral("Ms"), QStringLiteral("Chloé"), QStringLiteral("O'Brien"), QStringLiteral("REGULAR")};
    TableSpec table;
    table.id = 712;
    table.fkArea = 2;
    table.name = QStringLiteral("T12");
    table.areaName = QStringLiteral("Main Hall");
    table.shape = QStringLiteral("round");
    table.positionX = 120.5;
    table.positionY = 40;
    table.rotation = 45;
    table.ordinal = 12;
    t.table = table;
    t.status = QStringLiteral("OPEN");
    // The second table has no area name, so one ticket shows both the present and the missing
    // case.
    t.ticketTables = {{712, QStringLiteral("T12"), 2, QStringLiteral("Main Hall")},
                      {713, QStringLiteral("T13"), 2, std::nullopt}};
    t.userAlias = UserSpec{21, std::nullopt, QStringLiteral("alias"), QStringLiteral("Ana & Ben"), std::nullopt, true};
    t.user = UserSpec{3, 2, QStringLiteral("staff3"), QStringLiteral("Dev"), QStringLiteral("WAITER"), true};
    t.userUpdate =
        UserSpec{4, std::nullopt, QStringLiteral("manager"), QStringLiteral("Müller"), QStringLiteral("ADMIN"), false};
    t.deviceLabel = QStringLiteral("POS 2");

    // The choice id takes its last digit from the line's choice number: group 13 with an id ending
    // in 3 gives 133. Names go in unencoded, as the encoder adds entities later.
    const auto choice = [&](qint64 cid, qint64 group, const QString& groupName, const QString& name) {
        ChoiceSpec ch;
        ch.id = cid;
        ch.fkChoiceGroup = group;
        ch.fkChoice = group * 10 + cid % 10;
        ch.groupName = groupName;
        ch.name = name;
        ch.price = 1.5;
        ch.gst = 0.14;
        ch.qty = 1;
        ch.total = 1.5;
        ch.createdMs = c;
        return ch;
    };

    ItemSpec burger;
    burger.id = itemBase + 1;
    burger.qty = 2;
    burger.menuName = QStringLiteral("Beef Burger");
    burger.note = QStringLiteral("No onions & extra <pickles>");
    burger.course = 1;
    burger.stamps.cooking = c + 60'000;
    burger.stamps.ready = c + 600'500;
    burger.fkPrinterGroup = 2;
    burger.fkCategoryKds = 31;
    burger.fkCategoryKdsMany = {31, 32};
    burger.fkCategoryMany = {41};
    burger.fkCategory = 41;
    burger.estimatedCookTime = 8;
    burger.ordinal = 1;
    // Kept out of id order, so that the map's order is seen to be the list's order.
    burger.choices = {choice(itemBase * 10 + 3, 13, QStringLiteral("Doneness"), QStringLiteral("Medium rare")),
                      choice(itemBase * 10 + 1, 12, QStringLiteral("Extras"), QStringLiteral("Cheese & Ham"))};
    // The two choices are reached by position: index 1 is the extras choice and index 0 the
    // doneness. Reordering the list above would move these details to the wrong one.
    burger.choices[1].printName = QStringLiteral("CHEESE+HAM");
    burger.choices[1].note = QStringLiteral("Melted \"well\"");
    burger.choices[1].updatedMs = c + 5000;
    burger.choices[0].defaultQty = 1;

    // Covers what the burger lacks: a void, a hold, information text and a weight. It has no
    // choices and no cook time.
    ItemSpec brulee;
    brulee.id = itemBase + 2;
    brulee.menuName = QStringLiteral("Crème Brûlée");
    brulee.information = QStringLiteral("Seat 3");
    brulee.course = 3;
    brulee.stamps.hold = c + 30'000;
    brulee.stamps.preparing = c + 20'000;
    brulee.fkVoid = 4;
    brulee.menuWeightable = true;
    brulee.menuPerWeight = 42.5;
    brulee.menuWeightUnit = QStringLiteral("kg");
    brulee.weight = 0.35;

    // A package within a package: the banquet's main course holds the mixed grill, which has a
    // course of its own with steak and sausage.
    ItemSpec banquet;
    banquet.id = itemBase + 3;
    banquet.menuName = QStringLiteral("Banquet for two");
    banquet.menuPackage = 2;
    banquet.stamps.cooking = c + 60'000;
    ItemSpec entree;
    entree.id = itemBase + 11;
    entree.menuName = QStringLiteral("Prawn Dumplings");
    entree.stamps.cooking = c + 60'000;
    entree.choices = {choice(itemBase * 10 + 5, 14, QStringLiteral("Sauce"), QStringLiteral("Aïoli"))};
    ItemSpec mainPlate;
    mainPlate.id = itemBase + 12;
    mainPlate.menuName = QStringLiteral("Mixed grill");
    mainPlate.menuPackage = 3;
    ItemSpec steak;
    steak.id = itemBase + 21;
    steak.menuName = QStringLiteral("Steak <300g>");
    steak.stamps.done = c + 900'000;
    ItemSpec sausage;
    sausage.id = itemBase + 22;
    sausage.menuName = QStringLiteral("Sausage");
    // Copies the two lines, so inner parts have to be complete before they go into outer ones;
    // changing the steak afterwards would not reach the ticket.
    mainPlate.courses.push_back(CourseSpec{itemBase * 10 + 21, QStringLiteral("Grill"), 1, {steak, sausage}});
    // Course 2 goes in before course 1, and with the higher key: for ticket 7 the keys run 7012,
    // 7011. A reader that sorts by key or number gives another order than the list.
    banquet.courses.push_back(CourseSpec{itemBase * 10 + 12, QStringLiteral("Main"), 2, {mainPlate}});
    banquet.courses.push_back(CourseSpec{itemBase * 10 + 11, QStringLiteral("Entrée"), 1, {entree}});

    // Comes last because the list takes copies of the finished lines.
    t.items = {burger, brulee, banquet};
    return t;
}

}  // namespace kds::test
