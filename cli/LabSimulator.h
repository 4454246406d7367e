#pragma once
// The camera simulator a lab run talks to (VEXMUND_LAB=HOST:PORT). Without an answer from it
// the engine sees a PC with no adapter; the runner asks it first so that the user is told the
// simulator is missing, not that the PC has no network card.

#include <string>

namespace vx::cli {

// True when VEXMUND_LAB is unset, or the simulator there answers (bounded by a few seconds).
// False with what to tell the user when the value is malformed or no simulator answers.
bool LabSimulatorAnswers(std::string& error);

} // namespace vx::cli
