#pragma once

// A small bloc in the shape the application's blocs take: plain event structs, one
// member coroutine per event, a fake source whose answers the test releases.

#include "core/state/bloc.h"

#include "support/gate.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace kds::test {

struct CounterState {
    int value = 0;
    bool loading = false;

    bool operator==(const CounterState&) const = default;
};

struct Increment {
    int by = 1;
};
// Adds what the source answers; waits for it.
struct Load {};
// Keeps its emitter beyond the end of its handler.
struct Leak {};
struct Explode {};
struct ExplodeLater {};
struct Unhandled {};

class CounterBloc : public Bloc<CounterState> {
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY stateChanged)

public:
    explicit CounterBloc(Gate<int>& source) : Bloc(CounterState{}), m_source(source) {
        on(&CounterBloc::onIncrement);
        on(&CounterBloc::onLoad);
        on(&CounterBloc::onLeak);
        on(&CounterBloc::onExplode);
        on(&CounterBloc::onExplodeLater);
    }

    [[nodiscard]] int value() const { return state().value; }

    std::optional<Emitter<CounterState>> leaked;

private:
    QCoro::Task<void> onIncrement(const Increment& event, Emitter<CounterState> emit) {
        CounterState next = state();
        next.value += event.by;
        emit(next);
        co_return;
    }

    QCoro::Task<void> onLoad(const Load&, Emitter<CounterState> emit) {
        CounterState loading = state();
        loading.loading = true;
        emit(loading);
        const int answer = co_await m_source.wait();
        if (!emit.isLive()) {
            co_return;
        }
        // Another handler may have changed the state meanwhile: start from the current one.
        CounterState next = emit.state();
        next.value += answer;
        next.loading = false;
        emit(next);
    }

    QCoro::Task<void> onLeak(const Leak&, Emitter<CounterState> emit) {
        leaked = emit;
        co_return;
    }

    QCoro::Task<void> onExplode(const Explode&, Emitter<CounterState> emit) {
        emit(CounterState{-1, false});
        throw std::runtime_error("handler failed");
        co_return;
    }

    QCoro::Task<void> onExplodeLater(const ExplodeLater&, Emitter<CounterState> emit) {
        leaked = emit;
        const int answer = co_await m_source.wait();
        emit(CounterState{answer, false});
    }

    Gate<int>& m_source;
};

}  // namespace kds::test
