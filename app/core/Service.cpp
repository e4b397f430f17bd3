// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service.h"

#include <vector>

namespace pm {

namespace {
struct Tracked {
    std::function<void()> destroy;
    std::function<void()> settle;
};

std::vector<Tracked> &tracked()
{
    static std::vector<Tracked> list;
    return list;
}
} // namespace

void ServiceRegistry::track(std::function<void()> destroy, std::function<void()> settle)
{
    tracked().push_back({std::move(destroy), std::move(settle)});
}

void ServiceRegistry::destroyAllForTests()
{
    auto &list = tracked();
    // Work still in flight would resume into freed services. Settling may create services; by index,
    // since the list can grow meanwhile.
    for (size_t i = 0; i < list.size(); ++i) {
        if (auto settle = list[i].settle)
            settle();
    }
    // A destructor may touch another service and create it again: loop until quiet.
    while (!list.empty()) {
        auto destroy = std::move(list.back().destroy);
        list.pop_back();
        destroy();
    }
}

} // namespace pm
