// Drives a player's or worker's animator: running, pumping and how inflated the body looks. It
// also tells the controller when the pumping animation has really begun, because air flows only
// once the animator shows its "Inflating" state.
#pragma once

#include "common/Handle.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"

#include <functional>

namespace platform
{
class Animator;
}

class CharacterAnimation : public platform::Component
{
public:
    // The constructor hashes "isRun", "isPump" and "inflated".
    CharacterAnimation();

    const int HashRun;
    const int HashPump;
    const int HashInflated;
    Ref<platform::Animator> animator;
    // At most one wait is live: every Pump ends the previous one first.
    RoutineHandle waitInflatingRoutine;

    void onCreated() override;

    // On: "isRun" off, "isPump" on, and `animInflating` (if given) runs once, in the first frame
    // the animator's layer-0 state is "Inflating". Off: the pending callback never runs.
    void Pump(bool isActivate, std::function<void()> animInflating = {});
    // Clamped to 0 … 1.
    void SetInflated(float inflated);
    void Run(bool isRun);

private:
    // Checks at once, then once per frame.
    platform::Routine WaitAnimInflating(std::function<void()> animInflating);
};
