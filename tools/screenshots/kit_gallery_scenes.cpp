// The view kit's screens: the gallery page with its controls, the two dialog kinds, the
// snack bars and the on-screen keyboard over a page and over a dialog.

#include "screenshot_scene.h"

#include "core/theme/app_color.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/placeholder_dialog_presenter.h"
#include "core/widgets/snack_bar_service.h"

#include <QMetaObject>

namespace {

using kds::screenshots::SceneContext;

// Long enough to outlast the picture.
constexpr qint64 holdMs = 60'000;

// Built during static initialisation, before main() makes the application, which a QUrl does not
// need.
const QUrl gallery(QStringLiteral("qrc:/Kds/Screenshots/qml/KitGallery.qml"));

// Each scene opens its dialogs, snack bars or keyboard only when this returns true. After a failed
// load the scene just ends, and main() reports the failure if the view has no root object.
bool showGallery(SceneContext& scene) {
    return scene.load(gallery);
}

// Calls the page's focusField function by its name at run time, so renaming it in the QML still
// compiles here and the field is simply not focused. The argument goes as a QVariant because that
// is how an untyped QML parameter appears to the meta-object system.
void focusField(SceneContext& scene, const char* name) {
    QMetaObject::invokeMethod(scene.root(), "focusField", Q_ARG(QVariant, QString::fromLatin1(name)));
}

// Makes a new presenter on each call, so no two dialogs share one.
kds::DialogContent placeholderContent() {
    return {QUrl(QStringLiteral("qrc:/Kds/Widgets/PlaceholderDialogContent.qml")),
            std::make_shared<kds::PlaceholderDialogPresenter>()};
}

// Nothing is awaited here; the co_return alone makes the function a coroutine, which the Task
// return type needs. main() waits for the task, settles for 300 ms and then grabs the window, well
// inside the snack bar's 60,000 ms.
QCoro::Task<void> controls(SceneContext& scene) {
    if (showGallery(scene)) {
        kds::MySnackBar::show(QStringLiteral("Data reloaded successfully"), kds::AppColor::primaryColor(), holdMs);
    }
    co_return;
}

QCoro::Task<void> messageDialog(SceneContext& scene) {
    if (showGallery(scene)) {
        // The callback stays empty because the scene ends with the dialog open and OK is not
        // pressed.
        kds::DialogService::shared().show(kds::DialogModalWidget{
            .title = QStringLiteral("Authentication process failed"),
            .message = QStringLiteral("The user name or password is incorrect."),
            .onOk = {},
        });
    }
    co_return;
}

QCoro::Task<void> formDialogWithBanners(SceneContext& scene) {
    if (showGallery(scene)) {
        kds::DialogService::shared().show(
            kds::MyDialog::myAlertDialog(placeholderContent(), QStringLiteral("CHANGE TABLE"), QStringLiteral("#12")),
            false);
        // This message and the next pass a trailing true and are the banners of the scene's
        // description; the last one leaves it out and is the snack bar under the dialog.
        kds::MySnackBar::show(QStringLiteral("No notes to paste. Please copy notes first."), kds::AppColor::redColor(),
                              holdMs, true);
        kds::MySnackBar::show(QStringLiteral("Pasted"), kds::AppColor::primaryColor(), holdMs, true);
        kds::MySnackBar::show(QStringLiteral("Failed to update the table"), kds::AppColor::redColor(), holdMs);
    }
    co_return;
}

QCoro::Task<void> longTexts(SceneContext& scene) {
    if (showGallery(scene)) {
        const QString longTitle = QStringLiteral(
            "A title far too long for two lines of this dialog, which goes on and on about the kitchen, the "
            "branch, the tables and the tickets until it has to be cut");
        QString longMessage;
        for (int i = 1; i <= 30; ++i) {
            longMessage +=
                QStringLiteral("Line %1 of a server message shown as it came: <b>not bold</b> & kept.\n").arg(i);
        }
        kds::DialogService::shared().show(
            kds::DialogModalWidget{.title = longTitle, .message = longMessage.trimmed(), .onOk = {}});
        kds::MySnackBar::show(QStringLiteral("A snack bar with a long message wraps onto more lines rather than run "
                                             "off the screen, whatever the width of the display it is shown on, "
                                             "and it keeps its colour and its margins all the way."),
                              kds::AppColor::redColor(), holdMs);
    }
    co_return;
}

QCoro::Task<void> keyboardOnPage(SceneContext& scene) {
    if (showGallery(scene)) {
        // The field takes the focus before the key is pressed, so the keyboard already has a field
        // to serve.
        focusField(scene, "galleryUsername");
        kds::OnScreenKeyboard::shared().press(QStringLiteral("shift"));
    }
    co_return;
}

QCoro::Task<void> keyboardOverDialog(SceneContext& scene) {
    if (showGallery(scene)) {
        kds::DialogService::shared().show(
            kds::MyDialog::myAlertDialog({QUrl(QStringLiteral("qrc:/Kds/Screenshots/qml/GalleryFieldContent.qml")),
                                          std::make_shared<kds::PlaceholderDialogPresenter>()},
                                         QStringLiteral("CHANGE TABLE STICK")),
            false);
        // The field is part of the dialog's content, so it can be found only after show(). The
        // focus goes to the inner item held in its "input" property. If the field is not found,
        // the scene carries on without focus.
        if (QQuickItem* field = scene.find(QStringLiteral("galleryDialogField"))) {
            QMetaObject::invokeMethod(field->property("input").value<QQuickItem*>(), "forceActiveFocus");
        }
        kds::OnScreenKeyboard::shared().press(QStringLiteral("symbols"));
    }
    co_return;
}

}  // namespace

// The first argument is what --scene takes and what the file name starts with: at 1920x1080 this
// scene writes kit-controls-1920x1080.png. Keep names unique, as main() takes the first match.
KDS_SCREENSHOT_SCENE("kit-controls", "the view kit's controls and a snack bar", controls);
KDS_SCREENSHOT_SCENE("kit-message-dialog", "the message dialog", messageDialog);
KDS_SCREENSHOT_SCENE("kit-form-dialog", "a form dialog with banners above it and a snack bar under it",
                     formDialogWithBanners);
KDS_SCREENSHOT_SCENE("kit-long-texts", "long texts: a cut title, a scrolling message, a wrapped snack bar", longTexts);
KDS_SCREENSHOT_SCENE("kit-keyboard", "the on-screen keyboard over a page, shift on", keyboardOnPage);
KDS_SCREENSHOT_SCENE("kit-keyboard-dialog", "the on-screen keyboard over a dialog, symbols shown", keyboardOverDialog);
