#pragma once

// The sign-in pages' C++ types as the module Kds.Auth declares them to QML (and to
// qmllint). The classes live in the application's library, which carries no QML module,
// so each is named here as a foreign type of the module. The app's routes make them and
// hand them to the pages, so none can be made in QML.
//
//   WrapperAuthController   the home page
//   LoginController         the login page
//   SelectBranchController  the branch selection page
//   BranchListModel         its branches

#include "features/auth/presentation/pages/branch_list_model.h"
#include "features/auth/presentation/pages/login_controller.h"
#include "features/auth/presentation/pages/select_branch_controller.h"
#include "features/auth/presentation/pages/wrapper_auth_controller.h"

#include <QtQml/qqml.h>

namespace kds::qml {

struct WrapperAuthControllerType {
    Q_GADGET
    QML_FOREIGN(kds::WrapperAuthController)
    QML_NAMED_ELEMENT(WrapperAuthController)
    QML_UNCREATABLE("The app's routes make the page's presenter.")
};

struct LoginControllerType {
    Q_GADGET
    QML_FOREIGN(kds::LoginController)
    QML_NAMED_ELEMENT(LoginController)
    QML_UNCREATABLE("The app's routes make the page's presenter.")
};

struct SelectBranchControllerType {
    Q_GADGET
    QML_FOREIGN(kds::SelectBranchController)
    QML_NAMED_ELEMENT(SelectBranchController)
    QML_UNCREATABLE("The app's routes make the page's presenter.")
};

struct BranchListModelType {
    Q_GADGET
    QML_FOREIGN(kds::BranchListModel)
    QML_NAMED_ELEMENT(BranchListModel)
    QML_UNCREATABLE("The branch selection page's presenter holds its branches.")
};

}  // namespace kds::qml
