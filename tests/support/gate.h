#pragma once

// A test-controlled completion point for fake asynchronous calls.
//
//     Gate<Result<Board>> fetched;
//     QCoro::Task<Result<Board>> FakeRepository::fetch() {
//         auto result = co_await fetched.wait();
//         co_return result;
//     }
//     ...
//     fetched.open(Board{...});       // the waiting coroutines resume inside this call
//
// Every coroutine waiting on the gate resumes, in the order it began waiting, inside
// open() or fail(); waiting on a gate that is already open completes at once. reset()
// closes it again for the next round.

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kds::test {

template <typename T = void>
class Gate {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct Shared {
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

        [[nodiscard]] bool await_ready() const noexcept { return m_shared->value || m_shared->error; }
        void await_suspend(std::coroutine_handle<> waiting) { m_shared->waiters.push_back(waiting); }
        T await_resume() const {
            if (m_shared->error) {
                std::rethrow_exception(m_shared->error);
            }
            if constexpr (!std::is_void_v<T>) {
                return *m_shared->value;
            }
        }

    private:
        std::shared_ptr<Shared> m_shared;
    };

    [[nodiscard]] Awaiter wait() { return Awaiter(m_shared); }

    template <typename U = T>
    requires(!std::is_void_v<U>) void open(U value) {
        m_shared->value.emplace(std::move(value));
        resumeAll();
    }

    void open() requires std::is_void_v<T> {
        m_shared->value.emplace();
        resumeAll();
    }

    // The waiting coroutines resume with error thrown from their co_await.
    template <typename E>
    void fail(E error) {
        m_shared->error = std::make_exception_ptr(std::move(error));
        resumeAll();
    }

    void reset() {
        m_shared->value.reset();
        m_shared->error = nullptr;
    }

    [[nodiscard]] int waiting() const { return static_cast<int>(m_shared->waiters.size()); }
    [[nodiscard]] bool isOpen() const { return m_shared->value || m_shared->error; }

private:
    void resumeAll() {
        // Taken out first: a resumed coroutine may wait on this gate again.
        auto waiters = std::exchange(m_shared->waiters, {});
        // Kept alive by this call even if a resumed coroutine destroys the gate.
        const auto keep = m_shared;
        for (const auto waiter : waiters) {
            waiter.resume();
        }
    }

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace kds::test
