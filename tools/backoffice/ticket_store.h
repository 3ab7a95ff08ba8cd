#pragma once

// The kitchen tickets of the sample branch, as the back office keeps them between requests:
// tickets with their item lines, modifier choices, set-menu packages with course lines,
// table or table stick, customer, bistro group, staff users and stage times. It applies the
// kitchen's actions to them and writes them in the server's ticket JSON.
//
// The stage actions follow the server's rules as the board itself models them (the stage
// rules of features/orders/domain/stage_rules, which the board's offline prediction uses as
// well, so that what the board predicts is what this office answers):
// - a ticket's stage reaches its lines (set-menu course lines first) except voided ones and
//   ones already done or void-noticed; a void notice on a ticket changes no line; the
//   ticket's bistro group is left as it is;
// - a line's stage reaches its own course lines, then its set menu and its ticket roll up:
//   done once every leaf line is done or void-noticed (void-noticed on a voided ticket),
//   held once every line that is not voided is held; cooking and ready never roll up; a
//   revert takes the rolled-up stage away again; the bistro group rolls up over the lines of
//   all its tickets;
// - a bistro group's stage reaches every ticket of the group; the group takes the higher of
//   its status and the stage's, and a revert of its own status falls back to its least
//   advanced ticket;
// - a stage reached keeps the stamp it had, or is stamped "now" on the store's clock; a
//   stage taken away loses its stamp. Statuses are not stored: a display reads them from the
//   stamps (void notice first, then hold unless done, then voided, done, ready, cooking),
//   and a bistro group's stamps are written so that they read as its status;
// - which list a ticket is on follows: "ticket/hold" the held ones, "ticket/history" the
//   settled ones (void noticed, or done with no voided line left unacknowledged),
//   "ticket/by-order" all others.
//
// An action names every id it touches; when one of them is not in the store nothing is
// changed and the action fails (404), so a client never sees half an action.
//
// Times: stage stamps are written as milliseconds since 1970, the creation, update and
// preparation times as local date texts without a zone ("2024-05-01 18:30:00"), as the
// server does.

#include "sample_branch.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace kds {
class JsonValue;
class JsonWriter;
}  // namespace kds

namespace kds::backoffice {

// Milliseconds since 1970-01-01 UTC.
using TicketClock = std::function<qint64()>;

enum class TicketStage { cook, ready, done, hold, voidNotice };
enum class PickUpStage { preparing, ready, closed };

// The stage times of a ticket, an item or a bistro group (milliseconds since 1970). A
// ticket's preparing time is written as a date text, an item's as a stamp.
struct StageStamps {
    std::optional<qint64> preparing;
    std::optional<qint64> cooking;
    std::optional<qint64> ready;
    std::optional<qint64> done;
    std::optional<qint64> hold;
    std::optional<qint64> voidNoticed;
};

struct StoredChoice {
    qint64 id = 0;  // 0: the store gives one
    qint64 choiceGroupId = 0;
    qint64 choiceId = 0;
    QString groupName;  // as the server sends it, HTML references included
    QString name;
    std::optional<QString> printName;
    double price = 0;
    int qty = 1;
    std::optional<int> defaultQty;
};

struct StoredCourse;

struct StoredItem {
    qint64 id = 0;     // 0: the store gives one
    QString menuName;  // as the server sends it, HTML references included
    int qty = 1;
    int course = 0;
    // 0 for an ordinary item; 2 for a set menu whose courses are listed below.
    int menuPackage = 0;
    std::optional<QString> note;
    std::optional<QString> information;
    std::optional<qint64> printerGroupId;
    QList<qint64> kdsCategoryIds;
    std::optional<qint64> menuCategoryId;
    bool isVoid = false;
    std::optional<int> estimatedCookTime;
    bool weightable = false;
    std::optional<double> perWeight;
    std::optional<QString> weightUnit;
    std::optional<double> weight;
    StageStamps stamps;
    std::vector<StoredChoice> choices;
    std::vector<StoredCourse> courses;
};

struct StoredCourse {
    QString name;
    int courseNumber = 0;
    std::vector<StoredItem> items;
};

struct StoredCustomer {
    qint64 id = 0;
    QString title;
    QString firstName;
    QString lastName;
    QString phone;
};

struct StoredUser {
    qint64 id = 0;
    std::optional<qint64> deviceId;
    QString username;
    QString name;
    QString type;
};

struct StoredBistroGroup {
    qint64 id = 0;  // 0: the store gives one
    QString code;
    int person = 0;
    qint64 created = 0;
    qint64 updated = 0;
    StageStamps stamps;
};

// A table stick: no table of the floor plan, a numbered stand named "TABLE STICK <n>".
struct StoredStick {
    qint64 tableId = 0;
    QString name;
    std::optional<qint64> areaId;
};

struct StoredTicket {
    qint64 id = 0;        // 0: the store gives one
    QString dailyNumber;  // empty: the store gives the next number of the day
    QString barcode;      // empty: made from the id
    QString service;      // the service as the server names it: "DINE IN", "TAKE AWAY", ...
    QString posStatus = QStringLiteral("UNPAID");
    std::optional<qint64> tableId;
    std::optional<StoredStick> stick;
    QList<qint64> ticketTableIds;  // further tables joined to the ticket
    std::optional<StoredCustomer> customer;
    std::optional<QString> guest;
    std::optional<QString> note;
    std::optional<QString> eta;  // "HH:mm"
    std::optional<qint64> bistroGroupId;
    bool isVoid = false;
    qint64 created = 0;  // 0: now
    qint64 updated = 0;  // 0: the creation time
    StageStamps stamps;
    std::optional<qint64> pickUpPreparingAt;
    std::optional<qint64> pickUpReadyAt;
    std::optional<qint64> pickUpClosedAt;
    std::optional<qint64> pickupAt;
    std::optional<StoredUser> user;
    std::optional<StoredUser> userAlias;
    std::optional<QString> deviceLabel;
    std::vector<StoredItem> items;
};

// Why an action was refused: the HTTP status and the message of the error envelope.
struct TicketError {
    int status = 0;
    QString message;
};

// The tickets an action changed, in the order the answer lists them.
using TicketOutcome = std::expected<QList<qint64>, TicketError>;

class TicketStore {
public:
    explicit TicketStore(SampleBranch branch, TicketClock clock = {});

    [[nodiscard]] const SampleBranch& branch() const { return m_branch; }
    [[nodiscard]] qint64 now() const { return m_clock(); }
    void setClock(TicketClock clock);

    // Adds a ticket, giving it and its lines their ids, daily number and barcode where they
    // have none; returns the ticket's id.
    qint64 add(StoredTicket ticket);
    qint64 addBistroGroup(StoredBistroGroup group);
    // Empties the store and starts its ids and daily numbers afresh.
    void clear();

    [[nodiscard]] const StoredTicket* ticket(qint64 id) const;
    [[nodiscard]] const StoredItem* item(qint64 id) const;
    [[nodiscard]] const StoredBistroGroup* bistroGroup(qint64 id) const;
    [[nodiscard]] QList<qint64> ticketIds() const;
    // The floor-plan table of that name; none when the branch has none.
    [[nodiscard]] std::optional<qint64> tableIdByName(const QString& name) const;
    [[nodiscard]] std::optional<qint64> areaIdByName(const QString& name) const;

    // Which list a ticket is on.
    enum class Shelf { current, hold, history };
    [[nodiscard]] Shelf shelfOf(const StoredTicket& ticket) const;
    [[nodiscard]] QList<qint64> shelf(Shelf shelf) const;

    // The "result" payloads of the fetches: ticket maps keyed by id with their "ordinal"
    // list; the current tickets oldest first, the held ones in the order they were held,
    // the recent ones (at most historyLimit()) last settled first.
    [[nodiscard]] QByteArray currentJson() const;
    [[nodiscard]] QByteArray holdJson() const;
    [[nodiscard]] QByteArray historyJson() const;
    // The branch's floor-plan tables that no open or held ticket sits at, table sticks left
    // out, as the "table" reference data writes them.
    [[nodiscard]] QByteArray availableTablesJson() const;
    [[nodiscard]] QList<qint64> freeTableIds() const;
    // These tickets as one ticket map, in the order given; unknown ids are left out.
    [[nodiscard]] QByteArray ticketMapJson(const QList<qint64>& ids) const;

    // The actions. Revert clears what the stage set.
    TicketOutcome markTickets(const QList<qint64>& ticketIds, TicketStage stage, bool revert);
    TicketOutcome markItems(const QList<qint64>& itemIds, TicketStage stage, bool revert);
    TicketOutcome markBistroGroups(const QList<qint64>& groupIds, TicketStage stage, bool revert);
    TicketOutcome editTicketNote(qint64 ticketId, const std::optional<QString>& text);
    TicketOutcome editItemNote(qint64 itemId, const std::optional<QString>& text);
    // A table id of none takes the ticket off its table; an area, when given, must be the table's.
    TicketOutcome changeTicketTable(qint64 ticketId, std::optional<qint64> tableId, std::optional<qint64> areaId);
    TicketOutcome changeBistroGroupTable(qint64 groupId, std::optional<qint64> tableId, std::optional<qint64> areaId);
    // A stick name of none takes the ticket off its stick; otherwise it is "TABLE STICK "
    // followed by the stick's number.
    TicketOutcome changeTicketStick(qint64 ticketId, std::optional<qint64> areaId,
                                    const std::optional<QString>& stickName);
    TicketOutcome changeBistroGroupStick(qint64 groupId, std::optional<qint64> areaId,
                                         const std::optional<QString>& stickName);
    TicketOutcome markPickUp(const QList<qint64>& ticketIds, PickUpStage stage);

    // Everything the store holds, as a document of its own (ticket_store_state.cpp), for a
    // back office that keeps its tickets across runs. readState replaces what the store
    // holds by a document written so; one that is not, or is of another branch, changes
    // nothing and gives false.
    void writeState(JsonWriter& writer) const;
    bool readState(const JsonValue& state);

    static constexpr int kHistoryLimit = 50;
    [[nodiscard]] int historyLimit() const { return m_historyLimit; }
    // How many settled tickets the history fetch lists; a board measured with a long
    // history raises it.
    void setHistoryLimit(int limit) { m_historyLimit = limit; }

private:
    struct TableRecord {
        qint64 id = 0;
        QString name;
        std::optional<qint64> areaId;
        QString areaName;
        bool stick = false;
        QByteArray json;  // the record as the "table" reference data writes it
    };

    [[nodiscard]] StoredTicket* findTicket(qint64 id);
    [[nodiscard]] StoredTicket* ticketOfItem(qint64 itemId);
    [[nodiscard]] QList<qint64> ticketsOfGroup(qint64 groupId) const;
    [[nodiscard]] const TableRecord* table(qint64 id) const;
    [[nodiscard]] QString areaName(std::optional<qint64> areaId) const;
    void assignIds(StoredItem& item);
    [[nodiscard]] std::optional<TicketError> checkTable(std::optional<qint64> tableId,
                                                        std::optional<qint64> areaId) const;
    [[nodiscard]] std::expected<std::optional<StoredStick>, TicketError> stickFor(std::optional<qint64> areaId,
                                                                                  const std::optional<QString>& name);
    [[nodiscard]] QByteArray writeMap(const QList<qint64>& ids) const;

    friend class TicketJson;

    SampleBranch m_branch;
    TicketClock m_clock;
    QList<TableRecord> m_tables;
    QHash<qint64, QString> m_areas;
    std::vector<StoredTicket> m_tickets;
    std::vector<StoredBistroGroup> m_groups;
    int m_historyLimit = kHistoryLimit;
    qint64 m_nextTicketId = 5001;
    qint64 m_nextLineId = 80001;  // items and choices share one sequence
    qint64 m_nextGroupId = 301;
    // Sticks that the floor plan does not have get an id of their own, kept per area and name.
    QHash<QString, qint64> m_stickIds;
    int m_nextDailyNumber = 101;
};

}  // namespace kds::backoffice
