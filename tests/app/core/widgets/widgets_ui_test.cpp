// The view kit's QML, drawn offscreen in the layers of the root view (KitHarness.qml) and
// driven by objectName through Qt's test events, as a cook's touches and keys would.

#include "core/theme/app_color.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/placeholder_dialog_presenter.h"
#include "core/widgets/snack_bar_service.h"
#include "support/log_capture.h"
#include "support/qml_stage.h"

#include <QPointingDevice>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

namespace kds {
namespace {

using test::LogCapture;

// The directory comes from a build definition, so the test's own QML files are loaded from disk
// and not from the resources.
const QString qmlDir = QStringLiteral(KDS_TEST_QML_DIR);

// The dialog, keyboard and snack bar services are shared by the whole process, while the stage is
// new for each test. Whatever a test leaves in those services would show up in the next one, which
// is why TearDown empties them before it closes the window.
class KitUi : public ::testing::Test {
protected:
    // The window is asked to be active because the tests send keys and check focus, and both
    // depend on an active window.
    void SetUp() override {
        ASSERT_TRUE(m_stage.show(QUrl::fromLocalFile(qmlDir + QStringLiteral("/KitHarness.qml")), {},
                                 test::QmlStage::Window::active));
    }

    void TearDown() override {
        // Several tests end with a dialog still open, so they are popped until none is left.
        while (dialogs().canPop()) {
            dialogs().pop();
        }
        OnScreenKeyboard::shared().hide();
        SnackBarService::shared().hideCurrent();
        // Nothing here removes a banner directly, so this waits for its own timer to end it. The
        // wait gives up after Qt's default of five seconds, so a test must show its banners for a
        // shorter time than that.
        EXPECT_TRUE(QTest::qWaitFor([] { return SnackBarService::shared().banners()->rowCount() == 0; }));
        m_stage.close();
    }

    // Gathers the view's QML errors, one to a line, to explain a failed lookup in the assertion's
    // message.
    [[nodiscard]] QString errors() const {
        QString text;
        for (const QQmlError& error : m_stage.view()->errors()) {
            text += error.toString() + QLatin1Char('\n');
        }
        return text;
    }

    static DialogService& dialogs() { return DialogService::shared(); }
    static OnScreenKeyboard& keyboard() { return OnScreenKeyboard::shared(); }
    [[nodiscard]] QObject* root() const { return m_stage.root(); }

    [[nodiscard]] QQuickItem* item(const QString& name) const { return m_stage.find(name); }
    // Searches below one item. It is needed where names repeat, as the parts of a text field do in
    // both the password and the plain field.
    [[nodiscard]] static QQuickItem* item(const QString& name, QQuickItem* within) {
        return test::findItem(within, name);
    }
    // The item a popup draws itself in, from one of its inner items.
    static QQuickItem* popupItemOf(QQuickItem* inner) {
        // Walks up the parents until it meets Qt's internal popup item, which is matched by class
        // name. The result is null when the item is null or does not sit in a popup, so callers
        // check it where a null is possible.
        QQuickItem* item = inner;
        while (item != nullptr && !item->inherits("QQuickPopupItem")) {
            item = item->parentItem();
        }
        return item;
    }
    // Finds the field first and then its inner input, because the input's object name is the same
    // in each field.
    [[nodiscard]] QQuickItem* input(const QString& field) const {
        return item(QStringLiteral("textFormFieldInput"), item(field));
    }

    [[nodiscard]] QPoint centreOf(QQuickItem* target) const { return m_stage.centreOf(target); }
    void click(QQuickItem* target) { m_stage.click(target); }
    void click(QPoint at) { QTest::mouseClick(m_stage.view(), Qt::LeftButton, {}, at); }
    // The centre is worked out once, before the press, so the release lands on the same point even
    // if the press changes the layout. Each touch sequence is sent when its statement ends, which
    // makes the press and the release two separate events.
    void touch(QQuickItem* target) {
        static QPointingDevice* const screen = QTest::createTouchDevice();
        // One touch device serves all calls of this method, since a static local is created once.
        const QPoint at = centreOf(target);
        QTest::touchEvent(m_stage.view(), screen).press(0, at);
        QTest::touchEvent(m_stage.view(), screen).release(0, at);
    }
    // A key of the on-screen keyboard, by id.
    void key(const QString& id) { touch(item(QStringLiteral("keyboardKey_") + id)); }

    // Draws a frame and checks it is a whole window's picture.
    void expectRenders() {
        // The grabbed image is measured in device pixels and the view in logical ones. At a ratio
        // of 2, a view 800 high gives an image 1600 high, hence the multiplication below.
        const QImage frame = m_stage.view()->grabWindow();
        EXPECT_FALSE(frame.isNull());
        EXPECT_EQ(frame.size(), m_stage.view()->size() * m_stage.view()->devicePixelRatio());
    }

    // Maps to scene coordinates, so that items with different parents, or in different popups, can
    // be compared.
    [[nodiscard]] QRectF sceneRect(QQuickItem* target) const {
        return target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    }

    test::QmlStage m_stage;
};

TEST_F(KitUi, AMessageDialogClosesOnlyOnOk) {
    // Starts at -1 so that a callback that never ran can be told from one that ran with no dialog
    // open.
    int openWhenCalled = -1;
    dialogs().show(DialogModalWidget{.title = QStringLiteral("Authentication process failed"),
                                     .message = QStringLiteral("<b>Wrong</b> password"),
                                     .onOk = [&] { openWhenCalled = dialogs().count(); }});
    QQuickItem* title = item(QStringLiteral("dialogModalTitle"));
    QQuickItem* message = item(QStringLiteral("dialogModalMessage"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Authentication process failed"));
    // Server text is shown as it came, markup and all.
    EXPECT_EQ(message->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_FALSE(title->property("truncated").toBool());
    expectRenders();

    // Neither Escape nor a click near the window's corner, outside the dialog, may close a message
    // dialog. The count stays at 1 after both.
    QTest::keyClick(m_stage.view(), Qt::Key_Escape);
    click(QPoint(5, 5));
    EXPECT_EQ(dialogs().count(), 1);

    click(item(QStringLiteral("dialogModalOk")));
    EXPECT_EQ(dialogs().count(), 0);
    // Zero means the dialog was already popped when onOk ran, so a callback may open another
    // dialog without its being closed by this one.
    EXPECT_EQ(openWhenCalled, 0);
}

TEST_F(KitUi, AMessageDialogIsHalfTheWindowAndCutsItsTitleAfterTwoLines) {
    QString longTitle;
    // Twelve times 25 characters make a title of 300, too long for two lines at this width.
    for (int i = 0; i < 12; ++i) {
        longTitle += QStringLiteral("a rather long title word ");
    }
    // The callback is left empty because OK is not pressed here. TearDown removes the dialog.
    dialogs().show(DialogModalWidget{.title = longTitle, .message = QStringLiteral("m"), .onOk = {}});
    QQuickItem* title = item(QStringLiteral("dialogModalTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->property("truncated").toBool());
    EXPECT_EQ(title->property("lineCount").toInt(), 2);
    QQuickItem* ok = item(QStringLiteral("dialogModalOk"));
    EXPECT_EQ(ok->width(), 190);
    EXPECT_EQ(ok->height(), 50);
    // Half the window, margins included.
    EXPECT_NEAR(title->width() + 2 * 28, m_stage.view()->width() / 2.0, 1);
}

TEST_F(KitUi, AFormDialogClosesByItsButtonEscapeOrATapOutsideWhenAllowed) {
    // Each call builds a new content presenter, so the three dialogs opened below share nothing
    // but their texts.
    const auto open = [](bool dismissible) {
        return dialogs().show(
            MyDialog::myAlertDialog({QUrl(QStringLiteral("qrc:/Kds/Widgets/PlaceholderDialogContent.qml")),
                                     std::make_shared<PlaceholderDialogPresenter>()},
                                    QStringLiteral("CHANGE TABLE"), QStringLiteral("#12")),
            dismissible);
    };

    open(false);
    QQuickItem* extra = item(QStringLiteral("myDialogExtraTitle"));
    QQuickItem* placeholder = item(QStringLiteral("placeholderDialogText"));
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(extra->property("text").toString(), QStringLiteral("#12"));
    EXPECT_EQ(placeholder->property("text").toString(), QStringLiteral("This dialog is not available yet."));
    // Half the window is the least width of a form dialog, and it may be wider. A message dialog
    // is checked for exactly half.
    EXPECT_GE(popupItemOf(extra)->width(), m_stage.view()->width() / 2.0);
    expectRenders();

    // With dismissible false, the click outside is ignored and the close button still works.
    click(QPoint(5, 5));
    EXPECT_EQ(dialogs().count(), 1);
    click(item(QStringLiteral("myDialogClose")));
    EXPECT_EQ(dialogs().count(), 0);

    // The same click at the same point now closes the dialog, so the flag alone makes the
    // difference.
    open(true);
    click(QPoint(5, 5));
    EXPECT_EQ(dialogs().count(), 0);

    open(false);
    // Makes sure the new dialog is drawn before the key is sent.
    ASSERT_NE(item(QStringLiteral("myDialogTitle")), nullptr);
    // Escape closes a form dialog even when a tap outside may not.
    QTest::keyClick(m_stage.view(), Qt::Key_Escape);
    EXPECT_EQ(dialogs().count(), 0);
}

TEST_F(KitUi, SnackBarsReplaceEachOtherAndBannersStandAboveDialogs) {
    // A minute is longer than the test runs, so the second text can be on show only because it
    // replaced the first. TearDown hides it without waiting.
    MySnackBar::show(QStringLiteral("Copied"), AppColor::primaryColor(), 60'000);
    MySnackBar::show(QStringLiteral("Failed to update the ticket"), AppColor::redColor(), 60'000);
    QQuickItem* text = item(QStringLiteral("snackBarText"));
    EXPECT_TRUE(item(QStringLiteral("snackBar"))->isVisible());
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("Failed to update the ticket"));

    dialogs().show(DialogModalWidget{.title = QStringLiteral("t"), .message = QStringLiteral("m"), .onOk = {}});
    // Short, so it is gone before the next test; nothing here lets its timer run.
    MySnackBar::show(QStringLiteral("Pasted"), AppColor::primaryColor(), 200, true);
    QQuickItem* banner = item(QStringLiteral("snackBarBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    // The banners' popup is stacked over the dialog's.
    QQuickItem* banners = popupItemOf(banner);
    // Any inner item leads to its popup, so the title stands in for the whole dialog here.
    QQuickItem* dialog = popupItemOf(item(QStringLiteral("dialogModalTitle")));
    ASSERT_NE(banners, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_GT(banners->z(), dialog->z());
    expectRenders();
}

TEST_F(KitUi, AButtonTapsUnlessBusyAndShowsItsSpinnerFirst) {
    click(item(QStringLiteral("button")));
    EXPECT_EQ(root()->property("taps").toInt(), 1);

    // The busy button has the same parts as the idle one, so its spinner and label are looked up
    // inside it.
    QQuickItem* busy = item(QStringLiteral("busyButton"));
    click(busy);
    // The click on the busy button is swallowed, and the count stays at 1 from the first button.
    EXPECT_EQ(root()->property("taps").toInt(), 1);
    QQuickItem* spinner = item(QStringLiteral("customButtonSpinner"), busy);
    QQuickItem* label = item(QStringLiteral("customButtonLabel"), busy);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->width(), 16);
    // The spinner stands to the left of the label with a gap of 10. Half a pixel is allowed for
    // rounding in the layout.
    EXPECT_NEAR(sceneRect(label).left() - sceneRect(spinner).right(), 10, 0.5);
    // An idle button has the spinner item too, but hidden, so the check is for visibility and not
    // for a missing item.
    EXPECT_FALSE(item(QStringLiteral("customButtonSpinner"), item(QStringLiteral("button")))->isVisible());

    click(item(QStringLiteral("closeWithAction")));
    // The close button's action adds 10 where a button tap adds 1, so 1 becomes 11 and the two
    // kinds of tap cannot be mistaken for each other.
    EXPECT_EQ(root()->property("taps").toInt(), 11);
    // Without an action and with nothing to pop, a close button does nothing.
    click(item(QStringLiteral("closeWithoutAction")));
    EXPECT_EQ(root()->property("taps").toInt(), 11);
    EXPECT_EQ(item(QStringLiteral("spinner"))->width(), 50);
    expectRenders();
}

TEST_F(KitUi, APasswordFieldTogglesItsTextAPlainFieldNeverHidesIt) {
    QQuickItem* password = input(QStringLiteral("passwordField"));
    // The plain field has an eye item as well, so this one is searched for inside the password
    // field.
    QQuickItem* eye = item(QStringLiteral("textFormFieldEye"), item(QStringLiteral("passwordField")));
    EXPECT_EQ(password->property("echoMode").toInt(), 2);  // TextInput.Password
    EXPECT_TRUE(eye->isVisible());
    EXPECT_TRUE(eye->property("source").toString().contains(QStringLiteral("eye_off_icon.svg")));

    click(eye);
    EXPECT_EQ(password->property("echoMode").toInt(), 0);  // TextInput.Normal
    EXPECT_TRUE(eye->property("source").toString().contains(QStringLiteral("eye_icon.svg")));
    // The eye takes its tap for itself.
    EXPECT_FALSE(password->hasActiveFocus());

    EXPECT_EQ(input(QStringLiteral("plainField"))->property("echoMode").toInt(), 0);
    // The eye exists in a plain field but is not shown, which leaves no way to hide the text
    // there.
    EXPECT_FALSE(item(QStringLiteral("textFormFieldEye"), item(QStringLiteral("plainField")))->isVisible());

    QQuickItem* error = item(QStringLiteral("textFormFieldError"), item(QStringLiteral("plainField")));
    EXPECT_FALSE(error->isVisible());
    // Setting the text is enough to bring the error up. The field has no separate switch for it in
    // this test.
    item(QStringLiteral("plainField"))->setProperty("errorText", QStringLiteral("Enter your username"));
    EXPECT_TRUE(error->isVisible());
    expectRenders();
}

TEST_F(KitUi, TheKeyboardTypesIntoTheFocusedFieldAndPushesThePageUp) {
    QQuickItem* field = input(QStringLiteral("plainField"));
    // A click on the input gives it the focus, and the focus brings up the keyboard. Both are
    // asserted, because the keys touched below can be found only while the panel is there.
    click(field);
    ASSERT_TRUE(field->hasActiveFocus());
    ASSERT_TRUE(keyboard().isVisible());
    QQuickItem* area = item(QStringLiteral("onScreenKeyboardHostArea"));
    EXPECT_DOUBLE_EQ(keyboard().panelHeight(), 280);
    // The harness window is 800 high, so the page keeps 800 - 280 = 520 while the panel is open.
    EXPECT_DOUBLE_EQ(area->height(), 800 - 280);
    expectRenders();

    // Shift holds for one letter: the h after it comes out as H, and the i is small again.
    key(QStringLiteral("shift"));
    key(QStringLiteral("h"));
    key(QStringLiteral("i"));
    key(QStringLiteral(" "));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Hi "));
    // The page hears text from the on-screen keys as an edit, just as it would hear typed text.
    EXPECT_EQ(root()->property("lastEdit").toString(), QStringLiteral("Hi "));
    // Touching the keys must not take the focus from the field, or the next key would have nowhere
    // to type.
    EXPECT_TRUE(field->hasActiveFocus());

    // The hardware keyboard still types, at the caret the on-screen one left.
    QTest::keyClick(m_stage.view(), Qt::Key_X);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Hi x"));
    key(QStringLiteral("backspace"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Hi "));
    // Return on the hardware keyboard is heard by the page as an accept.
    QTest::keyClick(m_stage.view(), Qt::Key_Return);
    EXPECT_EQ(root()->property("accepts").toInt(), 1);

    // The keys that close the panel act when the finger lifts, so that the touch ends on
    // a key still in the window (Qt warns of a handler outside any window otherwise).
    const LogCapture log;
    // The touch is written out here, not sent through key(), so that the state between the press
    // and the release can be checked.
    static QPointingDevice* const screen = QTest::createTouchDevice();
    const QPoint hideAt = centreOf(item(QStringLiteral("keyboardKey_hide")));
    QTest::touchEvent(m_stage.view(), screen).press(0, hideAt);
    EXPECT_TRUE(keyboard().isVisible());
    QTest::touchEvent(m_stage.view(), screen).release(0, hideAt);
    EXPECT_FALSE(keyboard().isVisible());
    // Hiding the panel leaves the field focused, and the page gets its full height back.
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_DOUBLE_EQ(area->height(), 800);

    // The hide key left the focus in place, so it is dropped first to make the next click a fresh
    // focus that opens the panel again.
    field->setFocus(false);
    click(field);
    ASSERT_TRUE(keyboard().isVisible());
    key(QStringLiteral("done"));
    EXPECT_FALSE(keyboard().isVisible());
    // Unlike hide, done also takes the focus away from the field, and the page hears a submit.
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_EQ(root()->property("submits").toInt(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("Unexpected nullptr"))) << log.messages().join(u'\n').toStdString();
}

TEST_F(KitUi, TheKeyboardWorksOverAModalDialogWhichMovesAboveIt) {
    // The content is a test page with a text field in it, paired with the placeholder presenter
    // because the test needs nothing from the presenter.
    dialogs().show(MyDialog::myAlertDialog({QUrl::fromLocalFile(qmlDir + QStringLiteral("/FieldDialogContent.qml")),
                                            std::make_shared<PlaceholderDialogPresenter>()},
                                           QStringLiteral("CHANGE TABLE STICK")),
                   false);
    QQuickItem* field = input(QStringLiteral("dialogField"));
    // Content that fails to load leaves no field to find, so the QML errors are printed with the
    // failure.
    ASSERT_NE(field, nullptr) << qPrintable(errors());
    click(field);
    ASSERT_TRUE(keyboard().isVisible());

    // The symbols key swaps the keys on show. Each later key is looked up at the moment it is
    // touched, so it is found in the new layout.
    key(QStringLiteral("symbols"));
    key(QStringLiteral("4"));
    key(QStringLiteral("#"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("4#"));
    // The dialog is modal, yet touches on the panel outside it still reach the keys and leave the
    // focus in the dialog's field.
    EXPECT_TRUE(field->hasActiveFocus());
    // The dialog sits wholly above the panel.
    EXPECT_LE(sceneRect(popupItemOf(field)).bottom(), 800 - keyboard().panelHeight());
    expectRenders();

    // Leaving the dialog hides the keyboard.
    click(item(QStringLiteral("myDialogClose")));
    EXPECT_EQ(dialogs().count(), 0);
    // The field that held the focus went away with the dialog, so an open keyboard would have
    // nothing to type into.
    EXPECT_FALSE(keyboard().isVisible());
}

}  // namespace
}  // namespace kds
