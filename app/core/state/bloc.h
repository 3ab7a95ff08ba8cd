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
//
// Event families. An event type may name the bases it belongs to, and a handler registered
// for a base runs for every event of the family besides the event's own handlers:
//
//     struct BoardEvent { using EventBases = kds::EventBases<BoardEvent>; };
//     struct TapEvent : BoardEvent { using EventBases = kds::EventBases<TapEvent, BoardEvent>; };
//     struct MarkDone : TapEvent { qint64 id = 0; };   // inherits TapEvent's list
//
//     on(&BoardBloc::onMarkDone);   // MarkDone only
//     on(&BoardBloc::onAnyTap);     // every TapEvent, MarkDone included
//
// The handlers of one event start in the order they were registered, whatever type they
// were registered for; so a catch-all registered last starts after the specific handler.

#include "core/state/state_holder.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include <array>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kds {

// The bases an event type belongs to, for handlers registered on a base (see above). List
// the type itself first, then its bases; a type whose list does not start with itself
// (one that inherits its base's list) still dispatches as itself.
template <typename... Bases>
struct EventBases {};

namespace detail {

template <typename E>
struct EventBasesOf {
    using type = EventBases<>;
};
template <typename E>
requires requires {
    typename E::EventBases;
}
struct EventBasesOf<E> {
    using type = typename E::EventBases;
};

// One way of seeing an added event: as its own type or as one of its bases.
struct EventView {
    std::type_index type;
    const void* event;
};

template <typename E, typename... Bases>
auto eventViews(const E* event, EventBases<Bases...>) {
    static_assert((std::is_base_of_v<Bases, E> && ...), "an event's EventBases lists its own bases");
    return std::array<EventView, 1 + sizeof...(Bases)>{EventView{typeid(E), event},
                                                       EventView{typeid(Bases), static_cast<const Bases*>(event)}...};
}

}  // namespace detail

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
        using Event = std::decay_t<E>;
        if (this->isClosed()) {
            qCDebug(lcState) << this->metaObject()->className() << "dropped an event added after close";
            return;
        }
        auto shared = std::make_shared<const Event>(std::move(event));
        QMetaObject::invokeMethod(
            this,
            [this, shared] {
                const auto views = detail::eventViews(shared.get(), typename detail::EventBasesOf<Event>::type{});
                dispatch(views.data(), views.size(), shared);
            },
            Qt::QueuedConnection);
    }

protected:
    // Registers handler for events of type E, or of every type that lists E among its
    // EventBases. Several handlers may match one event; they run side by side.
    template <typename E, typename Owner>
    void on(QCoro::Task<void> (Owner::*handler)(const E&, Emitter<S>)) {
        static_assert(std::is_base_of_v<Bloc, Owner>, "handlers are members of the bloc itself");
        auto* owner = static_cast<Owner*>(this);
        m_handlers.push_back({typeid(E), [owner, handler](const void* event, Emitter<S> emit) {
                                  return (owner->*handler)(*static_cast<const E*>(event), std::move(emit));
                              }});
    }

private:
    friend class Emitter<S>;
    using Handler = std::function<QCoro::Task<void>(const void*, Emitter<S>)>;

    struct Registration {
        std::type_index type;
        Handler handler;
    };

    void emitFromHandler(S next) { this->emit(std::move(next)); }

    void dispatch(const detail::EventView* views, std::size_t viewCount, const std::shared_ptr<const void>& event) {
        const Liveness live = this->liveness();
        if (!live.isLive()) {
            return;
        }
        const char* const holderName = this->metaObject()->className();
        // Copied: a handler may register more before its first wait.
        const std::vector<Registration> registrations = m_handlers;
        bool handled = false;
        for (const Registration& registration : registrations) {
            const detail::EventView* view = nullptr;
            for (std::size_t i = 0; i < viewCount && !view; ++i) {
                // A type listed twice (itself, and first in an inherited list) runs once.
                if (views[i].type == registration.type) {
                    view = &views[i];
                }
            }
            if (!view) {
                continue;
            }
            // A handler may close or destroy the bloc before reaching its first wait.
            if (!live.isLive()) {
                return;
            }
            handled = true;
            // The aliasing pointer keeps the whole event alive while the view is used.
            run(registration.handler, std::shared_ptr<const void>(event, view->event), Emitter<S>(this, live),
                holderName);
        }
        if (!handled) {
            qCWarning(lcState) << holderName << "has no handler for event" << views[0].type.name();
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

    std::vector<Registration> m_handlers;
};

}  // namespace kds
