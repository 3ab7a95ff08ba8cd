#pragma once

// Writes kitchen tickets the way the back office sends them, for tests and benchmarks.
//
// A ticket is described by a plain TicketSpec (times as milliseconds since the epoch, ids
// as integers, text as it should read after decoding). TicketJsonBuilder writes specs as
// the server's ticket map: an object keyed by ticket id with an optional "ordinal" list,
// each ticket with its "TicketItem_" map, choices under "TicketItemChoice_", package
// courses under "Package_" with their lines under "TicketItemPackageOption_", and so on.
// Options change only the form of the payload, never what a reader should make of it;
// the faults in TicketSpec::faults and ItemSpec::faults do change it, on purpose.
//
// Depends on Qt Core and RapidJSON only, so that the benchmarks can use it as well as the
// tests.
//
//     auto tickets = kds::test::generateTickets(100, 7);
//     kds::test::TicketJsonBuilder builder({.shuffleKeys = true, .times = TimeForm::dateText});
//     QByteArray body = kds::test::TicketJsonBuilder::fetchBody(builder.ticketMap(tickets));

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace kds::test {

// How ids (and the other id-like values: foreign keys, category ids, "ordinal" lists) are
// written. The server sends both.
enum class IdForm { number, text };

// How stage times ("done", "cooking", "ready", "hold", "void_noticed", the pick-up stamps
// and every item stamp) are written. The fields that only ever come as dates ("created",
// "updated", a ticket's "preparing", choices and bistro groups) are date texts always.
enum class TimeForm {
    milliseconds,     // 1714557600000
    millisecondText,  // "1714557600000"
    dateText,         // "2024-05-01 10:00:00" in the local zone, without a zone
};

// Deliberately broken tickets. Each names what a reader must do with it.
enum class TicketFault {
    barcodeNotText,       // "barcode" as a number: the ticket cannot be read
    dailyNumberNotText,   // "daily_number" as a number: the ticket cannot be read
    itemMapNotObject,     // "TicketItem_" as a text: the ticket cannot be read
    itemMapIsList,        // "TicketItem_" as a list of the item objects: cannot be read
    itemMapIsEmptyList,   // "TicketItem_" as []: cannot be read
    stageTimeOutOfRange,  // "pickup_at" beyond 8,640,000,000,000,000 ms: cannot be read
    notAnObject,          // the map holds the number 0 under the ticket's id: skipped
    missingFromMap,       // listed in "ordinal" but not written: skipped
    notInOrdinal,         // written but left out of "ordinal": never read (with ordinals on)
};

enum class ItemFault {
    stageTimeOutOfRange,     // "cooking" beyond the range: the item cannot be read
    choiceIsNumber,          // a choice entry that is the number 5: the item cannot be read
    choiceMapIsList,         // "TicketItemChoice_" as a list of the choices: no choices
    packageOptionNotObject,  // a course's "TicketItemPackageOption_" as a text: the item
                             // cannot be read (a course is added when the item has none)
};

struct ChoiceSpec {
    qint64 id = 0;
    qint64 fkChoiceGroup = 0;
    qint64 fkChoice = 0;
    QString groupName;
    QString name;
    std::optional<QString> printName;
    double gst = 0.0;
    double price = 0.0;
    qint64 open = 0;
    std::optional<qint64> defaultQty;
    qint64 qty = 1;
    double total = 0.0;
    std::optional<QString> note;
    std::optional<QString> information;
    qint64 createdMs = 0;
    std::optional<qint64> updatedMs;
};

// The six stamps of an item; which are present decides its status.
struct ItemStamps {
    std::optional<qint64> done;
    std::optional<qint64> voidNoticed;
    std::optional<qint64> preparing;
    std::optional<qint64> cooking;
    std::optional<qint64> ready;
    std::optional<qint64> hold;
};

struct ItemSpec;

// One course of a package item and its lines.
struct CourseSpec {
    qint64 key = 0;  // the course's key in the "Package_" map
    QString name;
    qint64 courseNumber = 0;
    std::vector<ItemSpec> items;
};

struct ItemSpec {
    qint64 id = 0;
    qint64 qty = 1;
    QString menuName;
    std::optional<QString> information;
    std::optional<QString> note;
    qint64 course = 0;
    qint64 menuPackage = 0;
    ItemStamps stamps;
    std::optional<qint64> fkVoid;
    std::optional<qint64> fkPrinterGroup;
    std::optional<qint64> fkCategoryKds;
    QList<qint64> fkCategoryKdsMany;
    QList<qint64> fkCategoryMany;
    std::optional<qint64> fkCategory;
    std::optional<qint64> estimatedCookTime;
    std::optional<qint64> ordinal;
    bool menuWeightable = false;
    std::optional<double> menuPerWeight;
    std::optional<QString> menuWeightUnit;
    std::optional<double> weight;
    QList<ChoiceSpec> choices;
    // A package item when not empty: written as "Package_".
    std::vector<CourseSpec> courses;
    QList<ItemFault> faults;
};

struct BistroGroupSpec {
    qint64 id = 0;
    qint64 fkBranch = 1;
    std::optional<QString> code;
    qint64 person = 0;
    std::optional<qint64> preparingMs;
    std::optional<qint64> createdMs;
    std::optional<qint64> updatedMs;
    // Stamps that only decide the group's status by being present.
    std::optional<qint64> holdMs;
    std::optional<qint64> voidNoticedMs;
    std::optional<qint64> doneMs;
    std::optional<qint64> readyMs;
    std::optional<qint64> cookingMs;
};

struct CustomerSpec {
    qint64 id = 0;
    qint64 fkBranch = 1;
    QString title;
    QString firstName;
    QString lastName;
    QString type;
};

struct TableSpec {
    qint64 id = 0;
    qint64 fkBranch = 1;
    qint64 fkArea = 0;
    QString name;
    QString areaName;
    qint64 capacity = 4;
    QString shape;
    double width = 80;
    double length = 80;
    double positionX = 0;
    double positionY = 0;
    double rotation = 0;
    qint64 ordinal = 0;
    bool active = true;
};

struct TicketTableSpec {
    qint64 id = 0;
    QString name;
    qint64 fkArea = 0;
    std::optional<QString> areaName;
};

struct UserSpec {
    qint64 id = 0;
    std::optional<qint64> fkDevice;
    QString username;
    QString name;
    std::optional<QString> type;
    bool active = true;
};

struct TicketSpec {
    qint64 id = 0;
    std::optional<qint64> fkTable;
    std::optional<qint64> fkCustomer;
    std::optional<QString> note;
    QString barcode;
    QString dailyNumber;
    // The "Service" name ("DINE IN", "TAKE AWAY", ...); none leaves "Service" out.
    std::optional<QString> service;
    qint64 createdMs = 0;
    std::optional<qint64> updatedMs;
    // Date-only stamp of the ticket.
    std::optional<qint64> preparingMs;
    // Stage times.
    std::optional<qint64> done;
    std::optional<qint64> cooking;
    std::optional<qint64> ready;
    std::optional<qint64> hold;
    std::optional<qint64> voidNoticed;
    std::optional<qint64> preparingAt;
    std::optional<qint64> readyAt;
    std::optional<qint64> closedAt;
    std::optional<qint64> pickupAt;
    std::optional<QString> eta;  // "18:30"
    std::optional<qint64> fkVoid;
    std::optional<qint64> fkBistroGroup;
    std::optional<BistroGroupSpec> bistroGroup;
    std::optional<QString> guest;
    std::optional<CustomerSpec> customer;
    std::optional<TableSpec> table;
    QString status = QStringLiteral("OPEN");
    QList<TicketTableSpec> ticketTables;
    std::optional<UserSpec> userAlias;
    std::optional<UserSpec> user;
    std::optional<UserSpec> userUpdate;
    std::optional<QString> deviceLabel;
    QList<ItemSpec> items;
    QList<TicketFault> faults;
};

struct TicketJsonOptions {
    // Every id-keyed map carries its "ordinal" list (the choice map too, where readers
    // must ignore it). Without it the maps' key order is their order.
    bool ordinal = true;
    // Shuffles member order wherever order carries no meaning: the fields of every
    // record, and the entries of id-keyed maps that carry an "ordinal" list. Choice maps,
    // whose key order is their order, and maps without "ordinal" keep their order.
    bool shuffleKeys = false;
    quint64 shuffleSeed = 1;
    IdForm ids = IdForm::number;
    TimeForm times = TimeForm::milliseconds;
    // Writes the free-text fields that readers decode (names, notes, information) with
    // HTML character references: "&amp;", "&lt;", "&gt;", "&quot;", "&#39;" and decimal
    // references for everything beyond ASCII.
    bool htmlEntities = false;
    // Writes absent optional values as null instead of leaving the key out.
    bool nullForAbsent = false;
};

class TicketJsonBuilder {
public:
    explicit TicketJsonBuilder(TicketJsonOptions options = {});

    [[nodiscard]] const TicketJsonOptions& options() const { return m_options; }

    // The ticket map, tickets in the given order.
    [[nodiscard]] QByteArray ticketMap(const QList<TicketSpec>& tickets) const;
    // One ticket object on its own.
    [[nodiscard]] QByteArray ticket(const TicketSpec& ticket) const;

    // The three envelopes a ticket map arrives in; `map` is any JSON text.
    // A fetch answer: {"result": map}.
    [[nodiscard]] static QByteArray fetchBody(QByteArrayView map);
    // An action answer: {"result": {"Ticket_": map}}.
    [[nodiscard]] static QByteArray actionAnswer(QByteArrayView map);
    // The socket's kitchen-data payload: {"Ticket_": map}.
    [[nodiscard]] static QByteArray socketPayload(QByteArrayView map);

    // Text with HTML character references as htmlEntities writes it.
    [[nodiscard]] static QString encodeEntities(const QString& text);
    // A stage time as TimeForm::dateText writes it.
    [[nodiscard]] static QString dateText(qint64 msSinceEpoch);

    // The out-of-range millisecond count the faults write.
    static constexpr qint64 kOutOfRangeMs = 8'640'000'000'000'001LL;

private:
    TicketJsonOptions m_options;
};

// 2024-05-01T10:00:00Z, the time generated tickets are placed around.
inline constexpr qint64 kFixtureBaseMs = 1'714'557'600'000LL;

// A ticket with every part filled in: two plain items with choices, a package item with
// two courses (one of whose lines is itself a package), table, customer, bistro group,
// attached tables, the three users and its stage times.
[[nodiscard]] TicketSpec sampleTicket(qint64 id);

// `count` varied but realistic tickets, the same for the same seed: one to eight items,
// choices, some packages with nested courses, tables, customers, bistro groups, notes
// with markup characters and accents, tickets in every stage.
[[nodiscard]] QList<TicketSpec> generateTickets(int count, quint64 seed);

}  // namespace kds::test
