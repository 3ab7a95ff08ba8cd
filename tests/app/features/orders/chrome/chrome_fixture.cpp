/*
 * Wires a real DashboardChrome to the fixture's own state holders and turns its outgoing actions
 * into lines in one log, so a test can check both what left the chrome and in what order. The
 * first call to chrome() does the wiring, and later calls return the same object. The pool pointer
 * is copied during that call and must be set before it, while the offline and fullscreen flags are
 * read again whenever the chrome asks.
 */
#include "chrome_fixture.h"

#include "core/widgets/custom_app_bar_presenter.h"

namespace kds::test {

// The clock is a member of the fixture, so the shared pointer to it has a deleter that does
// nothing. Nothing that keeps this pointer may use it after the fixture is gone.
ChromeFixture::ChromeFixture(DateTime now)
    : clock(now),
      sharedClock(std::shared_ptr<FakeClock>(&clock, [](FakeClock*) {})),
      scheduler(std::make_shared<FakeScheduler>(&clock)) {}

DashboardChrome& ChromeFixture::chrome() {
    if (built) {
        return *built;
    }
    DashboardChromeDependencies deps;
    deps.board = &board;
    deps.session = &session;
    deps.search = &search;
    deps.showCompleted = &showCompleted;
    deps.editMode = &editMode;
    deps.sort = &sort;
    deps.selectedCategory = &selectedCategory;
    deps.selectedPrinterGroup = &selectedPrinterGroup;
    deps.selection = &selection;
    deps.kdsSettings = &kdsSettings;
    deps.textScale = &textScale;
    deps.summaryVisibility = &summaryVisibility;
    deps.summaryLayout = &summaryLayout;
    deps.pagination = &pagination;
    deps.reloadStates = &reload;
    deps.refetchBoard = [this] { log << QStringLiteral("refetch"); };
    deps.changeCategoryType = [this](OrderOnChangedCategoryTypeEvent event) {
        log << QStringLiteral("mode %1 from %2")
                   .arg(enumName(event.categoryType), enumName(event.previousCategoryType));
    };
    deps.reload = [this]() -> QCoro::Task<void> {
        log << QStringLiteral("reload");
        co_return;
    };
    deps.logOut = [this]() -> QCoro::Task<void> {
        log << QStringLiteral("logOut");
        co_return;
    };
    deps.openLogin = [this] { log << QStringLiteral("login"); };
    deps.resetSelectedBranch = [this] { log << QStringLiteral("reset branch"); };
    deps.showExpiredSession = [this](std::function<void()> onOk) {
        log << QStringLiteral("expired dialog");
        // Kept instead of run, so that the test decides when "Ok" is pressed.
        expiredOk = std::move(onOk);
    };
    deps.showMessageDialog = [this](const QString& title, const QString& message) {
        log << QStringLiteral("dialog %1: %2").arg(title, message);
    };
    deps.showSnackBar = [this](const QString& message, const QColor& color) {
        log << QStringLiteral("snack %1 %2").arg(message, color.name());
    };
    deps.isOffline = [this] { return offline; };
    deps.isFullscreen = [this] { return fullscreen; };
    deps.toggleFullscreen = [this] { log << QStringLiteral("toggle fullscreen"); };
    deps.clock = sharedClock;
    deps.scheduler = scheduler;
    deps.countsPool = countsPool;
    // The chrome is the context object of both connections below, so they end when a test resets
    // it.
    built = std::make_unique<DashboardChrome>(std::move(deps));
    // The selection's clearing is written down as it happens.
    QObject::connect(&selection, &OrderSelectionManagerCubit::stateChanged, built.get(),
                     [this] { log << QStringLiteral("deselect"); });
    QObject::connect(&built->appBar(), &CustomAppBarPresenter::reachedMaxHeight, built.get(),
                     [this] { log << QStringLiteral("hide scroll buttons"); });
    return *built;
}

}  // namespace kds::test
