// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service.h"

#include <vector>

namespace pm {

namespace {
std::vector<std::function<void()>> &destroyers()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void ServiceRegistry::track(std::function<void()> destroy) { destroyers().push_back(std::move(destroy)); }

void ServiceRegistry::destroyAllForTests()
{
    auto &list = destroyers();
    // A destructor may touch another service and create it again: loop until quiet.
    while (!list.empty()) {
        auto destroy = std::move(list.back());
        list.pop_back();
        destroy();
    }
}

} // namespace pm
