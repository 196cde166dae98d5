// The character codes of the application's key commands, as the low byte of a character message.
#pragma once

#include <cstdint>

constexpr std::int32_t KEY_CTRL_A = 1;  // less spin for the next typed letter
constexpr std::int32_t KEY_CTRL_C = 3;  // smaller letters
constexpr std::int32_t KEY_CTRL_D = 4;  // opens or closes the firm letters' floor
constexpr std::int32_t KEY_CTRL_F = 6;  // while paused: one step of the newest letter
constexpr std::int32_t KEY_BACKSPACE = 8;
constexpr std::int32_t KEY_ENTER = 13;
constexpr std::int32_t KEY_CTRL_P = 16;  // firm or classic letters from now on
constexpr std::int32_t KEY_CTRL_S = 19;  // more spin for the next typed letter
constexpr std::int32_t KEY_CTRL_V = 22;  // larger letters
constexpr std::int32_t KEY_CTRL_W = 23;  // outlined or filled triangles
constexpr std::int32_t KEY_CTRL_Z = 26;  // pause and resume
