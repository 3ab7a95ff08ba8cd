/*
 * Opens message, form and panel dialogs through DialogService and checks what the view can read of
 * them, how each kind may close, and how they take part in back navigation. The view is
 * represented by calls: the tests read model roles and then report ok or dismissed with the id
 * that show returned. Opening and closing also reach the observers of NavigationService, whose
 * shared log shows the order of events. Going back closes dialogs from the top down before it
 * touches the pages.
 */
#include "core/widgets/dialog_service.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// The log is public so that a dialog's callback can write to the same list, which puts navigation
// events and callbacks into one sequence.
class RecordingObserver final : public RouteObserver {
public:
    void didPush() override { log << QStringLiteral("push"); }
    void didPop() override { log << QStringLiteral("pop"); }

    QStringList log;
};

class FakePages final : public RouteLayer {
public:
    // The last page cannot be popped: at depth 1 there is nothing to go back to.
    [[nodiscard]] bool canPop() const override { return depth > 1; }
    void pop() override { --depth; }

    int depth = 1;
};

class DialogServiceTest : public ::testing::Test {
protected:
    void SetUp() override { navigation.addObserver(&observer); }

    // Rows count the open dialogs, so row 0 is the right one only while a single dialog is open,
    // as it is wherever the tests use this.
    [[nodiscard]] QVariant role(int row, DialogService::Role r) const { return dialogs.data(dialogs.index(row), r); }

    static AlertDialog form(const QString& title) {
        return MyDialog::myAlertDialog({QUrl(QStringLiteral("qrc:/Content.qml")), std::make_shared<QObject>()}, title);
    }

    NavigationService navigation;
    RecordingObserver observer;
    // Declared after the navigation service it is built on, so it is destroyed first, while that
    // service still exists.
    DialogService dialogs{navigation};
};

TEST_F(DialogServiceTest, AMessageDialogClosesOnlyOnOkAndThenRunsItsCallback) {
    // Starts at -1, a value no dialog count can have, so the check below also fails if the
    // callback did not run.
    int openAtCallback = -1;
    const int id = dialogs.show(DialogModalWidget{
        .title = QStringLiteral("Authentication process failed"),
        .message = QStringLiteral("Wrong password"),
        .onOk =
            [&] {
                openAtCallback = dialogs.count();
                observer.log << QStringLiteral("callback");
            },
    });
    EXPECT_EQ(role(0, DialogService::KindRole).value<DialogService::Kind>(), DialogService::Kind::Message);
    EXPECT_FALSE(role(0, DialogService::ClosesOnOutsideTapRole).toBool());
    EXPECT_FALSE(role(0, DialogService::ClosesOnEscapeRole).toBool());

    // What the view reports of a tap outside or Escape does not close it.
    dialogs.dismissed(id);
    EXPECT_TRUE(dialogs.isOpen(id));

    dialogs.ok(id);
    EXPECT_FALSE(dialogs.isOpen(id));
    // Zero means the dialog had already left the list when the callback ran, so a callback can
    // open another dialog without the old one lying beneath it.
    EXPECT_EQ(openAtCallback, 0);
    EXPECT_EQ(observer.log, (QStringList{"push", "pop", "callback"}));
}

TEST_F(DialogServiceTest, AMessageDialogWithoutACallbackJustCloses) {
    const int id = dialogs.show(DialogModalWidget{.title = QStringLiteral("T"), .message = QStringLiteral("M")});
    dialogs.ok(id);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(DialogServiceTest, AFormDialogClosesAsItsOpenerAllows) {
    const struct {
        bool barrierDismissible;
        // The flag governs only the tap outside; Escape closes a form in both rows.
        bool outside;
        bool escape;
    } cases[] = {{true, true, true}, {false, false, true}};
    for (const auto& c : cases) {
        const int id = dialogs.show(form(QStringLiteral("ADD TEXT")), c.barrierDismissible);
        EXPECT_EQ(role(0, DialogService::KindRole).value<DialogService::Kind>(), DialogService::Kind::Form);
        EXPECT_EQ(role(0, DialogService::ClosesOnOutsideTapRole).toBool(), c.outside);
        EXPECT_EQ(role(0, DialogService::ClosesOnEscapeRole).toBool(), c.escape);
        // "Ok" belongs to message dialogs only.
        dialogs.ok(id);
        EXPECT_TRUE(dialogs.isOpen(id));
        // A dismissal closes the form even where outside taps are not allowed. Which gestures lead
        // to one is for the view to decide, from the two roles read above.
        dialogs.dismissed(id);
        EXPECT_FALSE(dialogs.isOpen(id));
    }
}

TEST_F(DialogServiceTest, APanelCarriesItsMarginsAndClosesAsAFormDoes) {
    // The test keeps its own reference to the presenter, so the pointer compared below is valid
    // whatever the dialog does with its share.
    auto presenter = std::make_shared<QObject>();
    const int id = dialogs.show(
        PanelDialog{.content = {QUrl(QStringLiteral("qrc:/Panel.qml")), presenter}, .marginX = 40, .marginY = 32},
        true);
    EXPECT_EQ(role(0, DialogService::KindRole).value<DialogService::Kind>(), DialogService::Kind::Panel);
    EXPECT_EQ(role(0, DialogService::PanelMarginXRole).toReal(), 40);
    EXPECT_EQ(role(0, DialogService::PanelMarginYRole).toReal(), 32);
    EXPECT_EQ(role(0, DialogService::ContentPresenterRole).value<QObject*>(), presenter.get());
    EXPECT_TRUE(role(0, DialogService::ClosesOnOutsideTapRole).toBool());
    EXPECT_TRUE(role(0, DialogService::ClosesOnEscapeRole).toBool());
    // Only the push is logged so far; the ok that follows must not add a pop, since it does not
    // close a panel.
    EXPECT_EQ(observer.log, QStringList{"push"});
    dialogs.ok(id);
    EXPECT_TRUE(dialogs.isOpen(id));
    dialogs.dismissed(id);
    EXPECT_FALSE(dialogs.isOpen(id));
    EXPECT_EQ(observer.log, (QStringList{"push", "pop"}));
}

TEST_F(DialogServiceTest, TheFormsHeaderAndContentReachTheView) {
    auto presenter = std::make_shared<QObject>();
    dialogs.show(MyDialog::myAlertDialog({QUrl(QStringLiteral("qrc:/Content.qml")), presenter},
                                         QStringLiteral("CHANGE TABLE"), QStringLiteral("#12")),
                 false);
    EXPECT_EQ(role(0, DialogService::TitleRole).toString(), QStringLiteral("CHANGE TABLE"));
    EXPECT_EQ(role(0, DialogService::ExtraTitleRole).toString(), QStringLiteral("#12"));
    EXPECT_EQ(role(0, DialogService::ContentSourceRole).toUrl(), QUrl(QStringLiteral("qrc:/Content.qml")));
    EXPECT_EQ(role(0, DialogService::ContentPresenterRole).value<QObject*>(), presenter.get());
}

TEST_F(DialogServiceTest, TheNavigatorPopsTheTopDialogThenThePages) {
    FakePages pages;
    // Depth 2 leaves exactly one page to pop once both dialogs are gone.
    pages.depth = 2;
    navigation.setPageLayer(&pages);
    const int below = dialogs.show(form(QStringLiteral("below")), true);
    const int top = dialogs.show(form(QStringLiteral("top")), true);

    EXPECT_TRUE(navigation.maybePop());
    EXPECT_FALSE(dialogs.isOpen(top));
    EXPECT_TRUE(dialogs.isOpen(below));
    EXPECT_TRUE(navigation.maybePop());
    EXPECT_EQ(dialogs.count(), 0);
    // The pages are still untouched after two pops, because each of those closed a dialog.
    EXPECT_EQ(pages.depth, 2);
    EXPECT_TRUE(navigation.maybePop());
    EXPECT_EQ(pages.depth, 1);
    // Nothing left to pop: a close button without an action does nothing.
    EXPECT_FALSE(navigation.canPop());
    EXPECT_FALSE(navigation.maybePop());
    // The page layer is a local object that ends with this test, while the navigation service
    // lives on in the fixture, so the pointer has to be cleared first.
    navigation.setPageLayer(nullptr);
}

TEST_F(DialogServiceTest, ADialogServiceGoneLeavesNoLayerBehind) {
    NavigationService other;
    {
        // The inner scope destroys the service while its dialog is still open. Its layer must go
        // with it, or the navigation service would still report something to pop.
        DialogService scoped(other);
        scoped.show(form(QStringLiteral("x")), true);
        EXPECT_TRUE(other.canPop());
    }
    EXPECT_FALSE(other.canPop());
}

}  // namespace
}  // namespace kds
