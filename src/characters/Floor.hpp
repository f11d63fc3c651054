// Marks a ground collider: dust puffs play only where a foot meets one of these.
#pragma once

#include "platform/scene/Component.hpp"

class Floor : public platform::Component
{
};
