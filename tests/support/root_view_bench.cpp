#include "support/root_view_bench.h"

#include "app_startup.h"
#include "core/constants/app_environment.h"
#include "core/services/api_service.h"
#include "core/services/device_id_service.h"
#include "core/services/internet_connection_status_service.h"
#include "core/services/local_hive_service.h"
#include "core/services/navigation_service.h"
#include "core/services/persisted_state_storage.h"
#include "core/services/shared_preferences_service.h"
#include "core/theme/app_theme_qml.h"
#include "core/theme/theme_registration.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/snack_bar_service.h"
#include "core/widgets/widget_registration.h"
#include "injections/injection_container.h"
#include "injections/service_locator.h"
#include "my_app.h"
#include "support/task_runner.h"

#include "signin_routes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kds::test {
namespace {

const QString stagedAssets = QStringLiteral(KDS_TEST_STAGED_ASSETS_DIR);

QQuickItem* findIn(QQuickItem* scope, const QString& objectName)
{
    for (QQuickItem* child : scope->childItems()) {
        if (child->objectName() == objectName) {
            return child;
        }
        if (QQuickItem* found = findIn(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

bool shownInScene(const QQuickItem* item)
{
    for (const QQuickItem* each = item; each != nullptr; each = each->parentItem()) {
        if (!each->isVisible() || each->opacity() <= 0) {
            return false;
        }
    }
    return item != nullptr && item->window() != nullptr;
}

RootViewBench::Account accountAt(int index)
{
    const backoffice::SignInFixture fixture = backoffice::demoSignInFixture();
    const backoffice::SignInAccount& account = fixture.accounts.at(index);
    return {account.username, account.password};
}

} // namespace

RootViewBench::Account RootViewBench::oneBranchUser()
{
    return accountAt(0);
}

RootViewBench::Account RootViewBench::twoBranchUser()
{
    return accountAt(1);
}

RootViewBench::RootViewBench()
    : m_backOffice(std::make_unique<backoffice::BackOffice>(backoffice::demoConfig()))
{
    EXPECT_TRUE(m_support.isValid() && m_assets.isValid());
    EXPECT_TRUE(m_backOffice->listen()) << "the back office found no free port";
    // The staged icons and fonts, beside an environment file of the bench's own.
    EXPECT_TRUE(QFile::link(QDir(stagedAssets).filePath(QStringLiteral("assets")),
                            QDir(m_assets.path()).filePath(QStringLiteral("assets"))));
    writeEnvironment();
}

RootViewBench::~RootViewBench()
{
    stop();
}

void RootViewBench::writeEnvironment()
{
    QFile env(QDir(m_assets.path()).filePath(QStringLiteral(".env")));
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    env.write(QStringLiteral("PRODUCTION_URL=%1\nPRODUCTION_WEBSOCKET_URL=%2\nDEVICE_APP=kds\n"
                             "DEVICE_TYPE=kitchen-display\nSENTRY_URL=\n")
                  .arg(m_backOffice->baseUrl().toString(), m_backOffice->socketUrl().toString())
                  .toUtf8());
}

bool RootViewBench::start(QSize size)
{
    if (m_view) {
        ADD_FAILURE() << "the root view runs already";
        return false;
    }
    m_size = size;
    InjectionContainer::resetForTesting();
    LocalHiveService::setInstance(std::make_shared<SqliteLocalHiveService>(m_support.path()));
    SharedPreferencesService::setInstance(std::make_shared<SqliteSharedPreferencesService>(m_support.path()));
    PersistedStateStorage::setInstance(std::make_shared<SqlitePersistedStateStorage>(m_support.path()));
    InternetConnectionStatusService& connectivity = InternetConnectionStatusService::instance();
    connectivity.internet().set(true);
    connectivity.previousInternet().set(true);
    connectivity.serverReachable().set(true);

    // The process-wide HTTP service, with its time-outs on the bench's scheduler.
    APIService::Dependencies http;
    http.scheduler = m_scheduler;
    http.environment = AppEnvironment::sharedInstance();
    http.preferences = SharedPreferencesService::sharedInstance();
    http.deviceIdService = [] { return serviceLocator().get<DeviceIdService>(); };
    http.connectionStatus = &connectivity;
    http.navigatorContext = [] { return NavigationService::instance().context(); };
    http.logOutExpiredSession = [] {};
    APIService::setInstance(std::make_shared<APIService>(std::move(http)));

    StartupOptions options;
    options.assetsPath = m_assets.path();
    options.runRootView = [this] {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        registerThemeTypes();
        AppThemeQml::forEngine(m_view->engine())->followWindow(m_view.get());
        installWidgets(m_view->engine(), m_assets.path());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(m_size);
        MyApp::showIn(*m_view, nullptr, {});
    };
    const auto outcome = runTask(runStartup(std::move(options)));
    if (!outcome || !outcome->completed) {
        ADD_FAILURE() << "start-up stopped: " << (outcome ? outcome->message.toStdString() : "it never finished");
        return false;
    }
    if (!m_view || app() == nullptr) {
        ADD_FAILURE() << "the root view did not load";
        return false;
    }
    m_view->show();
    m_view->requestActivate();
    if (!QTest::qWaitForWindowActive(m_view.get())) {
        ADD_FAILURE() << "the window did not become active";
        return false;
    }
    return true;
}

void RootViewBench::stop()
{
    if (!m_view) {
        return;
    }
    DialogService& dialogs = DialogService::shared();
    while (dialogs.canPop()) {
        dialogs.pop();
    }
    OnScreenKeyboard::shared().hide();
    SnackBarService::shared().hideCurrent();
    m_view.reset();
    processPostedEvents();
    settleStorage();
    InjectionContainer::resetForTesting();
    APIService::setInstance(nullptr);
    LocalHiveService::setInstance(nullptr);
    SharedPreferencesService::setInstance(nullptr);
    PersistedStateStorage::setInstance(nullptr);
}

void RootViewBench::settleStorage()
{
    // Each store works through its writes in order: once one more has gone through, every
    // write started before it is on disk.
    runTask(SharedPreferencesService::instance().remove(QStringLiteral("benchBarrier")));
    runTask(PersistedStateStorage::instance().remove(QStringLiteral("benchBarrier")));
}

bool RootViewBench::restart()
{
    stop();
    return start(m_size);
}

void RootViewBench::stopBackOffice()
{
    // The environment file keeps pointing at the port it listened on.
    m_backOffice.reset();
}

MyApp* RootViewBench::app() const
{
    return m_view ? m_view->findChild<MyApp*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QQuickItem* RootViewBench::find(const QString& objectName, QQuickItem* within) const
{
    if (!m_view) {
        return nullptr;
    }
    return findIn(within != nullptr ? within : m_view->contentItem(), objectName);
}

bool RootViewBench::isVisible(const QString& objectName) const
{
    return shownInScene(find(objectName));
}

QString RootViewBench::text(const QString& objectName, QQuickItem* within) const
{
    QQuickItem* item = find(objectName, within);
    return item != nullptr ? item->property("text").toString() : QString();
}

bool RootViewBench::waitUntil(const std::function<bool()>& done, int guardMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < guardMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

bool RootViewBench::waitForVisible(const QString& objectName, int guardMs)
{
    return waitUntil([&] { return isVisible(objectName); }, guardMs);
}

QPoint RootViewBench::centreOf(QQuickItem* item) const
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

bool RootViewBench::click(QQuickItem* item)
{
    if (item == nullptr || !m_view) {
        return false;
    }
    OnScreenKeyboard& keyboard = OnScreenKeyboard::shared();
    const bool isKey = item->objectName().startsWith(QStringLiteral("keyboardKey_"));
    if (!isKey && keyboard.isVisible() && centreOf(item).y() >= m_view->height() - keyboard.panelHeight()) {
        // Under the keyboard: a cook would put it away first.
        hideKeyboard();
        waitUntil([this, item] { return centreOf(item).y() < m_view->height(); }, 1000);
    }
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(item));
    return true;
}

bool RootViewBench::click(const QString& objectName)
{
    QQuickItem* item = find(objectName);
    if (item == nullptr) {
        ADD_FAILURE() << "no item named " << objectName.toStdString() << " to click";
        return false;
    }
    return click(item);
}

bool RootViewBench::type(const QString& fieldName, const QString& text)
{
    QQuickItem* input = find(QStringLiteral("textFormFieldInput"), find(fieldName));
    if (input == nullptr) {
        ADD_FAILURE() << "no text field named " << fieldName.toStdString();
        return false;
    }
    click(input);
    if (!waitUntil([input] { return input->hasActiveFocus(); }, 2000)) {
        ADD_FAILURE() << fieldName.toStdString() << " did not take the focus";
        return false;
    }
    QMetaObject::invokeMethod(input, "selectAll");
    // One key per character, with the character as its text, as a keyboard layout that has
    // the character would send it.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, length);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QGuiApplication::sendEvent(m_view.get(), &press);
        QGuiApplication::sendEvent(m_view.get(), &release);
        at += length;
    }
    if (text.isEmpty()) {
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
    }
    return true;
}

void RootViewBench::hideKeyboard()
{
    if (OnScreenKeyboard::shared().isVisible()) {
        click(find(QStringLiteral("keyboardKey_hide")));
        waitUntil([] { return !OnScreenKeyboard::shared().isVisible(); }, 1000);
    }
}

bool RootViewBench::signIn(const Account& account, bool rememberMe)
{
    if (!waitForVisible(QStringLiteral("loginForm"))) {
        ADD_FAILURE() << "the login form is not shown";
        return false;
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

bool RootViewBench::isMessageDialogShown() const
{
    return DialogService::shared().count() > 0 && isVisible(QStringLiteral("dialogModalOk"));
}

QString RootViewBench::dialogTitle() const
{
    const std::optional<int> top = DialogService::shared().topId();
    return top ? text(QStringLiteral("dialogModalTitle")) : QString();
}

QString RootViewBench::dialogMessage() const
{
    const std::optional<int> top = DialogService::shared().topId();
    return top ? text(QStringLiteral("dialogModalMessage")) : QString();
}

bool RootViewBench::pressOk()
{
    return click(QStringLiteral("dialogModalOk"));
}

} // namespace kds::test
