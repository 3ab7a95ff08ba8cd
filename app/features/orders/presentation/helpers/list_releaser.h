#pragma once

// Lets the board's replaced ticket lists go on a worker thread.
//
// Freeing a thousand decoded tickets takes milliseconds, too long for the UI thread, which
// is where a replaced board would otherwise let them go. The board retires every list it
// stops showing. Other holders on the UI thread (a view reading the board, a handler still
// running with an older board) may keep a copy of the list a while; at each sweep, a list
// the releaser alone still holds goes to a pool thread, which frees its tickets there, and
// a list still shared waits for a later sweep. Nothing is copied: a retired list is one
// more reference to the same data, and the tickets are implicitly shared values whose
// reference counts may drop on any thread.
//
// Owned and used by one thread.

#include <QList>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <utility>
#include <vector>

namespace kds {

template <typename T>
class ListReleaser {
public:
    // On the given pool, or on Qt's global one.
    explicit ListReleaser(QThreadPool* pool = nullptr) : m_pool(pool ? pool : QThreadPool::globalInstance()) {}
    ListReleaser(const ListReleaser&) = delete;
    ListReleaser& operator=(const ListReleaser&) = delete;
    // What is still shared goes to the pool as well: its last holder frees it, wherever
    // that is. Once the pool is gone (the end of the process) the lists go here.
    ~ListReleaser() { handOver(std::exchange(m_retired, {})); }

    // Keeps a reference to a list its holder replaced. An empty list costs nothing to free
    // and is not kept; a list already retired is kept once.
    void retire(const QList<T>& list) {
        if (list.isEmpty()) {
            return;
        }
        const bool known =
            std::ranges::any_of(m_retired, [&](const QList<T>& kept) { return kept.isSharedWith(list); });
        if (!known) {
            m_retired.push_back(list);
        }
    }

    // Hands every retired list that no one else holds to the pool.
    void sweep() {
        std::vector<QList<T>> free;
        std::erase_if(m_retired, [&](QList<T>& list) {
            if (!list.isDetached()) {
                return false;
            }
            free.push_back(std::move(list));
            return true;
        });
        handOver(std::move(free));
    }

    // Lists retired and not handed over yet.
    [[nodiscard]] std::size_t retiredCount() const { return m_retired.size(); }
    // Lists handed to the pool so far.
    [[nodiscard]] std::size_t handedOverCount() const { return m_handedOver; }

private:
    // Lets its lists go on the thread that runs it, not on the one that deletes it.
    class Release final : public QRunnable {
    public:
        explicit Release(std::vector<QList<T>> lists) : m_lists(std::move(lists)) {}
        void run() override { m_lists.clear(); }

    private:
        std::vector<QList<T>> m_lists;
    };

    void handOver(std::vector<QList<T>> lists) {
        if (lists.empty() || !m_pool) {
            return;
        }
        m_handedOver += lists.size();
        m_pool->start(new Release(std::move(lists)));
    }

    QPointer<QThreadPool> m_pool;
    std::vector<QList<T>> m_retired;
    std::size_t m_handedOver = 0;
};

}  // namespace kds
