#include "fault_script.h"

namespace kds::backoffice {

FaultScript FaultScript::answer(int status, QByteArray body) {
    FaultScript script;
    script.status = status;
    script.body = std::move(body);
    return script;
}

FaultScript FaultScript::dropConnection() {
    FaultScript script;
    script.drop = true;
    return script;
}

FaultScript FaultScript::holdUntilReleased() {
    FaultScript script;
    script.hold = true;
    return script;
}

FaultScript FaultScript::delayed(qint64 delayMs) {
    FaultScript script;
    script.delayMs = delayMs;
    return script;
}

FaultScript FaultScript::take(int n) const {
    FaultScript script = *this;
    script.times = n;
    return script;
}

HttpAnswer FaultScript::scriptedAnswer() const {
    return HttpAnswer{status.value_or(200), body.value_or(QByteArray()), headers};
}

void FaultScriptRegistry::add(QByteArray method, QString path, FaultScript script) {
    m_entries.append(Entry{std::move(method), std::move(path), std::move(script)});
}

std::optional<FaultScript> FaultScriptRegistry::take(const QByteArray& method, const QString& path) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (entry.path != path || (!entry.method.isEmpty() && entry.method != method)) {
            continue;
        }
        FaultScript script = entry.script;
        if (entry.script.times) {
            if (--*entry.script.times <= 0) {
                m_entries.removeAt(i);
            }
        }
        return script;
    }
    return std::nullopt;
}

void FaultScriptRegistry::clear() {
    m_entries.clear();
}

void FaultScriptRegistry::clear(const QString& path) {
    m_entries.removeIf([&](const Entry& entry) { return entry.path == path; });
}

}  // namespace kds::backoffice
