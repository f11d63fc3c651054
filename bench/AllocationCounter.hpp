// Counts heap allocations, so a benchmark can show that a steady-state frame allocates nothing.
#pragma once

#include <cstdint>

namespace bench
{
uint64_t Allocations();
}
