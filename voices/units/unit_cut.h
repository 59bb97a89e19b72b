// Cutting a unit out of what the voice said: at the exact samples where its first
// kept phoneme starts and where the next phoneme (or the pause after it) starts,
// after halving the rate to the database's 11025 Hz, then shaping it for its speed
// (see unit_plan.h) with short fades at the cuts, so that joined units do not click.
#pragma once

#include <string>
#include <vector>

#include "speeds.h"
#include "unit_plan.h"
#include "unit_render.h"

namespace unitbuilder {

inline constexpr int kUnitRate = 11025;

// The unit's samples at 11025 Hz, not yet quantised (the engine's 16-bit scale).
// False with `error` set when the voice did not say the planned phonemes (an
// unknown mnemonic is silently dropped by the engine, so this is checked).
bool cutUnit(const Rendering& rendering, const UnitPlan& plan, const Speed& speed, std::vector<double>& out,
             std::string& error);

// The closure silence put before a voiceless stop that begins a unit.
int closureSamples(const Speed& speed);

}  // namespace unitbuilder
