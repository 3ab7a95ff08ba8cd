#pragma once

// A state holder changed by events.
//
// Events are plain structs, dispatched by their exact type. A concrete bloc registers one
// member coroutine per event type in its constructor; add() posts the event to the event
// loop, and when it is taken up every handler registered for its type starts as its own
// coroutine, so several handlers may be waiting at once.
//
//     struct Refresh { bool operator==(const Refresh&) const = default; };
//
//     class BoardBloc : public Bloc<BoardState> {
//     public:
//         BoardBloc() : Bloc(BoardState{}) { on(&BoardBloc::onRefresh); }
//     private:
//         QCoro::Task<void> onRefresh(const Refresh& event, Emitter<BoardState> emit) {
//             emit(state().loading());
//             auto result = co_await m_repository->fetch();
//             if (!emit.isLive()) {
//                 co_return;          // closed, or the bloc is gone: touch nothing
//             }
//             emit(emit.state().withTickets(*result));   // re-read after the wait
//         }
//     };
//
// The Emitter is the handler's own: it drops states once its handler has finished or the
// bloc is closed, so a callback kept beyond the handler cannot change the state later.
// The event stays alive until its handlers finish. An exception leaving a handler is
// caught and logged; it never reaches the event loop.

#include "core/state/state_holder.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace kds {

template <std::equality_comparable S>
class Bloc;

template <std::equality_comparable S>
class Emitter {
public:
    // Emits through the bloc (equal states are still dropped) while live; else nothing.
    void operator()(S next) const {
        if (isLive()) {
            m_bloc->emitFromHandler(std::move(next));
        }
    }

    // False once the handler has finished or the bloc was closed or destroyed.
    [[nodiscard]] bool isLive() const { return m_holder.isLive() && *m_run; }

    // The bloc's current state. Only while live.
    [[nodiscard]] S state() const {
        Q_ASSERT(m_holder.isLive());
        return m_bloc->state();
    }

private:
    friend class Bloc<S>;

    Emitter(Bloc<S>* bloc, Liveness holder)
        : m_bloc(bloc), m_holder(std::move(holder)), m_run(std::make_shared<bool>(true)) {}

    void finish() const { *m_run = false; }

    Bloc<S>* m_bloc;
    Liveness m_holder;
    std::shared_ptr<bool> m_run;
};

template <std::equality_comparable S>
class Bloc : public StateHolder<S> {
public:
    explicit Bloc(S initial, QObject* parent = nullptr) : StateHolder<S>(std::move(initial), parent) {}

    // Queues event; its handlers start on a later turn of the event loop, never inside
    // this call. Dropped when the bloc is closed before then.
    template <typename E>
    void add(E event) {
        if (this->isClosed()) {
            qCDebug(lcState) << this->metaObject()->className() << "dropped an event added after close";
            return;
        }
        std::shared_ptr<const void> shared = std::make_shared<const std::decay_t<E>>(std::move(event));
        QMetaObject::invokeMethod(
            this, [this, shared] { dispatch(typeid(std::decay_t<E>), shared); }, Qt::QueuedConnection);
    }

protected:
    // Registers handler for events of type E; several handlers per type run side by side.
    template <typename E, typename Owner>
    void on(QCoro::Task<void> (Owner::*handler)(const E&, Emitter<S>)) {
        static_assert(std::is_base_of_v<Bloc, Owner>, "handlers are members of the bloc itself");
        auto* owner = static_cast<Owner*>(this);
        m_handlers[typeid(E)].push_back([owner, handler](const void* event, Emitter<S> emit) {
            return (owner->*handler)(*static_cast<const E*>(event), std::move(emit));
        });
    }

private:
    friend class Emitter<S>;
    using Handler = std::function<QCoro::Task<void>(const void*, Emitter<S>)>;

    void emitFromHandler(S next) { this->emit(std::move(next)); }

    void dispatch(std::type_index type, const std::shared_ptr<const void>& event) {
        const Liveness live = this->liveness();
        if (!live.isLive()) {
            return;
        }
        const char* const holderName = this->metaObject()->className();
        const auto found = m_handlers.find(type);
        if (found == m_handlers.end() || found->second.empty()) {
            qCWarning(lcState) << holderName << "has no handler for event" << type.name();
            return;
        }
        const std::vector<Handler> handlers = found->second;
        for (const Handler& handler : handlers) {
            // A handler may close or destroy the bloc before reaching its first wait.
            if (!live.isLive()) {
                return;
            }
            run(handler, event, Emitter<S>(this, live), holderName);
        }
    }

    // Owns the event and the emitter for the whole run of one handler.
    static QCoro::Task<void> run(Handler handler, std::shared_ptr<const void> event, Emitter<S> emit,
                                 const char* holderName) {
        try {
            co_await handler(event.get(), emit);
        } catch (const std::exception& error) {
            qCWarning(lcState) << holderName << "event handler failed:" << error.what();
        } catch (...) {
            qCWarning(lcState) << holderName << "event handler failed with an unknown error";
        }
        emit.finish();
    }

    std::unordered_map<std::type_index, std::vector<Handler>> m_handlers;
};

}  // namespace kds
