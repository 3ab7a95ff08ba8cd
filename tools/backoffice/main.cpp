// kds-backoffice: the local back office for the demo and for trying the display by hand.

#include "back_office.h"
#include "ticket_routes.h"
#include "ticket_samples.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kds-backoffice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The kitchen display's local back office."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringList{QStringLiteral("port")},
                                        QStringLiteral("Port to listen on (0 picks a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption newTicketOption(
        QStringList{QStringLiteral("new-ticket-every-ms")},
        QStringLiteral("Let a new order arrive every N ms and push it to the displays (0: none)."), QStringLiteral("N"),
        QStringLiteral("0"));
    parser.addOption(newTicketOption);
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

    kds::backoffice::BackOffice backOffice(kds::backoffice::demoConfig());
    if (!backOffice.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "kds-backoffice: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // First line the REST address, second line the socket address.
    std::printf("%s\n%s\n", qPrintable(backOffice.baseUrl().toString()), qPrintable(backOffice.socketUrl().toString()));
    std::fflush(stdout);

    QTimer arrivals;
    int serial = 0;
    if (newTicketEveryMs > 0) {
        QObject::connect(&arrivals, &QTimer::timeout, &backOffice, [&backOffice, &serial] {
            if (const auto id = kds::backoffice::addArrivingTicket(backOffice.tickets(), serial++)) {
                backOffice.ticketFeed().publish({*id});
            }
        });
        arrivals.start(newTicketEveryMs);
    }
    return QCoreApplication::exec();
}
