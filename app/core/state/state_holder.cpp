#include "core/state/state_holder.h"

namespace kds {

Q_LOGGING_CATEGORY(lcState, "kds.state")

StateHolderBase::StateHolderBase(QObject* parent) : QObject(parent) {}

StateHolderBase::~StateHolderBase() {
    // Coroutines still waiting hold the flag and learn here that the holder is gone.
    *m_live = false;
}

void StateHolderBase::close() {
    if (isClosed()) {
        return;
    }
    *m_live = false;
    onClose();
    releaseListeners();
    Q_EMIT closed();
}

}  // namespace kds
