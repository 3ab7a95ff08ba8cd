/*
 * Answers HTTP connections from a thread of its own, one after another, with the answer given at
 * construction. start() opens the listener and launches run(), which accepts a connection and
 * hands it to serve(); that reads the request, then sends head and body through writeAll(). The
 * waits on sockets are short polls, so the thread soon sees m_stop and the destructor can join it.
 * The test's thread reads the progress through atomics, while the permits of a trickle are guarded
 * by m_mutex. The two functions at the end stand apart from the server.
 */
#include "support/http_feeder.h"

#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace kds::test {

namespace {

constexpr qint64 kPiece = 16 * 1024;

// Waits up to ms for fd to become readable (or closed); false on time-out.
bool readable(int fd, int ms) {
    // A closed or broken connection also makes poll return above zero, so the read that follows
    // finds it. A failed poll counts as a time-out, and the callers' loops try again.
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, ms) > 0;
}

// Passing an earlier result as crc continues it: the inversions at both ends cancel out between
// calls, so crc32Of(b, crc32Of(a)) equals the checksum of a followed by b.
quint32 crc32Of(const QByteArray& data, quint32 crc = 0) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (const char byte : data) {
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void appendLittleEndian(QByteArray& out, quint32 value) {
    // Lowest byte first whatever the machine's own order: 0x12345678 is appended as 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

HttpFeeder::HttpFeeder(FeederAnswer answer) : m_answer(std::move(answer)) {}

HttpFeeder::~HttpFeeder() {
    // Set before the join, since the thread's loops end on it. The listener is closed only after
    // the join, because run() polls it until then.
    m_stop = true;
    m_released.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

bool HttpFeeder::start() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) {
        return false;
    }
    // The port stays zero, so the system picks a free one, and getsockname() reads back which.
    // Clients can connect as soon as listen() succeeds, even before the thread runs: they queue.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
    return true;
}

QString HttpFeeder::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void HttpFeeder::release() {
    {
        const std::lock_guard lock(m_mutex);
        // Permits add up, so a release() made before the body reaches its wait is not lost.
        ++m_permits;
    }
    m_released.notify_all();
}

void HttpFeeder::run() {
    while (!m_stop) {
        if (!readable(m_listener, 20)) {
            continue;
        }
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        ++m_connections;
        // Blocks until this connection is done; a second client waits in the listen queue
        // meanwhile.
        serve(socket);
        ::close(socket);
    }
}

void HttpFeeder::serve(int socket) {
    QByteArray request;
    // The request may come in several reads, so they are gathered until the blank line. Its
    // contents are not looked at: every path and method gets the same answer.
    while (!request.contains("\r\n\r\n")) {
        if (!receive(socket, &request)) {
            return;
        }
    }
    QByteArray head = m_answer.head;
    if (m_answer.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    }
    head += "\r\n";
    if (!writeAll(socket, head.constData(), head.size()) || !writeBody(socket)) {
        return;
    }
    if (m_answer.resetAfterBody) {
        // A linger of zero makes the close that follows a reset.
        const linger reset{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return;
    }
    if (!m_answer.closeAfterBody) {
        // Discards what the client sends until it closes, which receive() notes in m_clientClosed,
        // or until stop.
        while (receive(socket, nullptr)) {
        }
    }
}

bool HttpFeeder::writeBody(int socket) {
    const auto piece = [&](const char* data, qint64 size) {
        if (m_answer.chunked) {
            // The chunk's length is written in hexadecimal: a full piece of 16384 bytes starts
            // with "4000".
            const QByteArray size16 = QByteArray::number(size, 16) + "\r\n";
            return writeAll(socket, size16.constData(), size16.size()) && writeAll(socket, data, size)
                   && writeAll(socket, "\r\n", 2);
        }
        return writeAll(socket, data, size);
    };
    const QByteArray filler(kPiece, ' ');
    // Bytes to go, or -1 for a body without end, which never counts down. With 40000 bytes the
    // pieces are 16384, 16384 and 7232. Empty given bytes make zero, which skips the loop.
    qint64 left = m_answer.bytes ? m_answer.bytes->size() : m_answer.fillerBytes.value_or(-1);
    qint64 at = 0;
    while (left != 0) {
        if (m_stop) {
            return false;
        }
        qint64 size = left < 0 ? kPiece : std::min(left, kPiece);
        if (m_answer.trickle) {
            std::unique_lock lock(m_mutex);
            while (m_permits == 0 && !m_stop) {
                // Released during the poll, or release() could not add the permit this loop waits
                // for.
                lock.unlock();
                // A client that gives up while the trickle waits is seen at once.
                pollfd entry{socket, POLLIN | POLLRDHUP, 0};
                if (::poll(&entry, 1, 10) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                    m_clientClosed = true;
                    return false;
                }
                lock.lock();
            }
            if (m_stop) {
                return false;
            }
            --m_permits;
            size = 1;
        }
        const char* data = m_answer.bytes ? m_answer.bytes->constData() + at : filler.constData();
        if (!piece(data, size)) {
            return false;
        }
        // Counts body bytes only, without chunk framing, and only once the whole piece was taken.
        m_written += size;
        at += size;
        if (left > 0) {
            left -= size;
        }
    }
    if (m_answer.chunked && !writeAll(socket, "0\r\n\r\n", 5)) {
        return false;
    }
    return true;
}

bool HttpFeeder::writeAll(int socket, const char* data, qint64 size) {
    while (size > 0) {
        if (m_stop) {
            return false;
        }
        pollfd entry{socket, POLLOUT, 0};
        if (::poll(&entry, 1, 20) <= 0) {
            continue;
        }
        if (entry.revents & (POLLERR | POLLHUP)) {
            m_clientClosed = true;
            return false;
        }
        // Without MSG_NOSIGNAL, writing to a closed connection would kill the test process with
        // SIGPIPE. MSG_DONTWAIT takes only what fits now, so a client that stops reading cannot
        // hold the thread here.
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            m_clientClosed = true;
            return false;
        }
        data += sent;
        size -= sent;
    }
    return true;
}

bool HttpFeeder::receive(int socket, QByteArray* into) {
    while (!m_stop) {
        if (!readable(socket, 20)) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            m_clientClosed = true;
            return false;
        }
        if (into) {
            into->append(buffer, got);
        }
        return true;
    }
    return false;
}

QByteArray gzipOfZeros(qint64 size) {
    const QByteArray zeros(size, '\0');
    // qCompress gives a 4-byte length, then a zlib stream: a 2-byte header, the raw deflate
    // data and a 4-byte checksum. A gzip member wants the deflate data between its own
    // header and trailer.
    const QByteArray zlib = qCompress(zeros, 9);
    // The length is given because the header holds zero bytes, at which a plain C string would
    // end.
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
    gzip += zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    appendLittleEndian(gzip, crc32Of(zeros));
    // The trailer holds the size modulo 2^32, so the cast's wrap is right: 5 GiB is stored as 1
    // GiB.
    appendLittleEndian(gzip, static_cast<quint32>(size));
    return gzip;
}

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages, hence the page size: 2560 pages of 4096 bytes give
    // 10485760.
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace kds::test
