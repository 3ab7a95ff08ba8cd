#pragma once

// The root view's C++ type as the module Kds.App declares it to QML (and to qmllint):
// MyApp, which start-up makes and hands to MyApp.qml as its `app`, named MyAppPresenter in
// QML, where MyApp is the root view itself. The class lives in the application's library,
// which carries no QML module, so it is named here as a foreign type of the module.

#include "my_app.h"

#include <QtQml/qqml.h>

namespace kds::qml {

struct MyAppType {
    Q_GADGET
    QML_FOREIGN(kds::MyApp)
    QML_NAMED_ELEMENT(MyAppPresenter)
    QML_UNCREATABLE("Start-up makes the root view's MyApp.")
};

}  // namespace kds::qml
