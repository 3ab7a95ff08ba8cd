#pragma once

// The content of a dialog whose own view is not built yet: a line saying so, drawn by
// PlaceholderDialogContent.qml. ModalContents::placeholders() makes these.

#include <QObject>
#include <QString>

namespace kds {

// Not final: QML's registration of a class it could make derives from it.
class PlaceholderDialogPresenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] QString text() const { return QStringLiteral("This dialog is not available yet."); }
};

}  // namespace kds
