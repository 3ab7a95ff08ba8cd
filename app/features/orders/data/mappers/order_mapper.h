#pragma once

// Turns the back office's ticket payloads into tickets: the fetches' "result" ticket maps,
// the realtime socket's "Ticket_" maps and the "Ticket_" of every action's "result".
//
// A ticket map is an object keyed by ticket id with an optional "ordinal" list of those ids;
// a ticket's "TicketItem_" is keyed by item id the same way. Tickets without items are
// dropped silently. An item that cannot be read is left out of its ticket and reported; in
// parseOrders a ticket that cannot be read is left out and reported, so one malformed ticket
// never costs the rest of the board. In parseOrder and parseBistroOrders a ticket that cannot
// be read fails the whole call: the action it answers has failed.
//
// Stateless apart from its reporter, clock and helpers; copies may run on several threads at
// once, and may share one pool of helpers.
// The default reporter is ErrorReportService::shared(), which is safe to call from any
// thread (it hands reports from other threads over to the UI thread) and throttles each
// reason to one report per 300 seconds.

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/json/json.h"
#include "core/services/error_report_client.h"
#include "core/time/app_time.h"
#include "core/utils/response_util.h"
#include "features/orders/data/models/order_model.h"

class QThreadPool;

namespace kds {

// The threads that read tickets: the decode threads, each counted while it decodes, and a
// pool of helpers for large maps. A helper joins a read only while fewer than `limit` threads
// are reading, so that several decodes at once keep to the cores they were given (one is
// left to the UI thread, where there are three or more) instead of crowding it out.
class TicketReadThreads {
public:
    explicit TicketReadThreads(int limit);
    ~TicketReadThreads();
    TicketReadThreads(const TicketReadThreads&) = delete;
    TicketReadThreads& operator=(const TicketReadThreads&) = delete;

    [[nodiscard]] int limit() const { return m_limit; }
    // A thread that reads whatever the count: a decode thread, for its whole decode.
    void enter();
    void leave();
    // A helper: whether it may read; it leaves when it is done.
    [[nodiscard]] bool tryEnter();
    // Runs task on a helper that reads, counted from now until it is done, and says so; or
    // says that as many threads as the limit read and runs nothing.
    [[nodiscard]] bool tryStart(std::function<void()> task);
    // The most threads that have read at once.
    [[nodiscard]] int mostReading() const { return m_mostReading.load(); }
    void start(std::function<void()> helper);
    void waitForDone();

private:
    void noteReading(int reading);

    int m_limit;
    std::atomic<int> m_reading{0};
    std::atomic<int> m_mostReading{0};
    std::unique_ptr<QThreadPool> m_helpers;
};

// One thing the mapper skipped, as it is handed to the error reporter.
struct TicketSkipReport {
    ReportedError error;
    // "ticket-parse-skipped", "ticket-item-parse-skipped" or "ticket-all-items-unreadable".
    QString reason;
    QString stackTrace;
    ErrorReportExtra extra;

    bool operator==(const TicketSkipReport&) const = default;
};

// Takes a report; called on the thread the mapper runs on. Must not throw.
using TicketSkipReporter = std::function<void(const TicketSkipReport&)>;

class OrderMapper {
public:
    static inline const QString kTicketParseSkipped = QStringLiteral("ticket-parse-skipped");
    static inline const QString kTicketItemParseSkipped = QStringLiteral("ticket-item-parse-skipped");
    static inline const QString kTicketAllItemsUnreadable = QStringLiteral("ticket-all-items-unreadable");

    // Reports to ErrorReportService::shared(); stamps choices without a time with appClock().
    OrderMapper();
    explicit OrderMapper(TicketSkipReporter reporter, ClockPtr clock = appClock());

    // The readable tickets of a ticket map, in its order. The JsonValue form raises
    // ModelReadError when the value is not an object.
    [[nodiscard]] QList<OrderModel> parseOrders(JsonObject ticketMap) const;
    [[nodiscard]] QList<OrderModel> parseOrders(const JsonValue& ticketMap) const;
    // The same for a ticket map read in parts (see parseJsonObjectInParts).
    [[nodiscard]] QList<OrderModel> parseOrders(std::span<const JsonObject> ticketMapParts) const;

    // The first ticket with items in result's "Ticket_"; none when "Ticket_" is absent or
    // yields none. Raises ModelReadError when "Ticket_" is not an object, or a ticket in it
    // cannot be read.
    [[nodiscard]] std::optional<OrderModel> parseOrder(JsonObject result) const;
    [[nodiscard]] std::optional<OrderModel> parseOrder(const JsonValue& result) const;

    // Every ticket with items in result's "Ticket_", in order; empty when "Ticket_" is absent.
    // Raises as parseOrder.
    [[nodiscard]] QList<OrderModel> parseBistroOrders(JsonObject result) const;
    [[nodiscard]] QList<OrderModel> parseBistroOrders(const JsonValue& result) const;

    // parseOrders reads a large ticket map on helpers as well as on the calling thread (which
    // does not wait for helpers that cannot join): the list and the reports are those of a
    // read on one thread, in the same order, and the reports are made on the calling thread.
    // The calling thread is counted by whoever runs it (TicketReadThreads::enter). None by
    // default.
    void setHelpers(TicketReadThreads* helpers) { m_helpers = helpers; }
    [[nodiscard]] TicketReadThreads* helpers() const { return m_helpers; }

private:
    struct SharedRead;
    // A thing skipped: its log line and its report, made at once or, while a HeldSkips lives
    // on the thread, held until the read they belong to is known to stand.
    struct Skip {
        QString log;
        TicketSkipReport report;
    };
    class HeldSkips;
    // The readable tickets of a whole map read on this thread, read as its members are walked.
    [[nodiscard]] QList<OrderModel> parseTicketMapInPlace(JsonObject ticketMap) const;
    // The readable tickets among records, each read as parseOrders reads it.
    [[nodiscard]] QList<OrderModel> parseTicketRecords(std::span<const JsonValue> records) const;
    // Appends the ticket, or reports it skipped.
    void readTicket(const JsonValue& ticket, QList<OrderModel>& orders) const;
    [[nodiscard]] QList<OrderModel> parseTicketRecordsShared(std::span<const JsonValue> records) const;
    static void readSharedChunks(SharedRead& read);

    // Appends the ticket to orders, read where it is to stay; nothing for a ticket without
    // raw items; raises (appending nothing) when the ticket itself cannot be read. The ticket
    // and its items are objects (as the ordinal maps hand them over).
    void parseOrderInto(const JsonValue& ticket, QList<OrderModel>& orders) const;
    // A ticket's raw items, when its item map is read by its "ordinal" order; on the stack
    // for the usual few.
    using RawItems = ResponseUtil::Records;
    struct ReadItems {
        QList<OrderItemEntity> items;
        qint64 rawItemCount = 0;
        // The items that could not be read, made once the ticket's items are known.
        std::vector<Skip> skipped;
    };
    // The items of a ticket's item map, read as the map is walked; false when the map must be
    // read by its "ordinal" order instead (see ResponseUtil::visitOrdinalRecordsInPlace).
    bool readItemsInPlace(const JsonValue& ticket, JsonObject itemMap, bool isOrderVoided, ReadItems& read) const;
    void readItem(const JsonValue& ticket, const JsonValue& rawItem, bool isOrderVoided, ReadItems& read) const;
    [[nodiscard]] QList<OrderModel> parseTicketsOf(JsonObject result) const;
    void report(Skip skip) const;

    TicketSkipReporter m_reporter;
    ClockPtr m_clock;
    TicketReadThreads* m_helpers = nullptr;
};

}  // namespace kds
