// A character's air as pumps, trampolines and the character's controller see it. Amounts handed
// in are shape fractions (1.0 = one blend shape's full range); what a trampoline takes out comes
// back in capacity units, the units trampolines hold.
#pragma once

class BaseCharacterController;

class IInflateController
{
public:
    virtual ~IInflateController() = default;

    // Where every change of the fill level is reported; set by the controller on its creation,
    // before any Inflate or GetInflate.
    virtual void SetCharacterController(BaseCharacterController* controller) = 0;
    // Adds `precent` shape fractions of air; what does not fit is dropped.
    virtual void Inflate(float precent) = 0;
    // Takes air out, offering `precent` shape fractions per blend shape from the last one back;
    // returns the air that left the body, in capacity units (0 for an empty body).
    virtual float GetInflate(float precent) = 0;
    // 0 when empty, 1 when every blend shape is full.
    virtual float GetTotalPrecent() const = 0;
};
