// The only source of air in a level. Each character being pumped gets its own routine here that
// hands it a fixed amount of air at fixed intervals; the character keeps the routine's handle and
// stops it when it walks away. The pump itself keeps no list of whom it serves: its flag and its
// working display (animator and indicator objects) follow the last start or stop.
#pragma once

#include "characters/IAirExchange.hpp"
#include "common/Handle.hpp"
#include "park/IAIPump.hpp"
#include "platform/audio/Mixer.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"

#include <vector>

namespace platform
{
class Animator;
class GameObject;
class Transform;
} // namespace platform
class IInflateController;

class PumpController : public platform::Component, public IAIPump, public IAirSource
{
public:
    // The constructor hashes "isPump".
    PumpController();

    float durationPump = 0;
    // Shape fractions per tick (1.0 fills one blend shape of the character).
    float tickPrecentPumpAir = 0;
    Ref<platform::Transform> pumpPosition;
    // Shown only while the pump works.
    std::vector<Ref<platform::GameObject>> spheres;
    Ref<platform::Animator> animator;
    const int HashPump;
    bool isActive = false;

    void onCreated() override;
    // Idle until the first character is served.
    void onStarted() override;

    // Starts filling this character (the first step runs inside the call) and shows the pump at
    // work.
    RoutineHandle ActivatePump(IInflateController& inflateController) override;
    // Back to idle, even while other characters' routines still run; then stops `handle` if set.
    void StopPump(RoutineHandle handle) override;

    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override { isActive = value; }
    Vec3 PumpPosition() const override;

private:
    void ActivateAnimation(bool isActivate);
    platform::VoiceId pumpVoice;
    // Never ends by itself: only StopPump ends it, and it keeps ticking on a full character.
    platform::Routine Pumping(Ref<IInflateController> inflateController);
};
