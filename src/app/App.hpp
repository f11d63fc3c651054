// The executable's body: builds the engine for the command line, runs it, reports.
#pragma once

#include "app/CommandLine.hpp"

#include <ostream>

namespace platform
{
class Engine;
}

// Registers every game component and asset type with the engine's registry.
void RegisterGameTypes(platform::Engine& engine);

// Returns the process exit code: 0 ok, 1 runtime failure, 2 bad command line or data files.
int RunApp(const AppOptions& options, const char* argv0, std::ostream& out, std::ostream& err);
