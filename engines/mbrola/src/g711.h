// 8-bit companded samples for callers that want telephone formats.
#pragma once

#include <cstdint>

namespace kmbrola {

unsigned char toMuLaw(std::int16_t sample);
unsigned char toALaw(std::int16_t sample);

}  // namespace kmbrola
