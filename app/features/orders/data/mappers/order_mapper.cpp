#include "features/orders/data/mappers/order_mapper.h"

#include <QLoggingCategory>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/services/error_report_service.h"
#include "core/time/date_time.h"
#include "core/utils/response_util.h"
#include "features/orders/data/models/order_item_model.h"
#include "features/orders/data/models/ticket_reading.h"
#include "shared/data/models/model_read_error.h"

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcOrderMapper, "kds.orders.mapper")

// A map is read on helpers from this many tickets, in chunks of about this many: fewer are
// not worth a thread's start, and smaller chunks would share fewer texts.
constexpr std::size_t kTicketsPerChunk = 64;
constexpr qsizetype kSharedReadFrom = 2 * qsizetype(kTicketsPerChunk);

// The text form of a record's "id", null when it has none.
QVariant idOf(const JsonValue& record) {
    if (const auto id = readText(record, "id"))
        return *id;
    return QVariant();
}

// The same for a log line or a message: "null" when there is none.
QString recordIdText(const JsonValue& record) {
    return readText(record, "id").value_or(QStringLiteral("null"));
}

QStringList keysOf(const JsonValue& record) {
    return QStringList(ticket_reading::objectKeys(record));
}

std::optional<JsonObject> resultTicketsOf(JsonObject result) {
    const auto tickets = result.find("Ticket_");
    if (!tickets || tickets->is_null())
        return std::nullopt;
    const auto map = asObject(*tickets);
    if (!map)
        throw ModelReadError(QStringLiteral("\"Ticket_\" is not a map"));
    return map;
}

JsonObject objectOrThrow(const JsonValue& value, const char* what) {
    const auto object = asObject(value);
    if (!object)
        throw ModelReadError(QStringLiteral("%1 is not a map").arg(QLatin1String(what)));
    return *object;
}

}  // namespace

// While a read whose tickets may yet be thrown away, or a chunk of a shared read, is under
// way, what it skips is held, to be logged and reported in order on the calling thread once
// the read is known to stand.
class OrderMapper::HeldSkips {
public:
    explicit HeldSkips(std::vector<Skip>& held) : m_outer(std::exchange(t_held, &held)) {}
    ~HeldSkips() { t_held = m_outer; }
    HeldSkips(const HeldSkips&) = delete;
    HeldSkips& operator=(const HeldSkips&) = delete;

    [[nodiscard]] static std::vector<Skip>* current() { return t_held; }

private:
    static inline thread_local std::vector<Skip>* t_held = nullptr;
    std::vector<Skip>* m_outer;
};

TicketReadThreads::TicketReadThreads(int limit)
    : m_limit(std::max(limit, 1)), m_helpers(std::make_unique<QThreadPool>()) {
    m_helpers->setMaxThreadCount(m_limit);
    m_helpers->setExpiryTimeout(-1);
    m_helpers->setObjectName(QStringLiteral("kds-ticket-read"));
}

TicketReadThreads::~TicketReadThreads() = default;

void TicketReadThreads::enter() {
    noteReading(m_reading.fetch_add(1) + 1);
}

void TicketReadThreads::leave() {
    m_reading.fetch_sub(1);
}

bool TicketReadThreads::tryEnter() {
    int reading = m_reading.load();
    do {
        if (reading >= m_limit)
            return false;
    } while (!m_reading.compare_exchange_weak(reading, reading + 1));
    noteReading(reading + 1);
    return true;
}

void TicketReadThreads::noteReading(int reading) {
    int most = m_mostReading.load();
    while (reading > most && !m_mostReading.compare_exchange_weak(most, reading)) {
    }
}

void TicketReadThreads::start(std::function<void()> helper) {
    m_helpers->start(std::move(helper));
}

bool TicketReadThreads::tryStart(std::function<void()> task) {
    if (!tryEnter())
        return false;
    start([this, task = std::move(task)] {
        task();
        leave();
    });
    return true;
}

void TicketReadThreads::waitForDone() {
    m_helpers->waitForDone();
}

OrderMapper::OrderMapper()
    : OrderMapper(
        [](const TicketSkipReport& report) {
            ErrorReportService::shared().capture(report.error, report.reason, report.stackTrace, report.extra);
        },
        appClock()) {}

OrderMapper::OrderMapper(TicketSkipReporter reporter, ClockPtr clock)
    : m_reporter(std::move(reporter)), m_clock(clock ? std::move(clock) : appClock()) {}

QList<OrderModel> OrderMapper::parseOrders(JsonObject ticketMap) const {
    return parseOrders(std::span<const JsonObject>(&ticketMap, 1));
}

QList<OrderModel> OrderMapper::parseOrders(std::span<const JsonObject> ticketMapParts) const {
    // A map that helpers do not share (a map holds at least as many members as records) is read
    // as its members are walked: gathering a large map's records first walks from ticket to
    // ticket through memory that nothing has brought near, a wait at every step.
    if (ticketMapParts.size() == 1
        && (m_helpers == nullptr || m_helpers->limit() <= 1
            || qsizetype(ticketMapParts.front().size()) < kSharedReadFrom))
        return parseTicketMapInPlace(ticketMapParts.front());
    ResponseUtil::Records records;
    ResponseUtil::appendOrdinalRecords(ticketMapParts, records);
    const std::span<const JsonValue> tickets(records.constData(), std::size_t(records.size()));
    if (m_helpers != nullptr && records.size() >= kSharedReadFrom && m_helpers->limit() > 1)
        return parseTicketRecordsShared(tickets);
    return parseTicketRecords(tickets);
}

QList<OrderModel> OrderMapper::parseTicketMapInPlace(JsonObject ticketMap) const {
    // Every stamp of the list is read in the zone as it is now, looked up once; the names
    // and ids that recur on every ticket are made once and shared.
    const LocalZoneScope zone;
    const JsonTextSharing texts;
    QList<OrderModel> orders;
    orders.reserve(ResponseUtil::expectedRecords(ticketMap));
    std::vector<Skip> skips;
    bool inOrder = false;
    {
        const HeldSkips held(skips);
        inOrder = ResponseUtil::visitOrdinalRecordsInPlace(
            ticketMap, [&](const JsonValue& ticket) { readTicket(ticket, orders); });
    }
    if (!inOrder) {
        // The walk's tickets and skips were not the map's: it is read by its "ordinal" list.
        orders = QList<OrderModel>();
        ResponseUtil::Records records;
        ResponseUtil::appendOrdinalRecords(ticketMap, records);
        return parseTicketRecords(std::span<const JsonValue>(records.constData(), std::size_t(records.size())));
    }
    for (Skip& skip : skips)
        report(std::move(skip));
    return orders;
}

QList<OrderModel> OrderMapper::parseTicketRecords(std::span<const JsonValue> records) const {
    // As parseTicketMapInPlace, in the zone and sharing texts (the scopes of a caller's, if any).
    const LocalZoneScope zone;
    const JsonTextSharing texts;
    QList<OrderModel> orders;
    orders.reserve(qsizetype(records.size()));
    for (const JsonValue& ticket : records)
        readTicket(ticket, orders);
    return orders;
}

void OrderMapper::readTicket(const JsonValue& ticket, QList<OrderModel>& orders) const {
    try {
        parseOrderInto(ticket, orders);
    } catch (...) {
        const auto error = ReportedError::from(std::current_exception());
        report({QStringLiteral("ticket %1 skipped: %2").arg(recordIdText(ticket), error.message),
                {error,
                 kTicketParseSkipped,
                 QString(),
                 {{QStringLiteral("ticket_id"), idOf(ticket)}, {QStringLiteral("ticket_keys"), keysOf(ticket)}}}});
    }
}

// One large map read in chunks of consecutive tickets, taken in turn by whichever thread is
// free: the calling one and the helpers that have started. A helper that starts after the
// last chunk was taken touches nothing but this, which it shares.
struct OrderMapper::SharedRead {
    const OrderMapper* mapper = nullptr;
    std::span<const JsonValue> records;
    std::size_t chunkCount = 0;
    std::atomic<std::size_t> next{0};
    std::vector<QList<OrderModel>> lists;
    std::vector<std::vector<Skip>> skips;
    std::vector<std::exception_ptr> failures;
    std::mutex mutex;
    std::condition_variable chunkDone;
    std::size_t finished = 0;
};

void OrderMapper::readSharedChunks(SharedRead& read) {
    // Each thread reads in the zone and shares the texts of its own scopes, made once for all
    // the chunks it takes (and none on the calling thread, inside the read's own scopes).
    std::optional<LocalZoneScope> zone;
    std::optional<JsonTextSharing> texts;
    for (;;) {
        const std::size_t chunk = read.next.fetch_add(1);
        if (chunk >= read.chunkCount)
            return;
        if (!zone) {
            zone.emplace();
            texts.emplace();
        }
        const std::size_t from = chunk * read.records.size() / read.chunkCount;
        const std::size_t to = (chunk + 1) * read.records.size() / read.chunkCount;
        try {
            const HeldSkips held(read.skips[chunk]);
            read.lists[chunk] = read.mapper->parseTicketRecords(read.records.subspan(from, to - from));
        } catch (...) {
            read.failures[chunk] = std::current_exception();
        }
        {
            const std::lock_guard lock(read.mutex);
            ++read.finished;
        }
        read.chunkDone.notify_all();
    }
}

QList<OrderModel> OrderMapper::parseTicketRecordsShared(std::span<const JsonValue> records) const {
    const LocalZoneScope zone;
    const JsonTextSharing texts;
    auto read = std::make_shared<SharedRead>();
    read->mapper = this;
    read->records = records;
    read->chunkCount = (records.size() + kTicketsPerChunk - 1) / kTicketsPerChunk;
    read->lists.resize(read->chunkCount);
    read->skips.resize(read->chunkCount);
    read->failures.resize(read->chunkCount);
    const int helpers = int(std::min<std::size_t>(std::size_t(m_helpers->limit() - 1), read->chunkCount - 1));
    TicketReadThreads* const threads = m_helpers;
    for (int i = 0; i < helpers; ++i) {
        threads->start([read, threads] {
            if (!threads->tryEnter())
                return;
            readSharedChunks(*read);
            threads->leave();
        });
    }
    readSharedChunks(*read);
    {
        std::unique_lock lock(read->mutex);
        read->chunkDone.wait(lock, [&] { return read->finished == read->chunkCount; });
    }

    for (const std::exception_ptr& failure : read->failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    for (std::vector<Skip>& skips : read->skips) {
        for (Skip& skip : skips)
            report(std::move(skip));
    }
    qsizetype total = 0;
    for (const QList<OrderModel>& list : read->lists)
        total += list.size();
    QList<OrderModel> orders;
    orders.reserve(total);
    for (QList<OrderModel>& list : read->lists) {
        orders.append(std::move(list));
        list = QList<OrderModel>();
    }
    return orders;
}

QList<OrderModel> OrderMapper::parseOrders(const JsonValue& ticketMap) const {
    return parseOrders(objectOrThrow(ticketMap, "ticket map"));
}

std::optional<OrderModel> OrderMapper::parseOrder(JsonObject result) const {
    auto orders = parseTicketsOf(result);
    if (orders.isEmpty())
        return std::nullopt;
    return std::move(orders.first());
}

std::optional<OrderModel> OrderMapper::parseOrder(const JsonValue& result) const {
    return parseOrder(objectOrThrow(result, "result"));
}

QList<OrderModel> OrderMapper::parseBistroOrders(JsonObject result) const {
    return parseTicketsOf(result);
}

QList<OrderModel> OrderMapper::parseBistroOrders(const JsonValue& result) const {
    return parseBistroOrders(objectOrThrow(result, "result"));
}

QList<OrderModel> OrderMapper::parseTicketsOf(JsonObject result) const {
    const LocalZoneScope zone;
    const JsonTextSharing texts;
    QList<OrderModel> orders;
    const auto tickets = resultTicketsOf(result);
    if (!tickets)
        return orders;
    // No catching here: a ticket the action's answer cannot describe fails the action.
    ResponseUtil::forEachOrdinalRecord(*tickets, [&](JsonValue record) { parseOrderInto(record, orders); });
    return orders;
}

void OrderMapper::parseOrderInto(const JsonValue& ticket, QList<OrderModel>& orders) const {
    const OrderModel::Fields fields = OrderModel::fieldsOf(ticket);
    const JsonValue& itemMap = fields[kTicketKeys("TicketItem_")];
    if (itemMap.is_null())
        return;
    const auto map = asObject(itemMap);
    if (!map)
        throw ModelReadError(QStringLiteral("\"TicketItem_\" is not a map"));
    const bool isOrderVoided = fields.has(kTicketKeys("fk_void"));
    ReadItems read;
    if (!readItemsInPlace(ticket, *map, isOrderVoided, read)) {
        RawItems rawItems;
        ResponseUtil::appendOrdinalRecords(*map, rawItems);
        read = ReadItems();
        read.items.reserve(rawItems.size());
        for (const JsonValue& rawItem : rawItems)
            readItem(ticket, rawItem, isOrderVoided, read);
    }
    if (read.rawItemCount == 0)
        return;
    for (Skip& skip : read.skipped)
        report(std::move(skip));
    const bool allUnreadable = read.items.isEmpty();
    const qsizetype before = orders.size();
    try {
        OrderModel::readFieldsInto(orders.emplaceBack(), ticket, fields, std::move(read.items));
    } catch (...) {
        if (orders.size() > before)
            orders.removeLast();
        throw;
    }
    if (allUnreadable) {
        const QString message = QStringLiteral("every item on ticket %1 failed to parse").arg(recordIdText(ticket));
        report(
            {message,
             {ReportedError::stateError(message),
              kTicketAllItemsUnreadable,
              QString(),
              {{QStringLiteral("ticket_id"), idOf(ticket)}, {QStringLiteral("raw_item_count"), read.rawItemCount}}}});
    }
}

bool OrderMapper::readItemsInPlace(const JsonValue& ticket, JsonObject itemMap, bool isOrderVoided,
                                   ReadItems& read) const {
    if (const qsizetype expected = ResponseUtil::expectedRecords(itemMap); expected > 0)
        read.items.reserve(expected);
    return ResponseUtil::visitOrdinalRecordsInPlace(
        itemMap, [&](const JsonValue& rawItem) { readItem(ticket, rawItem, isOrderVoided, read); });
}

void OrderMapper::readItem(const JsonValue& ticket, const JsonValue& rawItem, bool isOrderVoided,
                           ReadItems& read) const {
    ++read.rawItemCount;
    const qsizetype before = read.items.size();
    try {
        OrderItemModel::readInto(ResponseUtil::appendDefault(read.items), isOrderVoided, rawItem, std::nullopt,
                                 *m_clock);
    } catch (...) {
        if (read.items.size() > before)
            read.items.removeLast();
        // Held until the ticket's items are known to be these: a map read again in its
        // "ordinal" order must not report twice.
        const auto error = ReportedError::from(std::current_exception());
        read.skipped.push_back({QStringLiteral("item %1 of ticket %2 skipped: %3")
                                    .arg(recordIdText(rawItem), recordIdText(ticket), error.message),
                                {error,
                                 kTicketItemParseSkipped,
                                 QString(),
                                 {{QStringLiteral("ticket_id"), idOf(ticket)},
                                  {QStringLiteral("item_id"), idOf(rawItem)},
                                  {QStringLiteral("item_keys"), keysOf(rawItem)}}}});
    }
}

void OrderMapper::report(Skip skip) const {
    if (std::vector<Skip>* const held = HeldSkips::current()) {
        held->push_back(std::move(skip));
        return;
    }
    qCWarning(lcOrderMapper).noquote() << skip.log;
    if (!m_reporter)
        return;
    try {
        m_reporter(skip.report);
    } catch (...) {
        // Reporting is best effort; a failing reporter must not cost the board its tickets.
    }
}

}  // namespace kds
