// What the display costs as a whole program: kds-launch with the real application,
// offscreen, against the local back office (kds-backoffice) on loopback.
//
//   launch   from starting kds-launch on a new device to the first frame in which the
//            login form is drawn (the launcher reports the frame against the monotonic
//            clock this program started it on); several runs, the first one cold
//   memory   the launcher signs in as the demo user (--sign-in-from) to a back office of
//            300 current and 2,000 history tickets; once the first card is drawn and the
//            board has settled, the process's peak resident memory (VmHWM); the same on
//            the back office's sample board for comparison
//   idle     that signed-in display's CPU time over the next seconds, as a share of one core
//
// With --json, the figures go to FILE and a screenshot of the large board beside it.
//
//     cmake --build build/default --target kds_display_bench
//     TZ=UTC build/default/bench/kds_display_bench [--launch-runs N] [--json FILE]

#include "support/staged_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

namespace {

using namespace kds::test;

constexpr int kCurrentTickets = 300;
constexpr int kHistoryTickets = 2000;
// Time for the three fetches to land and the board to draw after its first card.
constexpr int kSettleMs = 5000;
constexpr int kIdleMs = 10000;
// A run that takes longer has hung: a guard, not a figure.
constexpr int kGuardMs = 60000;

const QString kLauncher = QStringLiteral(KDS_LAUNCH_PATH);

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "kds_display_bench: %s\n", qPrintable(why));
    std::exit(1);
}

StagedBackOffice backOffice(const QString& under, const QString& name, const QStringList& extra) {
    auto run = startStagedBackOffice(QStringLiteral(KDS_BACKOFFICE_PATH), QStringLiteral(KDS_STAGED_DATA_DIR), under,
                                     name, extra);
    if (!run)
        fail(run.error());
    return std::move(*run);
}

// A field of /proc/PID/status in kB.
double statusKb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble();
    }
    return -1;
}

// User and system CPU time of a process, in seconds.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command, which is in brackets and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

struct BoardFigures {
    double peakMb = 0;
    double rssMb = 0;
    double anonMb = 0;
    double fileMb = 0;
    double idleCpu = 0;

    [[nodiscard]] QJsonObject json() const {
        return {{QStringLiteral("peak_rss_mb"), peakMb},
                {QStringLiteral("rss_mb"), rssMb},
                {QStringLiteral("rss_anon_mb"), anonMb},
                {QStringLiteral("rss_file_mb"), fileMb},
                {QStringLiteral("idle_cpu_percent"), idleCpu}};
    }
};

// The launcher signs in by itself; once the first card is drawn and the board has settled,
// its idle CPU over a while, then its memory. A screenshot of the board when asked.
BoardFigures measureBoard(const StagedBackOffice& backOffice, const QString& device, const QString& screenshot) {
    QProcess display;
    const QString watch = QStringLiteral("card:*") + (screenshot.isEmpty() ? QString() : u'=' + screenshot);
    startStagedLauncher(display, kLauncher, backOffice.project, device,
                        {QStringLiteral("--sign-in-from"), backOffice.account, QStringLiteral("--watch"), watch,
                         QStringLiteral("--exit-after-ms"), QString::number(kGuardMs + kSettleMs + kIdleMs)});
    if (!waitForShown(display, "card:*", kGuardMs))
        fail(QStringLiteral("the board's cards were never drawn"));
    QThread::msleep(kSettleMs);
    const qint64 pid = display.processId();
    const double cpuBefore = cpuSeconds(pid);
    QElapsedTimer idle;
    idle.start();
    QThread::msleep(kIdleMs);
    BoardFigures figures;
    figures.idleCpu = 100.0 * (cpuSeconds(pid) - cpuBefore) / (double(idle.elapsed()) / 1000);
    figures.peakMb = statusKb(pid, "VmHWM:") / 1024;
    figures.rssMb = statusKb(pid, "VmRSS:") / 1024;
    figures.anonMb = statusKb(pid, "RssAnon:") / 1024;
    figures.fileMb = statusKb(pid, "RssFile:") / 1024;
    stopProcess(display);
    if (figures.peakMb < 0)
        fail(QStringLiteral("the display ended before its memory was read"));
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int launchRuns = 5;
    QString jsonFile;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--launch-runs") && i + 1 < args.size())
            launchRuns = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--json") && i + 1 < args.size())
            jsonFile = args[++i];
        else
            fail(QStringLiteral("usage: kds_display_bench [--launch-runs N] [--json FILE]"));
    }

    // Under the build folder, so that the module can be linked rather than copied.
    QTemporaryDir work(QStringLiteral(KDS_BENCH_WORK_DIR "/display-XXXXXX"));
    if (!work.isValid())
        fail(QStringLiteral("no work folder"));

    // Launch to the login page's first frame, on the sample back office.
    StagedBackOffice samples = backOffice(work.path(), QStringLiteral("samples"), {});
    std::vector<double> launchMs;
    for (int run = 0; run < launchRuns; ++run) {
        QProcess launcher;
        const QString device = work.filePath(QStringLiteral("launch-%1").arg(run));
        const qint64 startedNs = monotonicNs();
        startStagedLauncher(
            launcher, kLauncher, samples.project, device,
            {QStringLiteral("--watch"), QStringLiteral("loginForm"), QStringLiteral("--quit-when-watched"),
             QStringLiteral("--exit-after-ms"), QString::number(kGuardMs)});
        const auto shownNs = waitForShown(launcher, "loginForm", kGuardMs);
        stopProcess(launcher);
        if (!shownNs)
            fail(QStringLiteral("the login form was never drawn"));
        launchMs.push_back(double(*shownNs - startedNs) / 1e6);
    }
    const double firstLaunch = launchMs.front();
    std::vector<double> sorted = launchMs;
    std::ranges::sort(sorted);

    // Memory and idle CPU signed in: the sample board for comparison, then the large one.
    const BoardFigures small = measureBoard(samples, work.filePath(QStringLiteral("samples-device")), {});
    stopProcess(*samples.process);
    StagedBackOffice large =
        backOffice(work.path(), QStringLiteral("large"),
                   {QStringLiteral("--board"), QStringLiteral("%1,%2").arg(kCurrentTickets).arg(kHistoryTickets)});
    const BoardFigures board =
        measureBoard(large, work.filePath(QStringLiteral("large-device")),
                     jsonFile.isEmpty() ? QString() : QFileInfo(jsonFile).dir().filePath(QStringLiteral("board.png")));
    stopProcess(*large.process);

    std::printf("launch to the login page's first frame, %d runs: first %.0f ms, median %.0f ms, worst %.0f ms\n",
                launchRuns, firstLaunch, sorted[sorted.size() / 2], sorted.back());
    for (const auto& [name, figures] :
         {std::pair{"the sample board", small}, std::pair{"300 current, 2,000 history", board}}) {
        std::printf(
            "signed in, %s: peak memory %.1f MB; resident now %.1f MB (anonymous %.1f, files %.1f); idle %.2f %% "
            "of one core over %.0f s\n",
            name, figures.peakMb, figures.rssMb, figures.anonMb, figures.fileMb, figures.idleCpu,
            double(kIdleMs) / 1000);
    }

    if (!jsonFile.isEmpty()) {
        QJsonObject figures{{QStringLiteral("launch_runs"), launchRuns},
                            {QStringLiteral("launch_first_ms"), firstLaunch},
                            {QStringLiteral("launch_median_ms"), sorted[sorted.size() / 2]},
                            {QStringLiteral("launch_worst_ms"), sorted.back()},
                            {QStringLiteral("current_tickets"), kCurrentTickets},
                            {QStringLiteral("history_tickets"), kHistoryTickets},
                            {QStringLiteral("board"), board.json()},
                            {QStringLiteral("sample_board"), small.json()},
                            {QStringLiteral("idle_seconds"), double(kIdleMs) / 1000}};
        QFile out(jsonFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(figures).toJson()) < 0)
            fail(QStringLiteral("cannot write %1").arg(jsonFile));
    }
    return 0;
}
