// Replaced lists freed off the calling thread: with values whose destructors note the thread
// they die on, a retired list dies on a pool thread, and only once nothing else holds it.

#include "features/orders/presentation/helpers/list_releaser.h"

#include <QList>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace kds::test {
namespace {

// Where the values of one list died.
struct Deaths {
    std::mutex mutex;
    std::vector<QThread*> threads;

    std::vector<QThread*> seen() {
        const std::scoped_lock lock(mutex);
        return threads;
    }
};

// A value that notes the thread its last copy dies on.
struct Mortal {
    std::shared_ptr<Deaths> deaths;

    Mortal() = default;
    explicit Mortal(std::shared_ptr<Deaths> record) : deaths(std::move(record)) {}
    Mortal(const Mortal&) = default;
    Mortal(Mortal&&) noexcept = default;
    Mortal& operator=(const Mortal&) = default;
    Mortal& operator=(Mortal&&) noexcept = default;
    ~Mortal() {
        if (deaths) {
            const std::scoped_lock lock(deaths->mutex);
            deaths->threads.push_back(QThread::currentThread());
        }
    }
};

class ListReleaserTest : public testing::Test {
protected:
    // n values recording into `deaths`, in a list of their own.
    QList<Mortal> mortals(int n) {
        QList<Mortal> list;
        list.reserve(n);
        for (int i = 0; i < n; ++i) {
            list.emplaceBack(deaths);
        }
        return list;
    }

    // Every value died, and none on this thread.
    void expectAllDiedOnAWorker(std::size_t n) {
        pool.waitForDone();
        const std::vector<QThread*> threads = deaths->seen();
        ASSERT_EQ(threads.size(), n);
        for (QThread* thread : threads) {
            EXPECT_NE(thread, QThread::currentThread());
        }
    }

    std::shared_ptr<Deaths> deaths = std::make_shared<Deaths>();
    QThreadPool pool;
};

TEST_F(ListReleaserTest, AListNobodyElseHoldsDiesOnAPoolThreadAtTheSweep) {
    ListReleaser<Mortal> releaser(&pool);
    {
        QList<Mortal> shown = mortals(50);
        releaser.retire(shown);
    }
    EXPECT_TRUE(deaths->seen().empty());
    EXPECT_EQ(releaser.retiredCount(), 1u);

    releaser.sweep();
    EXPECT_EQ(releaser.retiredCount(), 0u);
    EXPECT_EQ(releaser.handedOverCount(), 1u);
    expectAllDiedOnAWorker(50);
}

TEST_F(ListReleaserTest, AListStillHeldElsewhereWaitsForTheSweepAfterItsLastOtherHolder) {
    ListReleaser<Mortal> releaser(&pool);
    QList<Mortal> viewCopy = mortals(20);
    releaser.retire(viewCopy);
    // Retired again by a later replacement (a board shown twice): kept once, or the two
    // references would keep each other from ever being the last.
    releaser.retire(QList<Mortal>(viewCopy));
    EXPECT_EQ(releaser.retiredCount(), 1u);

    releaser.sweep();
    EXPECT_EQ(releaser.retiredCount(), 1u);
    EXPECT_EQ(releaser.handedOverCount(), 0u);

    // The view lets go on this thread; the releaser's reference keeps the values alive.
    viewCopy = {};
    pool.waitForDone();
    EXPECT_TRUE(deaths->seen().empty());

    releaser.sweep();
    EXPECT_EQ(releaser.retiredCount(), 0u);
    expectAllDiedOnAWorker(20);
}

TEST_F(ListReleaserTest, EmptyListsAreNotKeptAndTheEndHandsOverWhatIsLeft) {
    {
        ListReleaser<Mortal> releaser(&pool);
        releaser.retire({});
        QList<Mortal> reserved;
        reserved.reserve(8);
        releaser.retire(reserved);
        EXPECT_EQ(releaser.retiredCount(), 0u);

        releaser.retire(mortals(5));
        EXPECT_EQ(releaser.retiredCount(), 1u);
    }
    expectAllDiedOnAWorker(5);
}

}  // namespace
}  // namespace kds::test
