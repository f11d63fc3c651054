// (placeholder, replaced by the tween facility)
#pragma once
#include <cstddef>
namespace platform
{
class TweenManager
{
public:
    void Update(float /*dt*/) {}
    void KillAll() {}
    size_t ActiveCount() const { return 0; }
};
} // namespace platform
