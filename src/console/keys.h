// The codes readers take from the key queue. A key with a character arrives as that
// byte (control keys as their control codes); a key without one arrives as 0
// followed by one of the extended codes below.
#pragma once

#include <cstdint>

namespace console::key {

// Characters and control codes.
constexpr std::uint8_t ctrlC = 3;
constexpr std::uint8_t ctrlD = 4;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t ctrlK = 11;
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t ctrlS = 19;
constexpr std::uint8_t ctrlU = 21;
constexpr std::uint8_t ctrlV = 22;
constexpr std::uint8_t ctrlY = 25;
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t ctrlBackslash = 28;
constexpr std::uint8_t ctrlBackspace = 127;

// Extended codes (after a 0).
constexpr std::uint8_t shiftTab = 15;
constexpr std::uint8_t f1 = 59;
constexpr std::uint8_t f4 = 62;
constexpr std::uint8_t f5 = 63;
constexpr std::uint8_t f6 = 64;
constexpr std::uint8_t f8 = 66;
constexpr std::uint8_t f12 = 70;
constexpr std::uint8_t home = 71;
constexpr std::uint8_t up = 72;
constexpr std::uint8_t pageUp = 73;
constexpr std::uint8_t left = 75;
constexpr std::uint8_t right = 77;
constexpr std::uint8_t end = 79;
constexpr std::uint8_t down = 80;
constexpr std::uint8_t pageDown = 81;
constexpr std::uint8_t del = 83;
constexpr std::uint8_t ctrlF1 = 94;
constexpr std::uint8_t ctrlF4 = 97;
constexpr std::uint8_t ctrlF5 = 98;
constexpr std::uint8_t ctrlF8 = 101;
constexpr std::uint8_t ctrlF9 = 102;
constexpr std::uint8_t ctrlLeft = 115;
constexpr std::uint8_t ctrlRight = 116;
constexpr std::uint8_t ctrlPageDown = 118;
constexpr std::uint8_t ctrlPageUp = 132;
constexpr std::uint8_t shiftInsert = 254;
constexpr std::uint8_t ctrlInsert = 255;

}  // namespace console::key
