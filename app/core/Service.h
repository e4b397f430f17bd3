// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace pm {

/// Keeps track of every process-wide service so tests can begin from clean instances.
/// The program itself never frees a service: logout calls each service's reset().
class ServiceRegistry {
public:
    /// `settle`, if given, finishes the service's background work so nothing resumes into it once freed.
    static void track(std::function<void()> destroy, std::function<void()> settle = {});
    /// Test-only: settles every service's pending work, then destroys every service created so far,
    /// newest first.
    static void destroyAllForTests();
};

/// CRTP base of a process-wide service created on first use:
///   class ChatDataService : public QObject, public pm::Service<ChatDataService> { ... };
///   ChatDataService::instance().reset();
template <class T>
class Service {
public:
    static T &instance()
    {
        if (!s_instance) {
            s_instance = new T();
            std::function<void()> settle;
            if constexpr (requires(T & t) { t.settleForTests(); })
                settle = [] { s_instance->settleForTests(); };
            ServiceRegistry::track(
                [] {
                    delete s_instance;
                    s_instance = nullptr;
                },
                std::move(settle));
        }
        return *s_instance;
    }
    [[nodiscard]] static bool exists() { return s_instance != nullptr; }

protected:
    Service() = default;
    ~Service() = default;

private:
    inline static T *s_instance = nullptr;
};

} // namespace pm
