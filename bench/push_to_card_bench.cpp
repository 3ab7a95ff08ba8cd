// What a cook sees of a new order: the real display (the real start-up and root view,
// signed in, 1920x1080, offscreen with the software renderer as on a PC without a GPU) over
// the local back office, which runs on a thread of its own as a real server runs apart from
// the display, with 300 current and 2,000 history tickets.
//
//   push      the back office writes a new order to the display's socket; from the moment
//             its frame is written until the first frame swapped in which the order's card
//             is drawn (the card and every parent visible and not transparent, as
//             kds-launch --watch judges it). 200 pushes, one at a time: the median, the 99th
//             percentile and the worst, and where the time goes: to the board's new state
//             (socket, decode, the board's rules), to the first frame holding the card (the
//             columns, the delegates, the frame), to the first frame in which it can be seen
//             (its fade-in begins transparent). The display shows the page on which new
//             orders land, the last; a push whose card opens a page of its own is not drawn
//             until a cook turns to it, so it is counted apart and not timed.
//   bad input a push of 1,000 new orders in one event, the display on its first page (which
//             the orders leave as it is) and on its last (which they fill with new cards): the
//             UI thread's longest gap (a 1 ms timer on it) from the write until the board
//             counts them and two seconds more, and the board still shown.
//
// The frames are timed where they are swapped (QQuickWindow::frameSwapped, on the UI thread
// with the software renderer), against the same monotonic clock as the write.
//
//     cmake --build --preset default --target kds_push_to_card_bench
//     TZ=UTC build/default/bench/kds_push_to_card_bench [--pushes N] [--json FILE]

#include "back_office_thread.h"
#include "root_view_driver.h"

#include "back_office.h"
#include "back_office_config.h"
#include "ticket_routes.h"
#include "ticket_samples.h"
#include "ticket_store.h"

#include "core/services/log_file.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "injections/service_locator.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kds;

constexpr int kCurrentTickets = 300;
constexpr int kHistoryTickets = 2000;
constexpr int kBadInputTickets = 1000;
constexpr QSize kScreen{1920, 1080};
// Between two pushes, longer than a card's fade-in, so that each push meets a board at rest.
constexpr int kBetweenPushesMs = 500;
// Once the board counts the 1,000 pushed tickets, how long the gaps are still watched.
constexpr int kBadInputSettleMs = 2000;
// A run that takes longer has hung: a guard, not a figure.
constexpr int kGuardMs = 30000;

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "kds_push_to_card_bench: %s\n", why);
    std::exit(1);
}

// The back office with the benchmark's board, on a thread of its own (BackOfficeThread), so
// that it answers the display and writes its pushes while the display's UI thread is busy.
class OfficeThread {
public:
    OfficeThread()
        : m_office([](backoffice::BackOffice& office) {
              office.tickets().clear();
              backoffice::addBusyBoard(office.tickets(), kCurrentTickets, kHistoryTickets);
          }) {
        if (m_office.address().restUrl.isEmpty())
            fail("the back office found no free port");
    }

    [[nodiscard]] const RootViewDriver::BackOfficeAddress& address() const { return m_office.address(); }
    [[nodiscard]] bool displaySubscribed() { return m_office.displaySubscribed(); }

    // New orders in the office's store, not yet pushed; their ids.
    QList<qint64> addOrders(int count) {
        QList<qint64> ids;
        m_office.run([&](backoffice::BackOffice& office) {
            for (int i = 0; i < count; ++i)
                ids.append(backoffice::addOrderFromTill(office.tickets(), m_serial++));
        });
        return ids;
    }

    // Pushes the orders from the office's thread without waiting for it; writtenNs gets the
    // moment the push was written to the display's socket (0 until then, -1 when no display
    // was subscribed). The clock is read as the office starts to write the orders' event,
    // which it then sends at once: read after the send, it could come late, when this thread
    // lost its core between the two while the display went on reading.
    void push(const QList<qint64>& ids, std::atomic<qint64>& writtenNs) {
        writtenNs = 0;
        m_office.post([ids, &writtenNs](backoffice::BackOffice& office) {
            const qint64 writing = monotonicNs();
            writtenNs = office.ticketFeed().publish(ids) > 0 ? writing : -1;
        });
    }

private:
    BackOfficeThread m_office;
    int m_serial = 0;
};

// The UI thread's longest gap: a 1 ms timer on it, each gap between two of its ticks.
class UiGaps {
public:
    UiGaps() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = monotonicNs();
            m_longestNs = std::max(m_longestNs, now - m_lastNs);
            m_lastNs = now;
        });
    }
    void start() {
        m_longestNs = 0;
        m_lastNs = monotonicNs();
        m_timer.start();
    }
    // The longest gap since start() or the last reading, the one running now included.
    [[nodiscard]] double takeMs() {
        const double longest = double(std::max(m_longestNs, monotonicNs() - m_lastNs)) / 1e6;
        m_longestNs = 0;
        return longest;
    }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

bool drawn(const QQuickItem* item) {
    for (const QQuickItem* each = item; each != nullptr; each = each->parentItem()) {
        if (!each->isVisible() || each->opacity() <= 0)
            return false;
    }
    return item != nullptr && item->window() != nullptr;
}

// One push, as the frames saw it. Times in ns of the monotonic clock; 0 until seen.
struct PushTrace {
    QString cardName;
    QPointer<QQuickItem> card;  // once in the scene
    std::atomic<qint64> writtenNs{0};
    qint64 boardNs = 0;    // the board's state holder published a new board
    qint64 inSceneNs = 0;  // the first frame swapped with the card in the scene
    qint64 drawnNs = 0;    // the first frame swapped with the card drawn
    int frames = 0;        // frames swapped from the write to the one that drew the card
};

struct Spread {
    double median = 0;
    double p99 = 0;
    double worst = 0;

    [[nodiscard]] QJsonObject json() const {
        return {{QStringLiteral("median_ms"), median},
                {QStringLiteral("p99_ms"), p99},
                {QStringLiteral("worst_ms"), worst}};
    }
};

Spread spreadOf(std::vector<double> ms) {
    if (ms.empty())
        return {};
    std::ranges::sort(ms);
    // The nearest rank: the smallest figure that at least 99 % of the pushes reach.
    const auto rank = [&](double share) {
        return ms[std::size_t(std::max(1.0, std::ceil(share * double(ms.size())))) - 1];
    };
    return {rank(0.5), rank(0.99), ms.back()};
}

// What the timed pushes gave, in ms, one entry a push.
struct Timings {
    std::vector<double> total;
    std::vector<double> toBoard;
    std::vector<double> toScene;
    std::vector<double> toDrawn;
    // The UI thread's longest gap while the push was on its way.
    std::vector<double> longestGap;
};

class Bench {
public:
    Bench() : m_driver(m_office.address()) {}

    void reachBoard() {
        if (!m_driver.startOnBoard({BoardRoad::signIn, HostWindowStart::windowed}, kScreen))
            fail("the board did not show after signing in");
        const auto counted = [this] {
            return m_driver.text(QStringLiteral("modeCount:BY ORDER")) == QString::number(kCurrentTickets)
                   && m_driver.text(QStringLiteral("modeCount:HISTORY")) == QString::number(kHistoryTickets);
        };
        if (!m_driver.waitUntil(counted, kGuardMs)
            || !m_driver.waitUntil([this] { return m_office.displaySubscribed(); }))
            fail("the board never counted its tickets, or its socket never subscribed");
        m_board = m_driver.find(QStringLiteral("boardArea"));
        QObject::connect(serviceLocator().get<OrderBloc>().get(), &StateHolderBase::stateChanged, [this] {
            // Nothing else changes the board while a push is on its way.
            if (m_trace && m_trace->boardNs == 0)
                m_trace->boardNs = monotonicNs();
        });
        QObject::connect(
            m_driver.view(), &QQuickWindow::frameSwapped, m_driver.view(), [this] { onFrame(); }, Qt::DirectConnection);
        turnToLastPage();
        settle(1000);
    }

    // One new order pushed; false when its card opened a page the display does not show.
    bool pushOne(Timings& timings) {
        const qint64 id = m_office.addOrders(1).constFirst();
        PushTrace trace;
        trace.cardName = QStringLiteral("card:order-%1").arg(id);
        m_trace = &trace;
        m_gaps.start();
        m_office.push({id}, trace.writtenNs);
        const bool shown = m_driver.waitUntil([&] { return trace.drawnNs != 0; }, 3000);
        const double longestGap = m_gaps.takeMs();
        m_gaps.stop();
        m_trace = nullptr;
        if (trace.writtenNs < 0)
            fail("no display was subscribed to the back office's socket");
        if (!shown) {
            // On a page of its own: a cook turns to it, and so does the benchmark.
            turnToLastPage();
            if (!m_driver.waitUntil([&] { return drawn(m_driver.find(trace.cardName, m_board)); }, kGuardMs))
                fail("a pushed order's card was never drawn, even on the last page");
            settle(kBetweenPushesMs);
            return false;
        }
        const qint64 written = trace.writtenNs;
        timings.total.push_back(double(trace.drawnNs - written) / 1e6);
        timings.toBoard.push_back(trace.boardNs ? double(trace.boardNs - written) / 1e6 : 0);
        timings.toScene.push_back(double(trace.inSceneNs - (trace.boardNs ? trace.boardNs : written)) / 1e6);
        timings.toDrawn.push_back(double(trace.drawnNs - trace.inSceneNs) / 1e6);
        timings.longestGap.push_back(longestGap);
        m_framesPerPush.push_back(trace.frames);
        settle(kBetweenPushesMs);
        return true;
    }

    // 1,000 new orders in one push, the display on the first page (which they leave as it is)
    // or on the last (which they fill with new cards): the UI thread's longest gap until the
    // board counts them and for a while after, and whether the board is still shown with its
    // cards.
    QJsonObject pushMany(bool onLastPage) {
        if (onLastPage)
            turnToLastPage();
        else if (m_driver.isVisible(QStringLiteral("pageFirst")))
            m_driver.click(QStringLiteral("pageFirst"));
        settle(kBetweenPushesMs);
        const int before = m_driver.text(QStringLiteral("modeCount:BY ORDER")).toInt();
        const QList<qint64> ids = m_office.addOrders(kBadInputTickets);
        std::atomic<qint64> written{0};
        m_gaps.start();
        m_office.push(ids, written);
        const QString expected = QString::number(before + kBadInputTickets);
        const bool counted = m_driver.waitUntil(
            [&] { return m_driver.text(QStringLiteral("modeCount:BY ORDER")) == expected; }, kGuardMs);
        const qint64 countedNs = monotonicNs();
        settle(kBadInputSettleMs);
        const double longestMs = m_gaps.takeMs();
        m_gaps.stop();
        turnToLastPage();
        const bool shown = counted && m_driver.isVisible(QStringLiteral("boardArea")) && m_driver.waitUntil([&] {
            return drawn(m_driver.find(QStringLiteral("card:order-%1").arg(ids.constLast()), m_board));
        });
        std::printf(
            "a push of %d orders on the %s page: counted %.0f ms after the write; longest UI-thread gap "
            "%.2f ms; board %s\n",
            kBadInputTickets, onLastPage ? "last" : "first", double(countedNs - written) / 1e6, longestMs,
            shown ? "shown" : "NOT SHOWN");
        return {{QStringLiteral("tickets"), kBadInputTickets},
                {QStringLiteral("counted_ms"), double(countedNs - written) / 1e6},
                {QStringLiteral("max_gap_ms"), longestMs},
                {QStringLiteral("board_shown"), shown}};
    }

    // The page row's " of N".
    [[nodiscard]] int pageCount() const { return m_driver.text(QStringLiteral("pagesText")).section(u' ', -1).toInt(); }
    [[nodiscard]] double framesPerPush() const {
        std::vector<int> frames = m_framesPerPush;
        std::ranges::sort(frames);
        return frames.empty() ? 0 : frames[frames.size() / 2];
    }

private:
    // On the UI thread, right after the swap: the scene is the one just drawn.
    void onFrame() {
        PushTrace* trace = m_trace;
        if (trace == nullptr || trace->drawnNs != 0)
            return;
        const qint64 now = monotonicNs();
        if (trace->writtenNs != 0)
            ++trace->frames;
        if (!trace->card) {
            trace->card = m_driver.find(trace->cardName, m_board ? m_board.data() : nullptr);
            if (!trace->card)
                return;
            trace->inSceneNs = now;
        }
        if (drawn(trace->card))
            trace->drawnNs = now;
    }

    void turnToLastPage() {
        if (m_driver.isVisible(QStringLiteral("pageLast")))
            m_driver.click(QStringLiteral("pageLast"));
    }

    void settle(int ms) {
        QElapsedTimer waited;
        waited.start();
        m_driver.waitUntil([&] { return waited.elapsed() >= ms; }, ms + 1000);
    }

    OfficeThread m_office;
    RootViewDriver m_driver;
    UiGaps m_gaps;
    QPointer<QQuickItem> m_board;
    PushTrace* m_trace = nullptr;
    std::vector<int> m_framesPerPush;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // As the display logs: its debug lines only when asked for.
    QLoggingCategory::setFilterRules(debugLogRules(qEnvironmentVariable(LogFile::kDebugSetting)));
    int pushes = 200;
    QString jsonFile;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--pushes") && i + 1 < args.size())
            pushes = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--json") && i + 1 < args.size())
            jsonFile = args[++i];
        else
            fail("usage: kds_push_to_card_bench [--pushes N] [--json FILE]");
    }

    Bench bench;
    bench.reachBoard();
    const int pagesBefore = bench.pageCount();
    std::printf("the board is shown; %d orders pushed one at a time\n", pushes);
    std::fflush(stdout);
    Timings timings;
    int ownPage = 0;
    while (int(timings.total.size()) < pushes) {
        if (!bench.pushOne(timings))
            ++ownPage;
    }
    const Spread total = spreadOf(timings.total);
    const Spread board = spreadOf(timings.toBoard);
    const Spread scene = spreadOf(timings.toScene);
    const Spread seen = spreadOf(timings.toDrawn);
    const Spread gaps = spreadOf(timings.longestGap);
    std::printf("%d pushes drawn on the page shown (%d more opened a page of their own; %d pages, then %d)\n", pushes,
                ownPage, pagesBefore, bench.pageCount());
    std::printf("%-58s %10s %10s %10s\n", "", "median ms", "p99 ms", "worst ms");
    const auto line = [](const char* what, const Spread& s) {
        std::printf("%-58s %10.2f %10.2f %10.2f\n", what, s.median, s.p99, s.worst);
    };
    line("written to the card drawn", total);
    line("  written to the board's new state", board);
    line("  the new state to the first frame holding the card", scene);
    line("  that frame to the first that draws it", seen);
    line("the UI thread's longest gap while a push was on its way", gaps);
    std::printf("frames swapped from the write to the card drawn: median %.0f\n", bench.framesPerPush());

    const QJsonObject manyOnFirst = bench.pushMany(false);
    const QJsonObject manyOnLast = bench.pushMany(true);

    if (!jsonFile.isEmpty()) {
        const QJsonObject figures{{QStringLiteral("current_tickets"), kCurrentTickets},
                                  {QStringLiteral("history_tickets"), kHistoryTickets},
                                  {QStringLiteral("pushes"), pushes},
                                  {QStringLiteral("own_page_pushes"), ownPage},
                                  {QStringLiteral("push"), total.json()},
                                  {QStringLiteral("to_board"), board.json()},
                                  {QStringLiteral("to_scene"), scene.json()},
                                  {QStringLiteral("to_drawn"), seen.json()},
                                  {QStringLiteral("ui_gap"), gaps.json()},
                                  {QStringLiteral("frames_per_push"), bench.framesPerPush()},
                                  {QStringLiteral("bad_input_first_page"), manyOnFirst},
                                  {QStringLiteral("bad_input_last_page"), manyOnLast}};
        QFile out(jsonFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(figures).toJson()) < 0)
            fail("cannot write the JSON file");
    }
    const bool shown =
        manyOnFirst[QStringLiteral("board_shown")].toBool() && manyOnLast[QStringLiteral("board_shown")].toBool();
    return shown ? 0 : 1;
}
