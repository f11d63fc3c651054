#include "app/App.hpp"

#include "platform/loop/Engine.hpp"

void RegisterGameTypes(platform::Engine& /*engine*/) {}
