// A morning start: the display as a program (kds-launch on the staged build, offscreen with
// the software renderer, as scripts/run starts it) on a device that signed in the evening
// before, so that its session is remembered and its board saved, started again:
//
//   answering  the back office (kds-backoffice, 300 current and 2,000 history tickets) up:
//              from just before kds-launch is started to the first frame swapped in which a
//              card is drawn (kds-launch --watch card:*, against the same monotonic clock);
//              the restored session fetches the board
//   down       the same with the back office stopped: the board saved with the session shown
//   bad input  a saved board of 300 current and 10,000 history tickets, the back office up and
//              then down: the time to the first card, and the UI thread's longest gap from the
//              first frame of the board's page to three seconds after its first card
//              (kds-launch --report-ui-gaps)
//
// Each start is run several times on the same device; the median and the worst are reported,
// the first apart (the files it reads were written just before, but the program's own pages
// may be cold).
//
//     cmake --build --preset default --target kds_morning_start_bench
//     TZ=UTC build/default/bench/kds_morning_start_bench [--runs N] [--json FILE]

#include "support/staged_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace kds::test;

constexpr int kCurrentTickets = 300;
constexpr int kHistoryTickets = 2000;
constexpr int kBadInputHistoryTickets = 10000;
// The display saves its session with the board ten seconds after the board has loaded.
constexpr int kSaveWaitMs = 13000;
// After the first card, how long the UI thread's gaps are still watched.
constexpr int kWatchAfterCardMs = 3000;
// Shorter gaps are not reported by the display.
constexpr int kGapThresholdMs = 4;
// A run that takes longer has hung: a guard, not a figure.
constexpr int kGuardMs = 60000;

const QString kLauncher = QStringLiteral(KDS_LAUNCH_PATH);

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "kds_morning_start_bench: %s\n", qPrintable(why));
    std::exit(1);
}

StagedBackOffice backOffice(const QString& under, const QString& name, int history) {
    auto run =
        startStagedBackOffice(QStringLiteral(KDS_BACKOFFICE_PATH), QStringLiteral(KDS_STAGED_DATA_DIR), under, name,
                              {QStringLiteral("--board"), QStringLiteral("%1,%2").arg(kCurrentTickets).arg(history)});
    if (!run)
        fail(run.error());
    return std::move(*run);
}

// The evening before: signed in on this device, the board loaded and saved with the session.
void signInAndSave(const StagedBackOffice& office, const QString& device) {
    QProcess display;
    startStagedLauncher(
        display, kLauncher, office.project, device,
        {QStringLiteral("--sign-in-from"), office.account, QStringLiteral("--watch"), QStringLiteral("card:*"),
         QStringLiteral("--exit-after-ms"), QString::number(kGuardMs + kSaveWaitMs)});
    if (!waitForShown(display, "card:*", kGuardMs))
        fail(QStringLiteral("the board's cards were never drawn after signing in"));
    QThread::msleep(kSaveWaitMs);
    stopProcess(display);
}

struct Start {
    double toCardMs = 0;
    double longestGapMs = 0;
};

// One start on the device: the time to the first card drawn, and the UI thread's longest gap
// from the first frame of the board's page to a while after that card.
Start startOnce(const QString& project, const QString& device) {
    QProcess display;
    const qint64 startedNs = monotonicNs();
    startStagedLauncher(display, kLauncher, project, device,
                        {QStringLiteral("--watch"), QStringLiteral("dashboardPage"), QStringLiteral("--watch"),
                         QStringLiteral("card:*"), QStringLiteral("--report-ui-gaps"), QString::number(kGapThresholdMs),
                         QStringLiteral("--exit-after-ms"), QString::number(kGuardMs)});
    std::optional<qint64> pageNs;
    std::optional<qint64> cardNs;
    // Each gap: when it ended and how long it was.
    std::vector<std::pair<qint64, qint64>> gaps;
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < kGuardMs) {
        // Once the card is drawn, lines are read until the watch ends.
        const int waitMs = cardNs ? int((*cardNs - monotonicNs()) / 1'000'000) + kWatchAfterCardMs : kGuardMs;
        if (waitMs <= 0)
            break;
        const auto line = readProcessLine(display, waitMs);
        if (!line)
            break;
        const QList<QByteArray> words = line->split(' ');
        if (words.size() == 3 && words[0] == "shown" && words[1] == "dashboardPage")
            pageNs = words[2].toLongLong();
        else if (words.size() == 3 && words[0] == "shown" && words[1] == "card:*")
            cardNs = words[2].toLongLong();
        else if (words.size() == 3 && words[0] == "ui-gap")
            gaps.emplace_back(words[1].toLongLong(), words[2].toLongLong());
    }
    // The gaps the last lines may still hold.
    while (display.canReadLine()) {
        const QList<QByteArray> words = display.readLine().trimmed().split(' ');
        if (words.size() == 3 && words[0] == "ui-gap")
            gaps.emplace_back(words[1].toLongLong(), words[2].toLongLong());
    }
    stopProcess(display);
    if (!cardNs || !pageNs)
        fail(QStringLiteral("the board's cards were never drawn at the morning start"));
    Start start;
    start.toCardMs = double(*cardNs - startedNs) / 1e6;
    const qint64 until = *cardNs + qint64(kWatchAfterCardMs) * 1'000'000;
    for (const auto& [endNs, lengthNs] : gaps) {
        // A gap that ended after the page's first frame, within the window.
        if (endNs > *pageNs && endNs - lengthNs < until)
            start.longestGapMs = std::max(start.longestGapMs,
                                          double(std::min(endNs, until) - std::max(endNs - lengthNs, *pageNs)) / 1e6);
    }
    return start;
}

struct Figures {
    double firstMs = 0;
    double medianMs = 0;
    double worstMs = 0;
    double longestGapMs = 0;

    [[nodiscard]] QJsonObject json() const {
        return {{QStringLiteral("first_ms"), firstMs},
                {QStringLiteral("median_ms"), medianMs},
                {QStringLiteral("worst_ms"), worstMs},
                {QStringLiteral("max_gap_ms"), longestGapMs}};
    }
};

Figures starts(const QString& project, const QString& device, int runs) {
    std::vector<double> ms;
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        const Start start = startOnce(project, device);
        ms.push_back(start.toCardMs);
        figures.longestGapMs = std::max(figures.longestGapMs, start.longestGapMs);
    }
    figures.firstMs = ms.front();
    std::ranges::sort(ms);
    figures.medianMs = ms[ms.size() / 2];
    figures.worstMs = ms.back();
    return figures;
}

void print(const QString& what, const Figures& f, int runs) {
    std::printf("%-58s first %6.0f ms, median %6.0f ms, worst %6.0f ms (%d runs); longest UI-thread gap %.1f ms\n",
                qPrintable(what), f.firstMs, f.medianMs, f.worstMs, runs, f.longestGapMs);
}

// A device signed in the evening before to a back office of this many history tickets, then
// started in the morning with the back office answering, and then with it down.
std::pair<Figures, Figures> morning(const QString& under, const QString& name, int history, int runs) {
    const QString device = QDir(under).filePath(name + QStringLiteral("-device"));
    StagedBackOffice office = backOffice(under, name, history);
    signInAndSave(office, device);
    const QString board = QStringLiteral("%1 current and %L2 history").arg(kCurrentTickets).arg(history);
    const Figures answering = starts(office.project, device, runs);
    print(board + QStringLiteral(", back office answering:"), answering, runs);
    stopProcess(*office.process);
    const Figures down = starts(office.project, device, runs);
    print(board + QStringLiteral(", back office down (the saved board):"), down, runs);
    return {answering, down};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    QString jsonFile;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--json") && i + 1 < args.size())
            jsonFile = args[++i];
        else
            fail(QStringLiteral("usage: kds_morning_start_bench [--runs N] [--json FILE]"));
    }

    // Under the build folder, so that the module can be linked rather than copied.
    QTemporaryDir work(QStringLiteral(KDS_BENCH_WORK_DIR "/morning-XXXXXX"));
    if (!work.isValid())
        fail(QStringLiteral("no work folder"));

    const auto [answering, down] = morning(work.path(), QStringLiteral("evening"), kHistoryTickets, runs);
    const auto [largeAnswering, largeDown] =
        morning(work.path(), QStringLiteral("large"), kBadInputHistoryTickets, runs);

    if (!jsonFile.isEmpty()) {
        const QJsonObject figures{{QStringLiteral("runs"), runs},
                                  {QStringLiteral("current_tickets"), kCurrentTickets},
                                  {QStringLiteral("history_tickets"), kHistoryTickets},
                                  {QStringLiteral("bad_input_history_tickets"), kBadInputHistoryTickets},
                                  {QStringLiteral("answering"), answering.json()},
                                  {QStringLiteral("down"), down.json()},
                                  {QStringLiteral("large_answering"), largeAnswering.json()},
                                  {QStringLiteral("large_down"), largeDown.json()}};
        QFile out(jsonFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(figures).toJson()) < 0)
            fail(QStringLiteral("cannot write %1").arg(jsonFile));
    }
    return 0;
}
