#pragma once

// A loopback HTTP server on a thread of its own that writes its one answer as fast as the
// socket takes it, as a real server does. A server on the client's own event loop writes its
// next piece only when the client lets it run, so it can never outrun the client; this one
// can, which is what a body that never ends, a broken transfer or a flood needs to show.
//
// It answers every connection the same way: the head, then the body (endless filler, so
// many bytes of filler, or given bytes; chunked or not), then, as told, closes the
// connection or keeps it open until the client closes it. It notes when the client has
// closed or reset the connection, so that a test can tell that an ended call really let go
// of it.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kds::test {

struct FeederAnswer {
    // The status line and headers, each ending in CRLF, without the blank line after them.
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // The body: these bytes when set; else so many bytes of filler; else filler without end.
    std::optional<QByteArray> bytes;
    std::optional<qint64> fillerBytes;
    // Frames the body as chunks (and adds the header that says so).
    bool chunked = false;
    // Writes one body byte for each release() instead of writing freely.
    bool trickle = false;
    // Closes the connection once the body is written; else waits for the client to close it.
    bool closeAfterBody = false;
    // Resets the connection (a TCP RST, as a crashed server's kernel sends) once the body is
    // written.
    bool resetAfterBody = false;

    // Copies with one thing changed, for tables of answers.
    [[nodiscard]] FeederAnswer withHead(QByteArray value) const {
        return with([&](FeederAnswer& a) { a.head = std::move(value); });
    }
    [[nodiscard]] FeederAnswer withBytes(QByteArray value) const {
        return with([&](FeederAnswer& a) { a.bytes = std::move(value); });
    }
    [[nodiscard]] FeederAnswer withFiller(qint64 size) const {
        return with([&](FeederAnswer& a) { a.fillerBytes = size; });
    }
    [[nodiscard]] FeederAnswer inChunks() const {
        return with([](FeederAnswer& a) { a.chunked = true; });
    }
    [[nodiscard]] FeederAnswer trickled() const {
        return with([](FeederAnswer& a) { a.trickle = true; });
    }
    [[nodiscard]] FeederAnswer closedAfterBody() const {
        return with([](FeederAnswer& a) { a.closeAfterBody = true; });
    }
    [[nodiscard]] FeederAnswer resetAfterBodyWritten() const {
        return with([](FeederAnswer& a) { a.resetAfterBody = true; });
    }

private:
    template <typename Change>
    [[nodiscard]] FeederAnswer with(Change change) const {
        FeederAnswer copy = *this;
        change(copy);
        return copy;
    }
};

class HttpFeeder {
public:
    using Clock = std::chrono::steady_clock;

    explicit HttpFeeder(FeederAnswer answer);
    ~HttpFeeder();
    HttpFeeder(const HttpFeeder&) = delete;
    HttpFeeder& operator=(const HttpFeeder&) = delete;

    // Listens on a free loopback port and starts the thread; false when it cannot.
    bool start();
    [[nodiscard]] QString baseUrl() const;

    // Body bytes the socket has taken so far, over every connection.
    [[nodiscard]] qint64 bodyBytesWritten() const { return m_written.load(); }
    // Whether the client has closed or reset a connection this feeder answered on.
    [[nodiscard]] bool sawClientClose() const { return m_clientClosed.load(); }
    [[nodiscard]] int connections() const { return m_connections.load(); }

    // For a trickle: lets one more body byte go.
    void release();

private:
    void run();
    void serve(int socket);
    // Writes all of data unless the client goes; false once it has.
    bool writeAll(int socket, const char* data, qint64 size);
    // Waits for bytes from the client and adds them to into (when given); false once the
    // client has gone, or on stop.
    bool receive(int socket, QByteArray* into);
    bool writeBody(int socket);

    FeederAnswer m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_clientClosed{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_permits = 0;
};

// A gzip member (RFC 1952) of `size` zero bytes: a few kilobytes that inflate to far more.
[[nodiscard]] QByteArray gzipOfZeros(qint64 size);

// The process's resident memory now, in bytes (Linux).
[[nodiscard]] qint64 residentBytes();

// Whether a bound on resident memory tells what the code keeps: not under the address
// sanitizer, whose quarantine keeps freed blocks resident and whose redzones and shadow grow
// every block.
[[nodiscard]] constexpr bool residentMemoryTellsWhatIsKept() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

}  // namespace kds::test
