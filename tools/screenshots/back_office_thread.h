#pragma once

// The local back office on a thread of its own, with an event loop there: it answers the
// display and writes its pushes while the display's UI thread is busy, as a server on another
// machine does, as fast as the socket takes them. A back office on the display's own thread
// writes its next piece only when the display lets it run, so it can never outrun the display.
//
//     BackOfficeThread office([](backoffice::BackOffice& o) { o.tickets().clear(); });
//     RootViewDriver driver(office.address());
//     office.post([ids](backoffice::BackOffice& o) { o.ticketFeed().publish(ids); });

#include "back_office.h"
#include "root_view_driver.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace kds {

class BackOfficeThread {
public:
    using Work = std::function<void(backoffice::BackOffice&)>;

    // The demo's back office, given its tickets by setUp on its thread before it listens.
    explicit BackOfficeThread(const Work& setUp = {});
    ~BackOfficeThread();
    BackOfficeThread(const BackOfficeThread&) = delete;
    BackOfficeThread& operator=(const BackOfficeThread&) = delete;

    // Where it listens; empty when it found no free port.
    [[nodiscard]] const RootViewDriver::BackOfficeAddress& address() const { return m_address; }

    // Runs work on the office's thread and waits for it.
    void run(const Work& work);
    // Runs work there without waiting.
    void post(Work work);

    // Whether a display has subscribed to its socket's ticket feed.
    [[nodiscard]] bool displaySubscribed();

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<backoffice::BackOffice> m_office;
    RootViewDriver::BackOfficeAddress m_address;
};

}  // namespace kds
