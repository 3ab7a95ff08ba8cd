// What the board screen costs the UI thread with forty cards on screen, drawn offscreen
// (the software renderer, 1920x1080) in the real DashboardPage.qml:
//
//   push   the frame after a push that changes one ticket: from the new board published to
//          the new frame drawn (the columns diffed, the one card's delegate updated, the
//          scene polished, synchronised and rendered)
//   tick   the board's one-second clock tick: every ticking card recomputes its clocks and
//          marks, then the frame is drawn
//   idle   the CPU the process takes over twenty seconds with the cards ticking on Qt's own
//          timers, as a share of one core
//
// A frame is taken with QQuickWindow::grabWindow, which polishes, synchronises and renders
// at once and copies the window out; "grab" is that of a window where nothing changed, so
// the copy's own cost can be told from the rest. The frames are timed once the cards have
// faded in. A grab costs more than the frame the window draws itself (the copy of the whole
// window, and a frame the update timer draws in between is drawn twice), so push and tick are
// also timed to that frame alone ("to the window's own frame"), the push and tick figures
// staying the grab's, comparable with earlier runs.
//
//     cmake --build build/default -j3 --target kds_dashboard_bench
//     TZ=UTC build/default/bench/kds_dashboard_bench [--json FILE]

#include "support/dashboard_stand.h"

#include "core/theme/app_theme_qml.h"
#include "core/theme/font_loader.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/widget_registration.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace kds;

const DateTime kBenchNow = DateTime::utc(2024, 5, 1, 12, 0, 0);
constexpr int kCards = 40;
constexpr int kRuns = 60;
// Longer than a card's fade-in when it first shows.
constexpr int kSettleMs = 1000;

// Forty open tickets of one or two lines, started a few minutes apart, so that every card
// has a running clock and the forty fit on one page of five columns.
QList<OrderEntity> benchTickets() {
    QList<OrderEntity> tickets;
    for (qint64 n = 1; n <= kCards; ++n) {
        OrderEntity ticket;
        ticket.edit().id = 900 + n;
        ticket.edit().dailyNumber = QString::number(n);
        ticket.edit().preparing = kBenchNow.addSecs(-60 * (kCards + 5 - n));
        for (qint64 line = 0; line < 1 + n % 4 / 3; ++line) {
            OrderItemEntity item;
            item.id = ticket->id.value() * 10 + line;
            item.quantity = 1;
            item.menuName = line == 0 ? QStringLiteral("Grilled barramundi") : QStringLiteral("Chips");
            item.status = OrderItemStatus::cook;
            item.cookingAt = ticket->preparing;
            item.preparing = ticket->preparing;
            ticket.edit().orderItems.append(item);
        }
        tickets.append(ticket);
    }
    return tickets;
}

int countCards(QQuickItem* item) {
    int cards = item->objectName().startsWith(QStringLiteral("card:")) ? 1 : 0;
    for (QQuickItem* child : item->childItems()) {
        cards += countCards(child);
    }
    return cards;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures timed(const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QString jsonFile;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--json") && i + 1 < args.size()) {
            jsonFile = args[++i];
        } else {
            std::fprintf(stderr, "usage: kds_dashboard_bench [--json FILE]\n");
            return 2;
        }
    }
    if (const auto fonts = FontLoader::loadFonts(QStringLiteral(KDS_STAGED_ASSETS_DIR)); !fonts) {
        std::fprintf(stderr, "fonts: %s\n", qPrintable(fonts.error().message));
        return 1;
    }

    const TicketCardSettings settings{.showServiceName = true, .tab = SelectedCategoryType::currentOrders};
    stand::DashboardStand stand(kBenchNow, settings);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.resize(1920, 1080);
    registerThemeTypes();
    AppThemeQml::forEngine(view.engine())->followWindow(&view);
    installWidgets(view.engine(), QStringLiteral(KDS_STAGED_ASSETS_DIR));
    view.setInitialProperties({{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(stand.controller.get())}});
    view.setSource(QUrl(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml")));
    if (view.rootObject() == nullptr) {
        std::fprintf(stderr, "DashboardPage.qml did not load\n");
        return 1;
    }
    view.show();

    QList<OrderEntity> tickets = benchTickets();
    stand.showBoard(tickets);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        (void)view.grabWindow();
    }
    // A card fades in over its first 350 ms on the board, and every frame of the fade draws
    // the whole card again: the board shown once, not a push or a tick. The frames are timed
    // after it, on the board as it stands for the rest of a shift.
    QEventLoop settle;
    QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
    settle.exec();
    (void)view.grabWindow();
    const int shown = countCards(view.rootObject());
    std::printf("cards on screen: %d\n", shown);

    const Figures grab = timed([&] { (void)view.grabWindow(); });

    // A push: one line of the middle ticket moves between cooking and ready.
    bool flip = false;
    const Figures push = timed([&] {
        OrderItemEntity& line = tickets[kCards / 2].edit().orderItems.first();
        line.status = flip ? OrderItemStatus::cook : OrderItemStatus::ready;
        flip = !flip;
        stand.showBoard(tickets);
        QCoreApplication::processEvents();
        (void)view.grabWindow();
    });

    // The tick, as the ticker runs it: the clock a second on, then the frame.
    const Figures tick = timed([&] {
        stand.clock->set(stand.clock->now().addSecs(1));
        stand.tick();
        QCoreApplication::processEvents();
        (void)view.grabWindow();
    });
    const Figures tickAlone = timed([&] {
        stand.clock->set(stand.clock->now().addSecs(1));
        stand.tick();
    });

    // The same two frames as the window draws them itself on its update request: polished,
    // synchronised and rendered into its backing store, without the grab's copy of the window.
    int framesDrawn = 0;
    QObject::connect(&view, &QQuickWindow::afterRendering, [&] { ++framesDrawn; });
    const auto drawFrame = [&] {
        QCoreApplication::sendPostedEvents();
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&view, &update);
    };
    const Figures pushDrawn = timed([&] {
        OrderItemEntity& line = tickets[kCards / 2].edit().orderItems.first();
        line.status = flip ? OrderItemStatus::cook : OrderItemStatus::ready;
        flip = !flip;
        stand.showBoard(tickets);
        drawFrame();
    });
    const Figures tickDrawn = timed([&] {
        stand.clock->set(stand.clock->now().addSecs(1));
        stand.tick();
        drawFrame();
    });
    if (framesDrawn < 2 * kRuns) {
        std::fprintf(stderr, "the window drew %d frames for %d updates\n", framesDrawn, 2 * kRuns);
        return 1;
    }

    std::printf("%-34s %10s %10s\n", "", "median ms", "worst ms");
    std::printf("%-34s %10.2f %10.2f\n", "grab of an unchanged window", grab.median, grab.worst);
    std::printf("%-34s %10.2f %10.2f\n", "push of one ticket, to the frame", push.median, push.worst);
    std::printf("%-34s %10.2f %10.2f\n", "tick, to the frame", tick.median, tick.worst);
    std::printf("%-34s %10.2f %10.2f\n", "tick, the cards' work alone", tickAlone.median, tickAlone.worst);
    std::printf("%-34s %10.2f %10.2f\n", "push, to the window's own frame", pushDrawn.median, pushDrawn.worst);
    std::printf("%-34s %10.2f %10.2f\n", "tick, to the window's own frame", tickDrawn.median, tickDrawn.worst);

    // Idle: the cards tick on Qt's timers and the window draws what changes.
    stand.clock->run();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(20'000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double idleSeconds = double(wall.elapsed()) / 1000;
    const double idlePercent = 100.0 * cpu / idleSeconds;
    std::printf("idle over %.1f s: %.2f %% of one core\n", idleSeconds, idlePercent);

    if (!jsonFile.isEmpty()) {
        const auto figures = [](const Figures& f) {
            return QJsonObject{{QStringLiteral("median_ms"), f.median}, {QStringLiteral("worst_ms"), f.worst}};
        };
        const QJsonObject all{{QStringLiteral("cards"), shown},
                              {QStringLiteral("runs"), kRuns},
                              {QStringLiteral("grab"), figures(grab)},
                              {QStringLiteral("push"), figures(push)},
                              {QStringLiteral("tick"), figures(tick)},
                              {QStringLiteral("tick_alone"), figures(tickAlone)},
                              {QStringLiteral("push_drawn"), figures(pushDrawn)},
                              {QStringLiteral("tick_drawn"), figures(tickDrawn)},
                              {QStringLiteral("idle_seconds"), idleSeconds},
                              {QStringLiteral("idle_cpu_percent"), idlePercent}};
        QFile out(jsonFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(all).toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(jsonFile));
            return 1;
        }
    }
    return 0;
}
