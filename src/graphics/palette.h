#pragma once
// The 16 colours of the screens, indexes 0..15, as red/green/blue 0..255.
#include <array>
#include <cstdint>

namespace quarlent {

struct Rgb {
  std::uint8_t r, g, b;
};

// Channels 0, 21, 42, 63 on the display's 0..63 scale are 0, 85, 170, 255.
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

}  // namespace quarlent
