#pragma once

// The common part of Cubit and Bloc: one current state, replaced only by emitting a new
// one, with listeners told of every change.
//
// Rules every holder follows:
// - state() is a copy; a holder never edits its state in place, it copies, changes the
//   copy and emits it.
// - emit drops a state equal to the current one, and everything after close(); a change
//   passes through onChange before it is published.
// - A coroutine of a holder takes a Liveness before its first co_await and checks it
//   after every co_await before touching the holder: the holder may have been closed or
//   even destroyed meanwhile. When it is still live, it re-reads state() rather than
//   using a copy taken before the wait.
//
// Templates cannot carry Q_OBJECT, so the signals live in the non-template base;
// concrete holders add Q_OBJECT and their own Q_PROPERTYs (NOTIFY stateChanged).

#include <QLoggingCategory>
#include <QObject>

#include <concepts>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace kds {

Q_DECLARE_LOGGING_CATEGORY(lcState)

// Tells a waiting coroutine whether its holder (or its handler run) still accepts
// states. Safe to ask after the holder is gone.
class Liveness {
public:
    Liveness() = default;
    explicit Liveness(std::shared_ptr<const bool> live) : m_live(std::move(live)) {}

    [[nodiscard]] bool isLive() const { return m_live && *m_live; }

private:
    std::shared_ptr<const bool> m_live;
};

// A registration made by listen(); unregisters when destroyed or reset. Outliving its
// holder is harmless.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset() {
        if (m_cancel) {
            std::exchange(m_cancel, {})();
        }
    }

private:
    std::function<void()> m_cancel;
};

class StateHolderBase : public QObject {
    Q_OBJECT

public:
    explicit StateHolderBase(QObject* parent = nullptr);
    ~StateHolderBase() override;

    [[nodiscard]] bool isClosed() const { return !*m_live; }

    // Ends the holder: later emits and events are dropped, listeners are released and
    // every waiting coroutine sees that it is no longer live. Closing twice does nothing.
    void close();

    [[nodiscard]] Liveness liveness() const { return Liveness(m_live); }

Q_SIGNALS:
    void stateChanged();
    void closed();

protected:
    // Runs once, inside the first close(), before listeners are released.
    virtual void onClose() {}
    virtual void releaseListeners() = 0;

private:
    std::shared_ptr<bool> m_live = std::make_shared<bool>(true);
};

template <std::equality_comparable S>
class StateHolder : public StateHolderBase {
public:
    using State = S;
    using Listener = std::function<void(const S&)>;

    explicit StateHolder(S initial, QObject* parent = nullptr) : StateHolderBase(parent), m_state(std::move(initial)) {}

    [[nodiscard]] S state() const { return m_state; }

    // listener(state) runs after every change, synchronously inside emit, in the order
    // of registration.
    [[nodiscard]] Subscription listen(Listener listener) {
        if (isClosed()) {
            return {};
        }
        const quint64 id = m_nextListenerId++;
        m_listeners->emplace(id, std::move(listener));
        std::weak_ptr<std::map<quint64, Listener>> registry = m_listeners;
        return Subscription([registry, id] {
            if (const auto listeners = registry.lock()) {
                listeners->erase(id);
            }
        });
    }

protected:
    void emit(S next) {
        if (isClosed()) {
            qCDebug(lcState) << metaObject()->className() << "dropped a state emitted after close";
            return;
        }
        if (next == m_state) {
            return;
        }
        // The hook sees the change before anyone else does; what it throws must not stop
        // the change itself.
        try {
            onChange(m_state, next);
        } catch (const std::exception& error) {
            qCWarning(lcState) << metaObject()->className() << "change hook failed:" << error.what();
        } catch (...) {
            qCWarning(lcState) << metaObject()->className() << "change hook failed";
        }
        if (isClosed()) {
            return;
        }
        m_state = std::move(next);
        announce();
    }

    // Runs inside every emit that changes the state, before the new state is set and
    // before stateChanged or any listener runs: state() still gives `current`. Holders use
    // it to bring others in line with the new state first (the board's selection). It must
    // not emit on this holder.
    virtual void onChange(const S& current, const S& next) {
        (void)current;
        (void)next;
    }

    // Tells every listener the current state again, though it did not change.
    void reannounce() {
        if (!isClosed()) {
            announce();
        }
    }

private:
    void announce() {
        // Everything the loop needs is held locally: a listener may emit again, listen,
        // cancel a subscription, close the holder or even destroy it.
        const Liveness live = liveness();
        const char* const holderName = metaObject()->className();
        const auto registry = m_listeners;
        const S current = m_state;
        Q_EMIT stateChanged();
        const auto listeners = *registry;
        for (const auto& [id, listener] : listeners) {
            if (!live.isLive()) {
                return;
            }
            if (!registry->contains(id)) {
                continue;
            }
            try {
                listener(current);
            } catch (const std::exception& error) {
                qCWarning(lcState) << holderName << "listener failed:" << error.what();
            } catch (...) {
                qCWarning(lcState) << holderName << "listener failed";
            }
        }
    }

    void releaseListeners() override { m_listeners->clear(); }

    S m_state;
    std::shared_ptr<std::map<quint64, Listener>> m_listeners = std::make_shared<std::map<quint64, Listener>>();
    quint64 m_nextListenerId = 1;
};

}  // namespace kds
