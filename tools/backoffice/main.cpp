// kds-backoffice: the local back office for the demo and for trying the display by hand.

#include "back_office.h"
#include "signin_routes.h"
#include "ticket_routes.h"
#include "ticket_samples.h"
#include "ticket_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <utility>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kds-backoffice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The kitchen display's local back office."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringList{QStringLiteral("port")},
                                        QStringLiteral("Port to listen on (0 picks a free one)."), QStringLiteral("N"),
                                        QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption newTicketOption(
        QStringList{QStringLiteral("new-ticket-every-ms")},
        QStringLiteral("Let a new order arrive every N ms and push it to the displays (0: none)."), QStringLiteral("N"),
        QStringLiteral("0"));
    parser.addOption(newTicketOption);
    const QCommandLineOption boardOption(
        QStringList{QStringLiteral("board")},
        QStringLiteral("Start with CURRENT open tickets and HISTORY settled ones instead of the samples."),
        QStringLiteral("CURRENT,HISTORY"));
    parser.addOption(boardOption);
    const QCommandLineOption accountOption(
        QStringList{QStringLiteral("demo-account-file")},
        QStringLiteral("Write the first demo user's name and password to FILE (two lines, readable by the owner "
                       "only), for a launcher that signs in by itself."),
        QStringLiteral("FILE"));
    parser.addOption(accountOption);
    const QCommandLineOption stateOption(
        QStringList{QStringLiteral("state-file")},
        QStringLiteral("Keep the sign-ins and the tickets in FILE (readable by the owner only) and start from it when "
                       "it exists, so that a display signed in before stays signed in across restarts."),
        QStringLiteral("FILE"));
    parser.addOption(stateOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "kds-backoffice: --port needs a number from 0 to 65535\n");
        return 2;
    }
    bool everyOk = false;
    const int newTicketEveryMs = parser.value(newTicketOption).toInt(&everyOk);
    if (!everyOk || newTicketEveryMs < 0) {
        std::fprintf(stderr, "kds-backoffice: --new-ticket-every-ms needs a number of 0 or more\n");
        return 2;
    }

    std::optional<std::pair<int, int>> board;
    if (parser.isSet(boardOption)) {
        static const QRegularExpression form(QStringLiteral("^([0-9]{1,5}),([0-9]{1,5})$"));
        const QRegularExpressionMatch match = form.match(parser.value(boardOption));
        if (!match.hasMatch()) {
            std::fprintf(stderr, "kds-backoffice: --board needs two counts, CURRENT,HISTORY\n");
            return 2;
        }
        board = std::pair{match.captured(1).toInt(), match.captured(2).toInt()};
    }

    if (parser.isSet(accountOption)) {
        const kds::backoffice::SignInAccount account = kds::backoffice::demoSignInFixture().accounts.first();
        QFile file(parser.value(accountOption));
        // Owner-only from its creation: the password never sits in a file others can read.
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::NewOnly,
                                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                             && file.write((account.username + u'\n' + account.password + u'\n').toUtf8()) > 0;
        if (!written) {
            std::fprintf(stderr, "kds-backoffice: cannot write the demo account to %s (it must not exist yet)\n",
                         qPrintable(parser.value(accountOption)));
            return 1;
        }
    }

    kds::backoffice::BackOffice backOffice(kds::backoffice::demoConfig());
    const QString stateFile = parser.value(stateOption);
    if (!stateFile.isEmpty() && QFile::exists(stateFile)) {
        QFile saved(stateFile);
        if (!saved.open(QIODevice::ReadOnly) || !backOffice.restoreState(saved.readAll())) {
            // Left as it is: a file that cannot be read is not overwritten with a fresh office.
            std::fprintf(stderr, "kds-backoffice: %s is not a state this program saved; delete it to start afresh\n",
                         qPrintable(stateFile));
            return 1;
        }
    }
    if (board) {
        backOffice.tickets().clear();
        kds::backoffice::addBusyBoard(backOffice.tickets(), board->first, board->second);
    }
    if (!backOffice.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "kds-backoffice: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // First line the REST address, second line the socket address.
    std::printf("%s\n%s\n", qPrintable(backOffice.baseUrl().toString()), qPrintable(backOffice.socketUrl().toString()));
    std::fflush(stdout);

    // Written whole after every change: a request that is not a read, a new order.
    const auto saveState = [&backOffice, stateFile] {
        if (stateFile.isEmpty()) {
            return;
        }
        QSaveFile file(stateFile);
        const bool saved = file.open(QIODevice::WriteOnly)
                           && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                           && file.write(backOffice.stateJson()) >= 0 && file.commit();
        if (!saved) {
            std::fprintf(stderr, "kds-backoffice: cannot write %s: %s\n", qPrintable(stateFile),
                         qPrintable(file.errorString()));
        }
    };
    saveState();
    QObject::connect(&backOffice, &kds::backoffice::BackOffice::requestReceived, &backOffice, [&backOffice, saveState] {
        if (backOffice.requests().last().method != "GET") {
            saveState();
        }
    });

    QTimer arrivals;
    int serial = 0;
    if (newTicketEveryMs > 0) {
        QObject::connect(&arrivals, &QTimer::timeout, &backOffice, [&backOffice, &serial, saveState] {
            if (const auto id = kds::backoffice::addArrivingTicket(backOffice.tickets(), serial++)) {
                backOffice.ticketFeed().publish({*id});
                saveState();
            }
        });
        arrivals.start(newTicketEveryMs);
    }
    return QCoreApplication::exec();
}
