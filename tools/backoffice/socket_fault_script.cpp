#include "socket_fault_script.h"

namespace kds::backoffice {

SocketFaultScript SocketFaultScript::refuse(int code, QString message) {
    SocketFaultScript script;
    script.refuseCode = code;
    script.refuseMessage = std::move(message);
    return script;
}

SocketFaultScript SocketFaultScript::silent() {
    SocketFaultScript script;
    script.noGreeting = true;
    return script;
}

SocketFaultScript SocketFaultScript::withoutSocketId() {
    SocketFaultScript script;
    script.greetingWithoutSocketId = true;
    return script;
}

SocketFaultScript SocketFaultScript::unconfirmed() {
    SocketFaultScript script;
    script.neverConfirm = true;
    return script;
}

SocketFaultScript SocketFaultScript::deafToPings() {
    SocketFaultScript script;
    script.swallowPings = true;
    return script;
}

SocketFaultScript SocketFaultScript::closingAfter(qint64 ms) {
    SocketFaultScript script;
    script.closeAfterMs = ms;
    return script;
}

SocketFaultScript SocketFaultScript::garbageFrames() {
    SocketFaultScript script;
    script.sendBinaryFrame = true;
    script.sendNonJsonFrame = true;
    return script;
}

SocketFaultScript SocketFaultScript::take(int n) const {
    SocketFaultScript script = *this;
    script.times = n;
    return script;
}

std::optional<SocketFaultScript> SocketFaultScriptRegistry::take() {
    while (!m_scripts.isEmpty()) {
        SocketFaultScript& first = m_scripts.first();
        if (first.times && *first.times <= 0) {
            m_scripts.removeFirst();
            continue;
        }
        const SocketFaultScript script = first;
        if (first.times && --*first.times <= 0) {
            m_scripts.removeFirst();
        }
        return script;
    }
    return std::nullopt;
}

}  // namespace kds::backoffice
