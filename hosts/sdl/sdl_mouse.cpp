// Mouse positions for the SDL2 host.
#include "hosts/sdl/sdl_mouse.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace hosts {

POINT screenPointFromLogical(int x, int y, int width, int height, bool captured) {
    if (captured) {
        constexpr int LOWEST = std::numeric_limits<std::int16_t>::min();
        constexpr int HIGHEST = std::numeric_limits<std::int16_t>::max();
        return POINT{std::clamp(x, LOWEST, HIGHEST), std::clamp(y, LOWEST, HIGHEST)};
    }
    // A 640 pixel width allows x from 0 to 639. The inner max keeps the upper bound from falling
    // below 0 for an empty screen, which std::clamp doesn't allow.
    return POINT{std::clamp(x, 0, std::max(width - 1, 0)), std::clamp(y, 0, std::max(height - 1, 0))};
}

}  // namespace hosts
