#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace kds {

namespace detail {

// One address per type, unique within the module: everything that registers and looks up
// is compiled into the same library, so no RTTI comparison across libraries is needed.
template <class T>
inline constexpr char serviceTypeTag = 0;

template <class T>
constexpr std::string_view serviceTypeName() {
    // "... [with T = kds::Foo; std::string_view = ...]" on GCC; only used in error texts.
    constexpr std::string_view function = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "T = ";
    constexpr auto start = function.find(marker);
    if constexpr (start == std::string_view::npos) {
        return function;
    } else {
        constexpr auto from = start + marker.size();
        constexpr auto end = function.find_first_of(";]", from);
        return function.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    }
}

}  // namespace detail

// The process-wide container of lazy singletons. A type is registered once with a factory;
// the factory runs the first time the type is asked for and its instance is returned from
// then on. Instances are kept until the process ends. Used from the UI thread only.
//
// Register a service under its interface so that lookups receive the implementation:
//   locator.registerLazySingleton<ServiceRepository>([](ServiceLocator& l) {
//       return std::make_shared<ServiceRepositoryImpl>(l.get<ServiceRemoteDataSource>());
//   });
class ServiceLocator {
public:
    ServiceLocator() = default;
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;

    // The one container of the process. It is never destroyed, so singletons outlive every
    // user, including code running during static destruction.
    static ServiceLocator& instance();

    // Throws std::logic_error when T is registered already. The factory is not run here.
    template <class T, class Factory>
    requires std::invocable<Factory&, ServiceLocator&> && std::convertible_to<
        std::invoke_result_t<Factory&, ServiceLocator&>, std::shared_ptr<T>>
    void registerLazySingleton(Factory factory) {
        registerFactory(key<T>(), detail::serviceTypeName<T>(),
                        [factory = std::move(factory)](ServiceLocator& locator) mutable -> std::shared_ptr<void> {
                            std::shared_ptr<T> instance = factory(locator);
                            return instance;
                        });
    }

    // The instance of T, built on first request. Throws std::logic_error when T is not
    // registered or its factory asks for T again; an exception of the factory reaches the
    // caller and leaves T unbuilt, so a later request runs the factory again.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> get() {
        return std::static_pointer_cast<T>(instanceOf(key<T>(), detail::serviceTypeName<T>()));
    }

    template <class T>
    [[nodiscard]] bool isRegistered() const {
        return m_entries.contains(key<T>());
    }

    // Whether T's factory has run and its instance exists.
    template <class T>
    [[nodiscard]] bool isBuilt() const {
        const auto found = m_entries.find(key<T>());
        return found != m_entries.end() && found->second.instance != nullptr;
    }

    // Forgets every registration and instance. Tests only: production code registers once
    // at start-up and keeps everything until the process ends.
    void resetForTesting();

private:
    using Key = const void*;
    using ErasedFactory = std::function<std::shared_ptr<void>(ServiceLocator&)>;

    struct Entry {
        std::string_view typeName;
        ErasedFactory factory;
        std::shared_ptr<void> instance;
        bool building = false;
    };

    template <class T>
    static Key key() {
        return &detail::serviceTypeTag<std::remove_cvref_t<T>>;
    }

    void registerFactory(Key key, std::string_view typeName, ErasedFactory factory);
    std::shared_ptr<void> instanceOf(Key key, std::string_view typeName);

    std::unordered_map<Key, Entry> m_entries;
};

// The container every part of the application module looks services up in.
inline ServiceLocator& serviceLocator() {
    return ServiceLocator::instance();
}

}  // namespace kds
