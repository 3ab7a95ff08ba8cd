// The board on the kiosk's own roads: restored at start-up on a window the host opened full
// screen, as a kitchen PC starts every morning. The app menu on that window, which names the
// window's state, and the session expiring under the ticket note: the board's page and the note
// stay until the expired-session dialog's "Ok"; the board itself shows its loading state, as a
// session that ends puts it there, so no cards are drawn behind the dialogs.

#include "screenshot_scene.h"

#include "root_view_driver.h"

#include "features/orders/presentation/bloc/order_bloc.h"
#include "injections/service_locator.h"

#include "fault_script.h"
#include "ticket_store.h"

#include <memory>
#include <optional>

namespace {

using kds::BoardRoad;
using kds::HostWindowStart;
using kds::RootViewDriver;
using kds::screenshots::SceneContext;

constexpr kds::BoardStart kKioskStart{BoardRoad::restoredSession, HostWindowStart::fullscreen};

// The driver lives until the picture is taken; the board is shown in the scene's window.
RootViewDriver* startOnRestoredBoard(SceneContext& scene) {
    auto driver = std::make_shared<RootViewDriver>();
    scene.keep(driver);
    return driver->startOnBoardIn(scene.view(), kKioskStart) ? driver.get() : nullptr;
}

// The header of an open ticket at a table that shows on the board's page.
std::optional<QString> headerOfATableTicket(RootViewDriver& driver) {
    using kds::backoffice::TicketStore;
    std::optional<QString> shown;
    driver.waitUntil([&] {
        TicketStore& store = driver.backOffice().tickets();
        for (const qint64 id : store.shelf(TicketStore::Shelf::current)) {
            const kds::backoffice::StoredTicket* ticket = store.ticket(id);
            const QString header = QStringLiteral("cardHeader:order-%1").arg(id);
            if (ticket->tableId && !ticket->bistroGroupId && !ticket->isVoid && driver.isVisible(header)) {
                shown = header;
                return true;
            }
        }
        return false;
    });
    return shown;
}

QCoro::Task<void> appMenu(SceneContext& scene) {
    if (RootViewDriver* driver = startOnRestoredBoard(scene);
        driver != nullptr && driver->click(QStringLiteral("appMenuButton"))) {
        driver->waitForVisible(QStringLiteral("appMenuEntry:fullscreen"));
    }
    co_return;
}

QCoro::Task<void> sessionExpiredUnderTheNote(SceneContext& scene) {
    RootViewDriver* driver = startOnRestoredBoard(scene);
    const std::optional<QString> header = driver != nullptr ? headerOfATableTicket(*driver) : std::nullopt;
    // A double tap on the header: the ticket's own actions.
    if (!header || !driver->doubleClick(*header) || !driver->waitForVisible(QStringLiteral("actionButton:ADD TEXT"))
        || !driver->click(QStringLiteral("actionButton:ADD TEXT"))
        || !driver->waitForVisible(QStringLiteral("addTextContent"))) {
        co_return;
    }
    // The refresh token stops working; the board's next refetch finds out.
    using kds::backoffice::FaultScript;
    driver->backOffice().script("POST", QStringLiteral("auth/refresh"),
                                FaultScript::answer(401, R"({"status":"ERROR","message":"Invalid refresh token"})"));
    for (const char* path : {"ticket/by-order", "ticket/hold", "ticket/history"}) {
        driver->backOffice().script("GET", QString::fromLatin1(path), FaultScript::answer(401));
    }
    driver->hideKeyboard();
    kds::serviceLocator().get<kds::OrderBloc>()->add(kds::OrderInitialFetchEvent::periodicRefetch());
    driver->waitUntil([driver] { return driver->dialogTitle() == QStringLiteral("Your session has expired"); });
}

}  // namespace

KDS_SCREENSHOT_SCENE("restored-app-menu", "the app menu on a board restored at start-up, the host's window full screen",
                     appMenu);
KDS_SCREENSHOT_SCENE("restored-session-expired",
                     "a restored board whose session expired under the ticket note: the "
                     "board's page and the note stay until Ok, the board itself back to "
                     "loading as the session ended (its ring behind the dialogs)",
                     sessionExpiredUnderTheNote);
