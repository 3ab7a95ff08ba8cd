// The back office's ticket JSON, read the way the display reads it: a fetch answer whose
// "result" is a ticket map, and an action answer whose "result" holds "Ticket_". Reading
// may give fewer tickets or refuse the answer with ModelReadError, never anything else.
//
// What it gives must survive the offline save: a ticket written as a snapshot reads back
// as plain entities equal to every later write and read, and the board rules can be judged
// on it at any time without overflowing.

#include "core/extensions/order_extension.h"
#include "core/json/json.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/data/snapshot/order_snapshot_codec.h"
#include "fuzz_support.h"
#include "shared/data/models/model_read_error.h"

#include <memory>

namespace {

using namespace kds;

ClockPtr fixedClock() {
    class Fixed final : public Clock {
    public:
        [[nodiscard]] DateTime now() const override { return DateTime::utc(2024, 5, 1, 8); }
        [[nodiscard]] qint64 elapsedMs() const override { return 0; }
    };
    static const ClockPtr clock = std::make_shared<Fixed>();
    return clock;
}

OrderEntity snapshotOf(const OrderEntity& order) {
    JsonWriter writer;
    OrderSnapshotCodec::encodeOrder(order, writer);
    const QByteArray text = writer.toByteArray();
    auto document = parseJson(QByteArrayView(text));
    if (!document) {
        fuzz::fail("a ticket's snapshot is not JSON");
    }
    return OrderSnapshotCodec::decodeOrder(document->root());
}

void checkTickets(const QList<OrderModel>& models) {
    const QList<OrderEntity> orders = toOrderEntities(models);
    const DateTime now = fixedClock()->now();
    for (const OrderEntity& order : orders) {
        const OrderEntity once = snapshotOf(order);
        if (snapshotOf(once) != once) {
            fuzz::fail("a ticket's snapshot does not read back the same");
        }
        (void)OrderExtension::isTicketVoided(order);
        (void)order.getHeaderInfo();
        (void)order.getUniqueIndentifier();
        (void)qHash(order);
        for (const OrderItemEntity& item : order->orderItems) {
            (void)OrderItemExtension::isOvertime(item, now);
            (void)OrderItemExtension::isCloseToServe(item, now);
            (void)OrderItemExtension::getBgColor(item, std::nullopt, order, now);
        }
    }
    (void)OrderListExtension::sortByPreparing(orders);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = parseJson(fuzz::bytesOf(data, size), JsonInvalidText::replace);
    if (!document) {
        return 0;
    }
    const OrderMapper mapper([](const TicketSkipReport&) {}, fixedClock());
    const std::optional<JsonValue> result = jsonField(document->root(), "result");
    const std::optional<JsonObject> map = result ? asObject(*result) : std::nullopt;
    if (!map) {
        return 0;
    }
    // A fetch: one unreadable ticket costs only itself.
    checkTickets(mapper.parseOrders(*map));
    // An action: an unreadable ticket fails the answer.
    try {
        if (auto order = mapper.parseOrder(*map)) {
            checkTickets({*order});
        }
        checkTickets(mapper.parseBistroOrders(*map));
    } catch (const ModelReadError&) {
    }
    return 0;
}
