#pragma once

// The application's pages and what each one is made with: its QML component and a
// presenter wired to the state holders the root view provides, to the root view's page
// stack and to the dialogs.
//
//   wrapperAuth   the home page: the board for a restored session, else the login page
//   login         the login page
//   selectBranch  the branch selection page, pushed over the login page
//   dashboard     the board (a plain signed-in page until the board's views exist)

#include "core/enums/enums.h"
#include "core/widgets/page_stack.h"
#include "features/auth/presentation/pages/login_controller.h"

#include <functional>
#include <memory>

namespace kds {

class AppProviders;
class DialogService;
class ListenableFlag;
class ServiceLocator;

class AppRoutes {
public:
    struct Context {
        PageStack& pages;
        DialogService& dialogs;
        const AppProviders& providers;
        // Everything the providers do not hold (the password encryptor).
        ServiceLocator& locator;
        ListenableFlag& hasInternet;
    };

    explicit AppRoutes(Context context);

    [[nodiscard]] PageRoute wrapperAuth() const;
    [[nodiscard]] PageRoute login() const;
    [[nodiscard]] PageRoute selectBranch(BranchSelectionRequest request) const;
    [[nodiscard]] PageRoute dashboard() const;
    // The customer pick-up display for these services (none: every order), full screen.
    [[nodiscard]] PageRoute customer(QList<CustomerServiceFilter> filters) const;
    // The app menu's "Customer Display": the service choice, then, still online and with the
    // board that asked still shown, the display.
    void openCustomerDisplay() const;

private:
    // The login page in the place of every page and dialog.
    void returnToLogin() const;

    Context m_context;
};

}  // namespace kds
