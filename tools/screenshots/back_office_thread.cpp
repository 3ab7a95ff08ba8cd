/*
 * Builds, uses and destroys a back office on one worker thread, to which callers hand closures
 * through a context object moved there. The constructor, run and the destructor wait for their
 * closure to finish, while post only queues it, so work posted earlier runs before a later run.
 * Waiting calls must come from another thread, or they deadlock.
 */
#include "back_office_thread.h"

#include "back_office_config.h"
#include "ticket_routes.h"

namespace kds {

BackOfficeThread::BackOfficeThread(const Work& setUp) {
    m_thread.setObjectName(QStringLiteral("back-office"));
    m_thread.start();
    m_context.moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        &m_context,
        [this, &setUp] {
            m_office = std::make_unique<backoffice::BackOffice>(backoffice::demoConfig());
            if (setUp) {
                setUp(*m_office);
            }
            if (m_office->listen()) {
                m_address = {m_office->baseUrl(), m_office->socketUrl()};
            }
        },
        Qt::BlockingQueuedConnection);
}

BackOfficeThread::~BackOfficeThread() {
    // Made on its thread, and let go there: its sockets belong to that thread.
    QMetaObject::invokeMethod(
        &m_context, [this] { m_office.reset(); }, Qt::BlockingQueuedConnection);
    // quit only ends the event loop; wait is needed because destroying a running QThread is fatal.
    m_thread.quit();
    m_thread.wait();
}

void BackOfficeThread::run(const Work& work) {
    QMetaObject::invokeMethod(
        &m_context, [this, &work] { work(*m_office); }, Qt::BlockingQueuedConnection);
}

void BackOfficeThread::post(Work work) {
    QMetaObject::invokeMethod(
        &m_context, [this, work = std::move(work)] { work(*m_office); }, Qt::QueuedConnection);
}

bool BackOfficeThread::displaySubscribed() {
    bool subscribed = false;
    run([&](backoffice::BackOffice& office) { subscribed = !office.ticketFeed().channels().isEmpty(); });
    return subscribed;
}

}  // namespace kds
