#include "root_view_driver.h"

#include "app_startup.h"
#include "core/constants/app_environment.h"
#include "core/services/api_service.h"
#include "core/services/device_id_service.h"
#include "core/services/engine_services.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/navigation_service.h"
#include "core/services/persisted_state_storage.h"
#include "core/services/shared_preferences_service.h"
#include "core/services/socket_service.h"
#include "core/time/scheduler.h"
#include "core/theme/app_theme_qml.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/modal_utils.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/snack_bar_service.h"
#include "core/widgets/widget_registration.h"
#include "core/state/detached.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/widgets/ticket_card_presenter.h"
#include "injections/injection_container.h"
#include "features/orders/data/datasources/order_remote_data_source_impl.h"
#include "features/orders/presentation/widgets/board_modal_contents.h"
#include "injections/service_locator.h"
#include "my_app.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include "scene_watch.h"
#include "signin_routes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QTimer>

#include <optional>
#include <type_traits>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcDriver, "kds.rootview.driver")

const QString stagedAssets = QStringLiteral(KDS_STAGED_ASSETS_DIR);

bool failed(const QString& what) {
    qCWarning(lcDriver).noquote() << what;
    return false;
}

// Runs a task to its end on a loop of its own; none when it failed (a task without a result
// gives true).
template <class T>
auto finish(QCoro::Task<T> task) {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    try {
        if constexpr (std::is_void_v<T>) {
            QCoro::waitFor(std::move(task));
            return std::optional<Value>(true);
        } else {
            return std::optional<Value>(QCoro::waitFor(std::move(task)));
        }
    } catch (const std::exception& error) {
        qCWarning(lcDriver) << "A task failed:" << error.what();
        return std::optional<Value>();
    }
}

bool shownInScene(const QQuickItem* item) {
    for (const QQuickItem* each = item; each != nullptr; each = each->parentItem()) {
        if (!each->isVisible() || each->opacity() <= 0) {
            return false;
        }
    }
    return item != nullptr && item->window() != nullptr;
}

RootViewDriver::Account accountAt(int index) {
    const backoffice::SignInFixture fixture = backoffice::demoSignInFixture();
    const backoffice::SignInAccount& account = fixture.accounts.at(index);
    return {account.username, account.password};
}

}  // namespace

std::string BoardStart::name() const {
    return std::string(road == BoardRoad::signIn ? "signIn" : "restoredSession")
           + (window == HostWindowStart::windowed ? "_windowed" : "_fullscreen");
}

QList<BoardStart> everyBoardStart() {
    QList<BoardStart> starts;
    for (const HostWindowStart window : {HostWindowStart::windowed, HostWindowStart::fullscreen}) {
        for (const BoardRoad road : {BoardRoad::signIn, BoardRoad::restoredSession}) {
            starts.append({road, window});
        }
    }
    return starts;
}

void HostWindow::applyFullscreen(bool wanted) {
    if (wanted != m_fullscreen) {
        m_fullscreen = wanted;
        ++m_changes;
    }
}

void HostWindow::open(HostWindowStart how) {
    m_fullscreen = how == HostWindowStart::fullscreen;
    m_changes = 0;
}

QQuickItem* findItemIn(QQuickItem* scope, const QString& objectName) {
    for (QQuickItem* child : scope->childItems()) {
        if (child->objectName() == objectName) {
            return child;
        }
        if (QQuickItem* found = findItemIn(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

RootViewDriver::Account RootViewDriver::oneBranchUser() {
    return accountAt(0);
}

RootViewDriver::Account RootViewDriver::twoBranchUser() {
    return accountAt(1);
}

RootViewDriver::RootViewDriver(SchedulerPtr httpScheduler)
    : RootViewDriver(std::make_unique<backoffice::BackOffice>(backoffice::demoConfig()), std::move(httpScheduler)) {
    if (!m_backOffice->listen()) {
        failed(QStringLiteral("The back office found no free port"));
    }
    writeEnvironment({m_backOffice->baseUrl(), m_backOffice->socketUrl()});
}

RootViewDriver::RootViewDriver(const BackOfficeAddress& elsewhere, SchedulerPtr httpScheduler)
    : RootViewDriver(nullptr, std::move(httpScheduler)) {
    writeEnvironment(elsewhere);
}

RootViewDriver::RootViewDriver(std::unique_ptr<backoffice::BackOffice> own, SchedulerPtr httpScheduler)
    : m_backOffice(std::move(own)),
      m_scheduler(httpScheduler ? std::move(httpScheduler) : std::make_shared<QtScheduler>())
      // Delivered on the event loop, as the engine's messenger delivers.
      ,
      m_hostMessenger([](engine::Messenger::Task task) {
          QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
      }),
      m_hostChannel(&m_hostMessenger, host::kWindowChannelName) {
    serveHostWindow();
    if (!m_support.isValid() || !m_assets.isValid()) {
        failed(QStringLiteral("No temporary folder for the application's files"));
    }
    // The staged icons and fonts, beside an environment file of the driver's own.
    if (!QFile::link(QDir(stagedAssets).filePath(QStringLiteral("assets")),
                     QDir(m_assets.path()).filePath(QStringLiteral("assets")))) {
        failed(QStringLiteral("The staged assets could not be linked"));
    }
}

RootViewDriver::~RootViewDriver() {
    stop();
    // Its data folder goes with it; the next driver in this process takes a folder anew.
    releaseDataFolder();
}

void RootViewDriver::serveHostWindow() {
    m_hostChannel.setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            host::answerWindowCall(call, std::move(result), m_hostWindow);
        });
}

void RootViewDriver::writeEnvironment(const BackOfficeAddress& office) {
    QFile env(QDir(m_assets.path()).filePath(QStringLiteral(".env")));
    if (!env.open(QIODevice::WriteOnly)) {
        failed(QStringLiteral("The environment file could not be written"));
        return;
    }
    env.write(QStringLiteral("PRODUCTION_URL=%1\nPRODUCTION_WEBSOCKET_URL=%2\nDEVICE_APP=kds\n"
                             "DEVICE_TYPE=kitchen-display\nSENTRY_URL=\n")
                  .arg(office.restUrl.toString(), office.socketUrl.toString())
                  .toUtf8());
}

bool RootViewDriver::start(QSize size) {
    m_size = size;
    m_ownWindow = std::make_unique<QQuickView>();
    m_ownWindow->resize(size);
    return startWith(m_ownWindow.get());
}

bool RootViewDriver::startIn(QQuickView& window) {
    m_size = window.size();
    return startWith(&window);
}

bool RootViewDriver::startWith(QQuickView* window) {
    if (app() != nullptr) {
        return failed(QStringLiteral("The root view runs already"));
    }
    m_view = window;
    // A new process of the host's: its window opens as the host opens it, before the app
    // starts, and the app's side of the channel is the engine's messenger.
    m_hostWindow.open(m_hostStart);
    EngineServices::install(&m_hostMessenger, EngineServices::services());
    InjectionContainer::resetForTesting();
    LocalHiveService::setInstance(std::make_shared<SqliteLocalHiveService>(m_support.path()));
    SharedPreferencesService::setInstance(std::make_shared<SqliteSharedPreferencesService>(m_support.path()));
    PersistedStateStorage::setInstance(std::make_shared<SqlitePersistedStateStorage>(m_support.path()));
    InternetConnectionStatusService& connectivity = InternetConnectionStatusService::instance();
    connectivity.internet().set(true);
    connectivity.previousInternet().set(true);
    connectivity.serverReachable().set(true);

    // The process-wide HTTP service as the application makes it, with its time-outs on the
    // driver's scheduler.
    APIService::Dependencies http = APIService::applicationDependencies();
    http.scheduler = m_scheduler;
    http.connectionStatus = &connectivity;
    APIService::setInstance(std::make_shared<APIService>(std::move(http)));

    StartupOptions options;
    options.assetsPath = m_assets.path();
    // Locked as the display locks its own (the log stays the test's).
    options.dataFolder = m_support.path();
    options.runRootView = [this] {
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        registerThemeTypes();
        AppThemeQml::forEngine(m_view->engine())->followWindow(m_view.data());
        installWidgets(m_view->engine(), m_assets.path());
        ModalUtils::configure({.contents = boardModalContents(tableDialogServicesForApplication())});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        MyApp::showIn(*m_view, nullptr, {});
    };
    const std::optional<StartupOutcome> outcome = finish(runStartup(std::move(options)));
    if (!outcome || !outcome->completed) {
        return failed(QStringLiteral("Start-up stopped: ")
                      + (outcome ? outcome->message : QStringLiteral("it failed")));
    }
    if (app() == nullptr) {
        return failed(QStringLiteral("The root view did not load"));
    }
    m_view->show();
    m_view->requestActivate();
    if (!QTest::qWaitForWindowActive(m_view.data())) {
        return failed(QStringLiteral("The window did not become active"));
    }
    return true;
}

void RootViewDriver::stop() {
    if (!m_view) {
        return;
    }
    DialogService& dialogs = DialogService::shared();
    while (dialogs.canPop()) {
        dialogs.pop();
    }
    OnScreenKeyboard::shared().hide();
    SnackBarService::shared().hideCurrent();
    // The root view goes with its QML; a window of the driver's own goes too.
    m_view->setSource(QUrl());
    delete app();
    m_ownWindow.reset();
    m_view = nullptr;
    QCoreApplication::sendPostedEvents();
    // The realtime socket is the process's: a new process opens its own, and goes live anew.
    finish(SocketService::shared().stop());
    settleStorage();
    InjectionContainer::resetForTesting();
    APIService::setInstance(nullptr);
    LocalHiveService::setInstance(nullptr);
    SharedPreferencesService::setInstance(nullptr);
    PersistedStateStorage::setInstance(nullptr);
    if (EngineServices::messenger() == &m_hostMessenger) {
        EngineServices::install(nullptr, EngineServices::services());
    }
    // As the application does when it quits. The waits above run the event loop, where a
    // fetch's answer may still start a decode; no loop runs from here to the next start.
    OrderRemoteDataSourceImpl::waitForDecodes();
}

void RootViewDriver::settleStorage() {
    // A session record is made on a thread of its own before it reaches the box storage: a
    // save still being made (the one before a logout) is let finish, and what the logout
    // does after it starts, before the storage goes.
    if (serviceLocator().isBuilt<OfflineSessionStore>()) {
        finish(serviceLocator().get<OfflineSessionStore>()->whenSaved());
    }
    // Each store works through its writes in order: once one more has gone through, every
    // write started before it is on disk.
    finish(SharedPreferencesService::instance().remove(QStringLiteral("driverBarrier")));
    finish(PersistedStateStorage::instance().remove(QStringLiteral("driverBarrier")));
}

bool RootViewDriver::restart() {
    QQuickView* window = m_ownWindow ? nullptr : m_view.data();
    stop();
    return window != nullptr ? startIn(*window) : start(m_size);
}

bool RootViewDriver::startOnBoard(const BoardStart& how, QSize size) {
    return reachBoard(how, [this, size] { return start(size); });
}

bool RootViewDriver::startOnBoardIn(QQuickView& window, const BoardStart& how) {
    return reachBoard(how, [this, &window] { return startIn(window); });
}

bool RootViewDriver::reachBoard(const BoardStart& how, const std::function<bool()>& startRootView) {
    const auto onTheBoard = [this] { return waitForVisible(QStringLiteral("boardArea")); };
    stop();
    setHostWindowStart(how.window);
    if (m_backOffice) {
        m_backOffice->clearRequests();
    }
    if (!startRootView()) {
        return false;
    }
    switch (how.road) {
    case BoardRoad::signIn:
        return (signIn(oneBranchUser()) && onTheBoard()) || failed(QStringLiteral("The signed-in board did not show"));
    case BoardRoad::restoredSession:
        if (!signIn(oneBranchUser(), true) || !onTheBoard()) {
            return failed(QStringLiteral("The board to restore did not show"));
        }
        if (m_backOffice) {
            m_backOffice->clearRequests();
        }
        if (!restart()) {
            return false;
        }
        // The home page shows the board itself, not a login page that replaced it.
        return (onTheBoard() && app()->pages()->names() == QStringList{QStringLiteral("wrapperAuth")}
                && shownPages() == QStringList{QStringLiteral("dashboard")})
               || failed(QStringLiteral("The restored board did not show: ") + shownPages().join(u','));
    }
    return false;
}

void RootViewDriver::stopBackOffice() {
    // The environment file keeps pointing at the port it listened on.
    m_backOffice.reset();
}

RootViewDriver::Account RootViewDriver::addUserOfBranches(const QStringList& branchNames, qint64 firstId) {
    backoffice::SignInFixture fixture = backoffice::demoSignInFixture();
    backoffice::SignInAccount user{QStringLiteral("group@harbourside.com.au"), QStringLiteral("Group-Ops-1"), {}};
    for (int i = 0; i < branchNames.size(); ++i) {
        const qint64 id = firstId + i;
        fixture.branches.append({id, 3, QStringLiteral("Harbourside Hospitality Pty Ltd"), branchNames.at(i),
                                 QStringLiteral("Australia"), QStringLiteral("Australia/Sydney")});
        user.branchIds.append(id);
    }
    fixture.accounts.append(user);
    backoffice::addSignInRoutes(m_backOffice->routes(), m_backOffice->auth(), fixture);
    return {user.username, user.password};
}

MyApp* RootViewDriver::app() const {
    return m_view ? m_view->findChild<MyApp*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QStringList RootViewDriver::shownPages() const {
    QStringList shown;
    MyApp* root = app();
    if (root == nullptr) {
        return shown;
    }
    const QStringList names = root->pages()->names();
    const QVariantList pages = root->pages()->pagesForQml();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QObject* presenter = pages.value(i).toMap().value(QStringLiteral("presenter")).value<QObject*>();
        const QString content = presenter != nullptr ? presenter->property("content").toString() : QString();
        shown.append(names.at(i) == QLatin1StringView("wrapperAuth") && !content.isEmpty() ? content : names.at(i));
    }
    return shown;
}

QQuickItem* RootViewDriver::find(const QString& objectName, QQuickItem* within) const {
    if (!m_view) {
        return nullptr;
    }
    return findItemIn(within != nullptr ? within : m_view->contentItem(), objectName);
}

bool RootViewDriver::isVisible(const QString& objectName) const {
    return shownInScene(find(objectName));
}

QString RootViewDriver::text(const QString& objectName, QQuickItem* within) const {
    QQuickItem* item = find(objectName, within);
    return item != nullptr ? item->property("text").toString() : QString();
}

bool RootViewDriver::waitUntil(const std::function<bool()>& done, int guardMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < guardMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

bool RootViewDriver::waitForVisible(const QString& objectName, int guardMs) {
    return waitUntil([&] { return isVisible(objectName); }, guardMs);
}

QPoint RootViewDriver::centreOf(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

bool RootViewDriver::waitForLayout() {
    // Layouts and positioners place their children when the next frame is prepared, so an
    // item that has just appeared may still stand where nothing is drawn yet (outside its
    // clipping parent, say). A cook taps what the screen shows: the scene as laid out.
    return waitUntil([this] { return m_view && !QQuickTest::qIsPolishScheduled(m_view.data()); })
           || failed(QStringLiteral("The window did not finish its layout"));
}

bool RootViewDriver::readyToClick(const QPointer<QQuickItem>& target) {
    const auto laidOut = [&] {
        if (!waitForLayout()) {
            return false;
        }
        return (target && target->window() != nullptr)
               || failed(QStringLiteral("The item to click went while the window laid out"));
    };
    if (!laidOut()) {
        return false;
    }
    OnScreenKeyboard& keyboard = OnScreenKeyboard::shared();
    const bool isKey = target->objectName().startsWith(QStringLiteral("keyboardKey_"));
    if (!isKey && keyboard.isVisible() && centreOf(target).y() >= m_view->height() - keyboard.panelHeight()) {
        // Under the keyboard: a cook would put it away first.
        hideKeyboard();
        waitUntil([this, target] { return !target || centreOf(target).y() < m_view->height(); }, 1000);
        return laidOut();
    }
    return true;
}

bool RootViewDriver::click(QQuickItem* item) {
    if (item == nullptr || !m_view) {
        return false;
    }
    const QPointer<QQuickItem> target(item);
    if (!readyToClick(target)) {
        return false;
    }
    QTest::mouseClick(m_view.data(), Qt::LeftButton, {}, centreOf(target));
    return true;
}

bool RootViewDriver::click(const QString& objectName) {
    if (!waitForLayout()) {
        return false;
    }
    QQuickItem* item = find(objectName);
    if (item == nullptr) {
        return failed(QStringLiteral("No item named %1 to click").arg(objectName));
    }
    return click(item);
}

bool RootViewDriver::doubleClick(const QString& objectName) {
    // The window settled first: a new card (the board's next cards, say) stands where it was
    // made until it is laid out, and would take the clicks meant for the card under it.
    do {
        if (!waitForLayout()) {
            return false;
        }
        QCoreApplication::processEvents();
    } while (QQuickTest::qIsPolishScheduled(m_view.data()));
    const QPointer<QQuickItem> target(find(objectName));
    if (!target) {
        return failed(QStringLiteral("No item named %1 to click").arg(objectName));
    }
    if (!readyToClick(target)) {
        return false;
    }
    // Both clicks delivered in one go, as Qt's test library does a double click: a pass of the
    // event loop between them can outlast the first tap's window on a loaded machine, or make a
    // new card at that point before it is laid out, which the second click would reach.
    QTest::mouseDClick(m_view.data(), Qt::LeftButton, {}, centreOf(target));
    return true;
}

namespace {

// The page the board's pagination packed the card on; none when no page holds it.
std::optional<int> pageHoldingCard(const QString& cardKey) {
    const QList<OrderPage> pages = serviceLocator().get<OrderPaginationCubit>()->state().pages;
    for (int page = 0; page < pages.size(); ++page) {
        for (const OrderColumn& column : pages[page]) {
            for (const OrderGroupEntity& card : column) {
                if (TicketCardPresenter::cardKeyOf(card) == cardKey) {
                    return page;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool RootViewDriver::turnToCard(const QString& cardKey) {
    const QString cardName = QStringLiteral("card:") + cardKey;
    if (isVisible(cardName)) {
        return true;
    }
    std::optional<int> page;
    if (!waitUntil([&] { return (page = pageHoldingCard(cardKey)).has_value(); })) {
        return failed(QStringLiteral("No page holds %1").arg(cardName));
    }
    auto* pagination = serviceLocator().get<OrderPaginationCubit>().get();
    for (int turns = 0; turns < 16 && pagination->currentPageIndex() != *page; ++turns) {
        const int before = pagination->currentPageIndex();
        if (!click(before < *page ? QStringLiteral("pageNext") : QStringLiteral("pagePrev"))
            || !waitUntil([&] { return pagination->currentPageIndex() != before; })) {
            break;
        }
        page = pageHoldingCard(cardKey).value_or(*page);
    }
    return waitForVisible(cardName) || failed(QStringLiteral("Page %1 does not show %2").arg(*page + 1).arg(cardName));
}

bool RootViewDriver::type(const QString& fieldName, const QString& text) {
    QQuickItem* input = find(QStringLiteral("textFormFieldInput"), find(fieldName));
    if (input == nullptr) {
        return failed(QStringLiteral("No text field named %1").arg(fieldName));
    }
    click(input);
    if (!waitUntil([input] { return input->hasActiveFocus(); }, 2000)) {
        return failed(QStringLiteral("%1 did not take the focus").arg(fieldName));
    }
    QMetaObject::invokeMethod(input, "selectAll");
    host::sendText(m_view.data(), text);
    if (text.isEmpty()) {
        QTest::keyClick(m_view.data(), Qt::Key_Delete);
    }
    return true;
}

void RootViewDriver::hideKeyboard() {
    if (OnScreenKeyboard::shared().isVisible()) {
        click(find(QStringLiteral("keyboardKey_hide")));
        waitUntil([] { return !OnScreenKeyboard::shared().isVisible(); }, 1000);
    }
}

bool RootViewDriver::signIn(const Account& account, bool rememberMe) {
    if (!waitForVisible(QStringLiteral("loginForm"))) {
        return failed(QStringLiteral("The login form is not shown"));
    }
    if (!type(QStringLiteral("loginUsername"), account.userName)
        || !type(QStringLiteral("loginPassword"), account.password)) {
        return false;
    }
    QQuickItem* box = find(QStringLiteral("loginRememberMe"));
    if (box != nullptr && box->property("checked").toBool() != rememberMe) {
        click(box);
    }
    hideKeyboard();
    return click(QStringLiteral("loginButton"));
}

bool RootViewDriver::isMessageDialogShown() const {
    return DialogService::shared().count() > 0 && isVisible(QStringLiteral("dialogModalOk"));
}

QString RootViewDriver::dialogTitle() const {
    const std::optional<int> top = DialogService::shared().topId();
    return top ? text(QStringLiteral("dialogModalTitle")) : QString();
}

QString RootViewDriver::dialogMessage() const {
    const std::optional<int> top = DialogService::shared().topId();
    return top ? text(QStringLiteral("dialogModalMessage")) : QString();
}

bool RootViewDriver::pressOk() {
    return click(QStringLiteral("dialogModalOk"));
}

}  // namespace kds
