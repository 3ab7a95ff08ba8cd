#include "kds/engine/binary_messenger.h"

namespace kds::engine {

namespace {

// Hands the sender's reply on at most once. When every copy is gone without an
// answer (a handler that dropped it, or threw) the sender still hears back, with
// the empty reply that reads as "not implemented".
class ReplyOnce {
public:
    explicit ReplyOnce(BinaryMessenger::Reply reply) : m_reply(std::move(reply)) {}
    ReplyOnce(const ReplyOnce&) = delete;
    ReplyOnce& operator=(const ReplyOnce&) = delete;

    ~ReplyOnce() {
        if (m_reply) {
            try {
                m_reply({});
            } catch (...) {
            }
        }
    }

    void operator()(BinaryMessenger::Message message) {
        // Taken out first so that a reply re-entering this one finds it spent.
        auto reply = std::move(m_reply);
        m_reply = nullptr;
        if (reply) {
            reply(std::move(message));
        }
    }

private:
    BinaryMessenger::Reply m_reply;
};

BinaryMessenger::Reply once(BinaryMessenger::Reply reply) {
    if (!reply) {
        return [](BinaryMessenger::Message) {};
    }
    auto guard = std::make_shared<ReplyOnce>(std::move(reply));
    return [guard](BinaryMessenger::Message message) { (*guard)(std::move(message)); };
}

}  // namespace

Messenger::Messenger(Dispatcher dispatcher)
    : m_dispatcher(std::move(dispatcher)), m_handlers(std::make_shared<HandlerMap>()) {}

void Messenger::send(const std::string& channel, Message message, Reply reply) {
    if (!m_dispatcher) {
        return;
    }
    // The handler is looked up when the message is delivered, not now, so one
    // removed in between is never called. The task holds the handlers weakly: a
    // message still queued when the messenger goes is dropped, and dropping its
    // reply lets the sender's result answer "not implemented" on its own.
    std::weak_ptr<HandlerMap> handlers = m_handlers;
    m_dispatcher([handlers, channel, message = std::move(message), reply = std::move(reply)]() mutable {
        std::shared_ptr<Handler> handler;
        {
            auto map = handlers.lock();
            if (!map) {
                return;
            }
            if (auto it = map->find(channel); it != map->end()) {
                handler = it->second;
            }
        }
        auto answer = once(std::move(reply));
        if (!handler) {
            answer({});
            return;
        }
        // Our copy keeps the handler alive even if it unregisters itself while
        // it runs. Tasks run on the event loop, where nothing may escape.
        try {
            (*handler)(message, std::move(answer));
        } catch (...) {
        }
    });
}

void Messenger::setMessageHandler(const std::string& channel, Handler handler) {
    if (!handler) {
        m_handlers->erase(channel);
        return;
    }
    (*m_handlers)[channel] = std::make_shared<Handler>(std::move(handler));
}

bool Messenger::hasHandler(const std::string& channel) const {
    return m_handlers->contains(channel);
}

}  // namespace kds::engine
