// The stand-in's scene calls: they pass straight to the installed host.
#include "platform/scene.h"

#include "platform/host.h"

namespace platform {

bool sceneWanted() { return host() != nullptr && host()->wantsScene(); }

bool frameWanted() { return host() == nullptr || host()->wantsFrame(); }

void showScene(const Scene& scene) {
    if (host() != nullptr) host()->showScene(scene);
}

}  // namespace platform
