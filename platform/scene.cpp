// The stand-in's scene calls: they pass straight to the installed host.
#include "platform/scene.h"

#include <algorithm>

#include "platform/host.h"

namespace platform {

bool sceneWanted() { return host() != nullptr && host()->wantsScene(); }

bool frameWanted() { return host() == nullptr || host()->wantsFrame(); }

double sceneScale() {
    if (host() == nullptr) return MAX_SCENE_SCALE;
    return std::clamp(host()->sceneScale(), 1.0, MAX_SCENE_SCALE);
}

void showScene(const Scene& scene) {
    if (host() != nullptr) host()->showScene(scene);
}

}  // namespace platform
