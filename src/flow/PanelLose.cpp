/*
 * Makes a click on the restart button stop the tweens and then load the active scene again by its
 * name.
 */
#include "flow/PanelLose.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/tween/TweenManager.hpp"
#include "platform/ui/Button.hpp"

void PanelLose::onStarted()
{
    buttonRestart->OnClick().AddListener([&engine = GetEngine()] { Restart(engine); });
}

void PanelLose::Restart(platform::Engine& engine)
{
    engine.Tweens().KillAll();
    engine.LoadScene(engine.ActiveSceneName());
}
