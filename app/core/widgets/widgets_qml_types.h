#pragma once

// The view kit's C++ types as the module Kds.Widgets declares them to QML (and to
// qmllint). The classes live in the application's library, which carries no QML module,
// so each is named here as a foreign type of the module:
//
//   OnScreenKeyboard           singleton, OnScreenKeyboard::shared()
//   DialogService              singleton, DialogService::shared()
//   SnackBarService            singleton, SnackBarService::shared()
//   SyncFailureToast           singleton, SyncFailureToast::shared()
//   ConnectionBannerPresenter  singleton, ConnectionBanner::shared()
//   Navigator                  singleton, pops routes of NavigationService::instance()
//   OnScreenKeyboardBinding    binds a text field to the keyboard
//   SwipeArea                  turns the board's pages on a fast swipe
//   EntryTween                 a new item's tween timed from when it was made
//   TextFormFieldPresenter     the look of TextFormFieldWidget's text and eye
//   PageStack                  the root view's pages (MyApp's `pages`), for PageStackView
//   PlaceholderDialogPresenter the content of PlaceholderDialogContent
//
// Those that C++ makes and hands to a view are uncreatable in QML.
// The singletons are the process's services, the same object in every engine; each stays
// C++'s, so no engine deletes it.

#include "core/services/navigation_service.h"
#include "core/widgets/connection_banner.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/entry_tween.h"
#include "core/widgets/navigator_qml.h"
#include "core/widgets/on_screen_keyboard.h"
#include "core/widgets/on_screen_keyboard_binding.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/placeholder_dialog_presenter.h"
#include "core/widgets/snack_bar_service.h"
#include "core/widgets/swipe_area.h"
#include "core/widgets/sync_failure_toast.h"
#include "core/widgets/text_form_field_presenter.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace kds::qml {

template <class T>
T* processService(T& service) {
    QQmlEngine::setObjectOwnership(&service, QQmlEngine::CppOwnership);
    return &service;
}

struct OnScreenKeyboardType {
    Q_GADGET
    QML_FOREIGN(kds::OnScreenKeyboard)
    QML_NAMED_ELEMENT(OnScreenKeyboard)
    QML_SINGLETON

public:
    static kds::OnScreenKeyboard* create(QQmlEngine*, QJSEngine*) { return processService(OnScreenKeyboard::shared()); }
};

struct DialogServiceType {
    Q_GADGET
    QML_FOREIGN(kds::DialogService)
    QML_NAMED_ELEMENT(DialogService)
    QML_SINGLETON

public:
    static kds::DialogService* create(QQmlEngine*, QJSEngine*) { return processService(DialogService::shared()); }
};

struct SnackBarServiceType {
    Q_GADGET
    QML_FOREIGN(kds::SnackBarService)
    QML_NAMED_ELEMENT(SnackBarService)
    QML_SINGLETON

public:
    static kds::SnackBarService* create(QQmlEngine*, QJSEngine*) { return processService(SnackBarService::shared()); }
};

struct SyncFailureToastType {
    Q_GADGET
    QML_FOREIGN(kds::SyncFailureToast)
    QML_NAMED_ELEMENT(SyncFailureToast)
    QML_SINGLETON

public:
    static kds::SyncFailureToast* create(QQmlEngine*, QJSEngine*) { return processService(SyncFailureToast::shared()); }
};

// Made when a view first shows the banner: it follows the socket, the queue and the
// connectivity services, which start-up has made by then.
struct ConnectionBannerType {
    Q_GADGET
    QML_FOREIGN(kds::ConnectionBanner)
    QML_NAMED_ELEMENT(ConnectionBannerPresenter)
    QML_SINGLETON

public:
    static kds::ConnectionBanner* create(QQmlEngine*, QJSEngine*) { return processService(ConnectionBanner::shared()); }
};

struct NavigatorType {
    Q_GADGET
    QML_FOREIGN(kds::NavigatorQml)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON

public:
    // Like the service it faces, it lives until the process ends.
    static kds::NavigatorQml* create(QQmlEngine*, QJSEngine*) {
        static auto* const navigator = new NavigatorQml(NavigationService::instance());
        return processService(*navigator);
    }
};

struct OnScreenKeyboardBindingType {
    Q_GADGET
    QML_FOREIGN(kds::OnScreenKeyboardBinding)
    QML_NAMED_ELEMENT(OnScreenKeyboardBinding)
};

struct SwipeAreaType {
    Q_GADGET
    QML_FOREIGN(kds::SwipeArea)
    QML_NAMED_ELEMENT(SwipeArea)
};

struct EntryTweenType {
    Q_GADGET
    QML_FOREIGN(kds::EntryTween)
    QML_NAMED_ELEMENT(EntryTween)
};

struct TextFormFieldPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::TextFormFieldPresenter)
    QML_NAMED_ELEMENT(TextFormFieldPresenter)
};

struct PageStackType {
    Q_GADGET
    QML_FOREIGN(kds::PageStack)
    QML_NAMED_ELEMENT(PageStack)
    QML_UNCREATABLE("The root view's pages come from MyApp.")
};

struct PlaceholderDialogPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::PlaceholderDialogPresenter)
    QML_NAMED_ELEMENT(PlaceholderDialogPresenter)
    QML_UNCREATABLE("Made by the dialog that shows it.")
};

}  // namespace kds::qml
