// Mouse positions for the SDL2 host.
#include "hosts/sdl/sdl_mouse.h"

#include <algorithm>

namespace hosts {

POINT screenPointFromLogical(int x, int y, int width, int height) {
    return POINT{std::clamp(x, 0, std::max(width - 1, 0)), std::clamp(y, 0, std::max(height - 1, 0))};
}

}  // namespace hosts
