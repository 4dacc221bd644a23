#include "engine/render/BackendResources.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

std::vector<BackendResourceHolder*>& holders() {
    static std::vector<BackendResourceHolder*> live;
    return live;
}

}  // namespace

BackendResourceHolder::BackendResourceHolder() { holders().push_back(this); }

BackendResourceHolder::~BackendResourceHolder() { std::erase(holders(), this); }

void forgetBackendResources(const RenderBackend& backend) {
    // A copy: forgetting never creates or destroys holders, but stay safe if it did.
    const std::vector<BackendResourceHolder*> current = holders();
    for (BackendResourceHolder* holder : current) {
        if (std::find(holders().begin(), holders().end(), holder) != holders().end()) {
            holder->forgetBackend(backend);
        }
    }
}

}  // namespace engine
