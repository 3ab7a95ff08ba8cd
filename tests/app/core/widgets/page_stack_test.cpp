// The root navigator's pages: the moves, what the route observers hear of them, and when a
// page's presenter is let go.

#include "core/widgets/page_stack.h"

#include "support/task_runner.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

// Each callback appends one word, so the order of moves across a whole test can be compared with a
// single list at its end.
class MoveLog final : public RouteObserver {
public:
    void didPush() override { moves.append(QStringLiteral("push")); }
    void didPop() override { moves.append(QStringLiteral("pop")); }
    void didRemove() override { moves.append(QStringLiteral("remove")); }
    void didReplace() override { moves.append(QStringLiteral("replace")); }

    QStringList moves;
};

// "home" gives the name home, the address qrc:/home and a new QObject as presenter. The returned
// route holds the sole owning pointer, so the presenter's life depends on whoever takes the route.
PageRoute route(const char* name) {
    return {QString::fromLatin1(name), QUrl(QStringLiteral("qrc:/") + QString::fromLatin1(name)),
            std::make_shared<QObject>()};
}

// Members are built in the order they are declared and destroyed in reverse. m_navigation has to
// stay above m_pages, which is built from it.
class PageStackTest : public ::testing::Test {
protected:
    void SetUp() override { m_navigation.addObserver(&m_log); }

    NavigationService m_navigation;
    MoveLog m_log;
    PageStack m_pages{m_navigation};
};

TEST_F(PageStackTest, PushPopAndReplaceAllAreHeardByTheObserversAndTheView) {
    QSignalSpy pushed(&m_pages, &PageStack::pushed);
    QSignalSpy popped(&m_pages, &PageStack::popped);
    QSignalSpy replaced(&m_pages, &PageStack::replacedAll);

    m_pages.push(route("home"));
    m_pages.push(route("branches"));
    EXPECT_EQ(m_pages.names(), (QStringList{"home", "branches"}));
    EXPECT_TRUE(m_navigation.canPop());

    EXPECT_TRUE(m_navigation.maybePop());
    EXPECT_EQ(m_pages.names(), QStringList{"home"});
    // The first page stays.
    EXPECT_FALSE(m_navigation.maybePop());
    // A direct pop on the last page is refused as quietly as maybePop: the depth stays 1, and the
    // counts below show no extra move.
    m_pages.pop();
    EXPECT_EQ(m_pages.depth(), 1);

    m_pages.push(route("branches"));
    m_pages.replaceAll(route("board"));
    EXPECT_EQ(m_pages.names(), QStringList{"board"});

    // The two refused pops leave no trace here. Replacing two pages with one is heard as a single
    // replace, not as a pop or remove for the pages that went.
    EXPECT_EQ(m_log.moves, (QStringList{"push", "push", "pop", "push", "replace"}));
    EXPECT_EQ(pushed.size(), 3);
    EXPECT_EQ(popped.size(), 1);
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced.first().at(0).toUrl(), QUrl(QStringLiteral("qrc:/board")));
    EXPECT_EQ(replaced.first().at(1).value<QObject*>(), m_pages.topPresenter());
}

TEST_F(PageStackTest, ARemovedPagesPresenterLivesUntilTheNextTurn) {
    PageRoute first = route("home");
    PageRoute second = route("branches");
    // A QPointer does not own its object and turns null when that object is destroyed. Both are
    // taken before the moves, because a moved-from route no longer has its presenter.
    QPointer<QObject> home = first.presenter.get();
    QPointer<QObject> branches = second.presenter.get();
    m_pages.push(std::move(first));
    m_pages.push(std::move(second));

    m_pages.pop();
    // The pop has dropped the page, yet its presenter is still alive until the posted events run.
    EXPECT_FALSE(branches.isNull());
    test::processPostedEvents();
    EXPECT_TRUE(branches.isNull());

    m_pages.replaceAll(route("board"));
    EXPECT_FALSE(home.isNull());
    // The stack disowns the old presenter at once, even though the object itself still exists for
    // the rest of this turn.
    EXPECT_FALSE(m_pages.holds(home));
    test::processPostedEvents();
    EXPECT_TRUE(home.isNull());
    EXPECT_TRUE(m_pages.holds(m_pages.topPresenter()));
}

TEST_F(PageStackTest, ItIsTheNavigationsPageLayerWhileItLives) {
    // The fixture's own stack lives as long as the test, so a separate navigation is needed to see
    // what is left after a stack is destroyed.
    NavigationService navigation;
    {
        PageStack pages(navigation);
        pages.push(route("home"));
        pages.push(route("branches"));
        EXPECT_TRUE(navigation.canPop());
    }
    // Two pages were still on the stack when its scope ended, so a true here would mean the
    // navigation still counts them.
    EXPECT_FALSE(navigation.canPop());
    EXPECT_FALSE(navigation.maybePop());
}

}  // namespace
}  // namespace kds
