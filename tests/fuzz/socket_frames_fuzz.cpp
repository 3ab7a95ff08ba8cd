// The realtime client's handling of what the server sends, through its whole life: one
// input is a script of lines, each a text frame or a step of the connection:
//
//   +        the newest connection opens          -   it fails to open
//   !        the server drops the connection      *x  a binary frame "x"
//   ~N       N ms pass (at most a minute a step; timers and reconnects run)
//   other    a text frame, as the socket's text decoding would hand it over
//
// Kitchen data goes through the ticket mapper as the board takes it. Whatever arrives,
// every frame the client sends is a JSON object naming its event, and the channel
// signature reaches no log line.

#include "core/json/json.h"
#include "core/services/socket_service.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "fuzz_support.h"
#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/fake_socket_connection.h"

#include <QByteArrayList>
#include <QLoggingCategory>

#include <algorithm>

using namespace kds;

namespace {

const QString kUrl = QStringLiteral("ws://127.0.0.1:6001/app/kds-key?protocol=7");
const QString kChannel = QStringLiteral("private-kitchen-display.7.device-1");
const QString kSignature = QStringLiteral("kds-key:5e0d-fuzz-signature");
constexpr qint64 kMaxStepMs = 60'000;

bool g_signatureInInput = false;

void checkedMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!g_signatureInInput && message.contains(kSignature)) {
        fuzz::fail("the channel signature was logged");
    }
}

QCoro::Task<std::optional<SocketChannelAuth>> authorize(QString) {
    co_return SocketChannelAuth{kChannel, kSignature};
}

void checkSent(const test::FakeSocketNetwork& network) {
    for (int i = 0; i < network.count(); ++i) {
        for (const QString& frame : network.at(i).sent()) {
            const QByteArray utf8 = frame.toUtf8();
            const auto document = parseJson(QByteArrayView(utf8));
            if (!document || !readText(document->root(), "event")) {
                fuzz::fail("the client sent a frame without an event");
            }
        }
    }
}

void run(const QByteArrayList& lines) {
    auto clock = std::make_shared<test::FakeClock>();
    auto scheduler = std::make_shared<test::FakeScheduler>(clock.get());
    test::FakeSocketNetwork network;
    const OrderMapper mapper([](const TicketSkipReport&) {}, clock);

    SocketServiceDependencies dependencies;
    dependencies.scheduler = scheduler;
    dependencies.clock = clock;
    dependencies.connectionFactory = network.factory();
    dependencies.random = [] { return 0.5; };
    dependencies.reporter = [](const ReportedError&, const QString&, const ErrorReportExtra&) {};
    auto service = std::make_unique<SocketService>(std::move(dependencies));

    service->start(
        &authorize, [] {},
        [&mapper](const JsonValue& payload) {
            const std::optional<JsonValue> tickets = jsonField(payload, "Ticket_");
            const std::optional<JsonObject> map = tickets ? asObject(*tickets) : std::nullopt;
            if (map) {
                (void)toOrderEntities(mapper.parseOrders(*map));
            }
            return SocketKitchenDataStep{};
        },
        kUrl);
    network.last().acceptOpen();

    for (const QByteArray& line : lines) {
        test::FakeSocketConnection& socket = network.last();
        if (line == "+") {
            if (socket.phase() == test::FakeSocketConnection::Phase::opening) {
                socket.acceptOpen();
            }
        } else if (line == "-") {
            if (socket.phase() == test::FakeSocketConnection::Phase::opening) {
                socket.refuseOpen();
            }
        } else if (line == "!") {
            if (socket.phase() == test::FakeSocketConnection::Phase::open) {
                socket.drop();
            }
        } else if (line.startsWith('*')) {
            if (socket.phase() == test::FakeSocketConnection::Phase::open) {
                socket.receiveBinary(line.mid(1));
            }
        } else if (line.startsWith('~')) {
            bool ok = false;
            const qint64 ms = line.mid(1).toLongLong(&ok);
            scheduler->advance(ok ? std::clamp<qint64>(ms, 0, kMaxStepMs) : 0);
        } else if (socket.phase() == test::FakeSocketConnection::Phase::open) {
            socket.receiveText(QString::fromUtf8(line));
        }
    }
    checkSent(network);
    // Stopping closes the socket; a closing handshake that never ends is capped.
    auto stopping = service->stop();
    scheduler->advance(SocketService::kTeardownCapMs);
    service.reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initialize();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(checkedMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size).toByteArray();
    g_signatureInInput = input.contains(kSignature.toUtf8());
    run(input.split('\n'));
    return 0;
}
