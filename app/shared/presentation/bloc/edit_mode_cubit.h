#pragma once

#include "core/state/cubit.h"

namespace kds {

// Whether the board is in edit mode, where the edit bar (text size, panel width) is shown.
// The top bar's edit button toggles it and the edit bar's "DONE" leaves it. It starts off on
// every run and is not stored.
class EditModeCubit final : public Cubit<bool> {
    Q_OBJECT
    Q_PROPERTY(bool active READ state NOTIFY stateChanged)

public:
    explicit EditModeCubit(QObject* parent = nullptr) : Cubit(false, parent) {}

    Q_INVOKABLE void toggle() { emit(!state()); }
    Q_INVOKABLE void exit() {
        if (state()) {
            emit(false);
        }
    }
};

}  // namespace kds
