#pragma once

// The ticket data source over the process-wide APIService, which talks to the in-process
// back office over loopback. Answers are scripted per route; what the data source sent is
// read back from the back office's request log.
//
// The mapper reports what it skips to a recorder that notes the thread it was called on,
// which shows where a ticket list was decoded.

#include "app/core/services/api_service_fixture.h"
#include "core/errors/exceptions.h"
#include "features/orders/data/datasources/order_remote_data_source_impl.h"
#include "features/orders/data/mappers/order_mapper.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace kds::test {

// The reports the mapper made, with the thread of each. Reports may come from a worker.
class SkipRecorder {
public:
    void record(const TicketSkipReport& report) {
        QMutexLocker lock(&m_mutex);
        m_reasons.append(report.reason);
        m_threads.append(QThread::currentThread());
    }

    [[nodiscard]] QStringList reasons() const {
        QMutexLocker lock(&m_mutex);
        return m_reasons;
    }
    [[nodiscard]] QList<QThread*> threads() const {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_reasons;
    QList<QThread*> m_threads;
};

// How a data source call ended: the tickets (a one-ticket answer as a list of one), the
// tables, or the exception with its kind told apart.
struct SourceOutcome {
    bool finished = false;
    std::optional<QList<OrderModel>> orders;
    std::optional<QList<TableModel>> tables;
    std::exception_ptr error;

    [[nodiscard]] QList<qint64> ids() const {
        QList<qint64> ids;
        for (const OrderModel& order : orders.value_or(QList<OrderModel>())) {
            ids.append(order->id.value_or(-1));
        }
        return ids;
    }

    // "APIMessageException", "ServerException", "NetworkException", "UnknownException" or
    // "other: <what>"; "" when it did not fail.
    [[nodiscard]] std::string errorKind() const {
        if (!error) {
            return {};
        }
        try {
            std::rethrow_exception(error);
        } catch (const APIMessageException&) {
            return "APIMessageException";
        } catch (const ServerException&) {
            return "ServerException";
        } catch (const NetworkException&) {
            return "NetworkException";
        } catch (const UnknownException&) {
            return "UnknownException";
        } catch (const std::exception& other) {
            return std::string("other: ") + other.what();
        } catch (...) {
            return "other";
        }
    }
    [[nodiscard]] QString errorMessage() const {
        try {
            std::rethrow_exception(error);
        } catch (const CommonException& caught) {
            return caught.message();
        } catch (...) {
            return {};
        }
    }
    [[nodiscard]] std::optional<int> errorStatus() const {
        try {
            std::rethrow_exception(error);
        } catch (const CommonException& caught) {
            return caught.statusCode();
        } catch (...) {
            return std::nullopt;
        }
    }
};

using SourceCall = std::shared_ptr<SourceOutcome>;

inline QCoro::Task<QList<OrderModel>> asList(QCoro::Task<OrderModel> task) {
    auto order = co_await task;
    QList<OrderModel> orders{order};
    co_return orders;
}

class OrderDataSourceTest : public ApiServiceTest {
protected:
    void SetUp() override {
        ApiServiceTest::SetUp();
        m_shared = std::shared_ptr<APIService>(std::move(m_api));
        APIService::setInstance(m_shared);
        auto mapper = std::make_shared<OrderMapper>(
            [recorder = m_skips](const TicketSkipReport& report) { recorder->record(report); });
        m_source = std::make_shared<OrderRemoteDataSourceImpl>(std::move(mapper));
    }

    void TearDown() override {
        APIService::setInstance(nullptr);
        ApiServiceTest::TearDown();
    }

    SourceCall begin(QCoro::Task<QList<OrderModel>> task) {
        auto outcome = std::make_shared<SourceOutcome>();
        driveOrders(std::move(task), outcome);
        return outcome;
    }
    SourceCall begin(QCoro::Task<OrderModel> task) { return begin(asList(std::move(task))); }
    SourceCall begin(QCoro::Task<QList<TableModel>> task) {
        auto outcome = std::make_shared<SourceOutcome>();
        driveTables(std::move(task), outcome);
        return outcome;
    }

    template <class Task>
    SourceCall finished(Task task) {
        SourceCall call = begin(std::move(task));
        wait(call);
        return call;
    }

    static void wait(const SourceCall& call) {
        ASSERT_TRUE(spinUntil([&] { return call->finished; })) << "the data source call did not end";
    }

    // Answers every request to path with status and body.
    void answer(const QString& path, int status, const QByteArray& body) {
        m_backOffice.script({}, path, backoffice::FaultScript::answer(status, body));
    }
    // Holds requests to path until released, then answers them with body.
    void holdThenAnswer(const QString& path, const QByteArray& body) {
        backoffice::FaultScript script = backoffice::FaultScript::answer(200, body);
        script.hold = true;
        m_backOffice.script({}, path, script);
    }

    std::shared_ptr<SkipRecorder> m_skips = std::make_shared<SkipRecorder>();
    std::shared_ptr<APIService> m_shared;
    std::shared_ptr<OrderRemoteDataSourceImpl> m_source;

private:
    static QCoro::Task<void> driveOrders(QCoro::Task<QList<OrderModel>> task, SourceCall outcome) {
        try {
            auto orders = co_await task;
            outcome->orders = std::move(orders);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->finished = true;
    }
    static QCoro::Task<void> driveTables(QCoro::Task<QList<TableModel>> task, SourceCall outcome) {
        try {
            auto tables = co_await task;
            outcome->tables = std::move(tables);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->finished = true;
    }
};

// Ticket JSON in the server's form: a ticket with one readable item.
inline QByteArray ticketJson(qint64 id) {
    const QByteArray text = QByteArray::number(id);
    return "{\"id\":" + text + ",\"daily_number\":\"" + text + "\",\"TicketItem_\":{\"" + text + "1\":{\"id\":" + text
           + "1,\"qty\":\"1\",\"menu_name\":\"Soup\"}}}";
}

// {"status": "SUCCESS", "result": {"Ticket_": {<id>: ticket, ..., "ordinal": [...]}}} with the
// tickets listed in the reverse of their key order by "ordinal".
inline QByteArray actionAnswer(const QList<qint64>& ids) {
    QByteArray map = "{";
    QByteArray ordinal = "[";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        map += "\"" + QByteArray::number(ids[i]) + "\":" + ticketJson(ids[i]) + ",";
        ordinal += QByteArray(i ? "," : "") + "\"" + QByteArray::number(ids[ids.size() - 1 - i]) + "\"";
    }
    map += "\"ordinal\":" + ordinal + "]}";
    return "{\"status\":\"SUCCESS\",\"message\":\"Success\",\"result\":{\"Ticket_\":" + map + "}}";
}

}  // namespace kds::test
