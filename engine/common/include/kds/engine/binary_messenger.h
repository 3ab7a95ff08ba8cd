#pragma once
// Named channels of byte messages between the application module and its host or
// plugins, all on the UI thread. A message to a channel nobody handles is answered
// with an empty reply, which the codec reads as "not implemented".

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kds::engine {

class BinaryMessenger {
public:
    using Message = std::vector<std::uint8_t>;
    using Reply = std::function<void(Message)>;
    // The handler must call the reply exactly once, now or later.
    using Handler = std::function<void(const Message&, Reply)>;

    virtual ~BinaryMessenger() = default;
    // reply may be empty when the sender wants no answer.
    virtual void send(const std::string& channel, Message message, Reply reply) = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const std::string& channel, Handler handler) = 0;
};

// The messenger of both engines. Delivery goes through a dispatcher so that a
// message never runs its handler inside the sender's own call stack: the Qt engine
// posts to the event loop, the stub engine queues until the test pumps.
class Messenger final : public BinaryMessenger {
public:
    using Task = std::function<void()>;
    using Dispatcher = std::function<void(Task)>;

    // The dispatcher must run each task later, on the UI thread.
    explicit Messenger(Dispatcher dispatcher);
    Messenger(const Messenger&) = delete;
    Messenger& operator=(const Messenger&) = delete;

    void send(const std::string& channel, Message message, Reply reply) override;
    void setMessageHandler(const std::string& channel, Handler handler) override;
    [[nodiscard]] bool hasHandler(const std::string& channel) const;

private:
    using HandlerMap = std::map<std::string, std::shared_ptr<Handler>>;
    Dispatcher m_dispatcher;
    // Shared so that a task still queued can tell that the messenger is gone.
    std::shared_ptr<HandlerMap> m_handlers;
};

}  // namespace kds::engine
