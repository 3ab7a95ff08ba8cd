#pragma once
// A named channel that speaks method calls in the standard codec over a messenger.

#include "kds/engine/binary_messenger.h"
#include "kds/engine/method_call.h"
#include "kds/engine/method_result.h"

#include <functional>
#include <memory>
#include <string>

namespace kds::engine {

class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall&, std::unique_ptr<MethodResult>)>;

    MethodChannel(BinaryMessenger* messenger, std::string name);
    // Unhooks its handler, so a released channel is never called again.
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    [[nodiscard]] const std::string& name() const { return m_name; }

    // A message that is not a well-formed call is answered with the error
    // "malformed-call" and never reaches the handler.
    void setMethodCallHandler(Handler handler);

    // result may be null when the caller wants no answer. A reply that cannot be
    // decoded reaches the result as the error "malformed-reply".
    void invokeMethod(const std::string& method, const Value& arguments, std::unique_ptr<MethodResult> result);

private:
    BinaryMessenger* m_messenger;
    std::string m_name;
    bool m_hasHandler = false;
};

}  // namespace kds::engine
