// The engine's helper processes end with the app. A web process whose page is stuck never sees
// the app go (its thread never looks), so it would live on, memory and all; a network process
// ends by itself once the app's connection closes, and it may still be writing what the page
// stored, so it is given a moment first.
#pragma once

#include <chrono>

namespace vebo {

inline constexpr std::chrono::milliseconds kEngineEndGrace{2000};

// Called as the app's last act (before it exits or restarts): kills the web processes below
// this one now, and leaves a small process behind that kills the other engine processes (network,
// GPU) still running `grace` later, when this one is long gone. Never waits itself.
void end_engine_processes_at_exit(std::chrono::milliseconds grace = kEngineEndGrace);

}  // namespace vebo
