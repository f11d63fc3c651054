// The tutorial as the level controller sees it: a start tap begins it. The tutorial sits on the
// level's main scene object and the controller finds it there by this interface.
#pragma once

class IOnboarding
{
public:
    virtual ~IOnboarding() = default;

    // Places the first guide arrow, from the player to the tutorial trampoline.
    virtual void StartOnboarding() = 0;
};
