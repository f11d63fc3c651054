// The camera as the player sees it: it pulls back as the player inflates. Implemented by the
// level's camera controller, so the player needs no more of the camera than this.
#pragma once

class ICameraOffset
{
public:
    virtual ~ICameraOffset() = default;

    // 0 keeps the designed offset, 1 the pulled-back one.
    virtual void SetFollowOffset(float interpolate) = 0;
};
