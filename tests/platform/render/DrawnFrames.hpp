// A render list built at the end of every frame, as a window does, by a viewer of the render
// world: what only a viewer sees (billboards facing the camera, waiting coins spinning) moves
// only while there is one.
#pragma once

#include "platform/loop/Engine.hpp"
#include "platform/render/RenderListBuilder.hpp"
#include "platform/render/RenderWorld.hpp"

namespace testing_support
{
class DrawnFrames : public platform::EngineSystem
{
public:
    explicit DrawnFrames(platform::Engine& engine) : engine_(engine), builder_(engine)
    {
        engine.AddSystem(this);
        engine.Rendering().AddViewer();
    }
    ~DrawnFrames() override
    {
        engine_.Rendering().RemoveViewer();
        engine_.RemoveSystem(this);
    }
    DrawnFrames(const DrawnFrames&) = delete;
    DrawnFrames& operator=(const DrawnFrames&) = delete;

    void Render() override { builder_.Build(list_); }
    const platform::RenderList& List() const { return list_; }

private:
    platform::Engine& engine_;
    platform::RenderListBuilder builder_;
    platform::RenderList list_;
};
} // namespace testing_support
