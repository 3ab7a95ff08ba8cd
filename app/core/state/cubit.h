#pragma once

// A state holder changed by calling its methods.
//
//     class CounterCubit : public Cubit<int> {
//     public:
//         CounterCubit() : Cubit(0) {}
//         void increment() { emit(state() + 1); }
//     };
//
// A method that awaits follows the liveness rule of StateHolder:
//
//     QCoro::Task<void> CounterCubit::load() {
//         const Liveness live = liveness();
//         auto result = co_await m_repository->count();
//         if (!live.isLive()) {
//             co_return;
//         }
//         emit(...);
//     }

#include "core/state/state_holder.h"

namespace kds {

template <std::equality_comparable S>
class Cubit : public StateHolder<S> {
public:
    explicit Cubit(S initial, QObject* parent = nullptr) : StateHolder<S>(std::move(initial), parent) {}

protected:
    using StateHolder<S>::emit;
    using StateHolder<S>::reannounce;
};

}  // namespace kds
