#pragma once

// Starts a task nobody awaits. Whatever it throws is logged here: an exception must never
// leave a detached coroutine (it would end the process from inside the event loop).

#include <QCoro/QCoroTask>
#include <QString>

namespace kds {

void runDetached(QCoro::Task<void> task, QString what);

}  // namespace kds
