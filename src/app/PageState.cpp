/*
 * Builds a JSON snapshot of the game on demand, reading it through one file-level pointer to the
 * current run. Constructing the attachment sets that pointer and destroying it clears it, so
 * PageStateJson touches the engine only in between. In the WebAssembly build tp_page_state returns
 * the same text as a C string.
 */
#include "app/PageState.hpp"

#include "app/AppRun.hpp"
#include "app/Report.hpp"
#include "characters/PlayerController.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/store/PreferencesStore.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace
{
// Not owned: the run has to outlive its attachment, or the pointer would dangle.
AppRun* gRun = nullptr;
} // namespace

PageStateAttachment::PageStateAttachment(AppRun& run)
{
    gRun = &run;
}

PageStateAttachment::~PageStateAttachment()
{
    gRun = nullptr;
}

std::string PageStateJson()
{
    if (!gRun)
        return "{}";
    platform::Engine& engine = gRun->Engine();
    JsonLine state;
    state.Add("scene", engine.ActiveSceneName())
        .Add("frames", static_cast<long long>(engine.Time().frameCount))
        .Add("simSeconds", static_cast<double>(engine.Time().time))
        .Add("level", engine.Preferences().GetInt("Level", 0))
        .Add("coins", engine.Preferences().GetInt("CountCoin", PlayerPrefsController::DefaultCountCoin));
    int bought = 0;
    for (const TrampolineController* t : engine.GetScene().FindObjectsOfType<TrampolineController>())
        bought += t->IsActive();
    state.Add("trampolinesBought", bought);
    // The player is switched on by the start tap.
    bool playing = false;
    // Only the first player found is reported. With none in the scene, playerX and playerZ are
    // absent and playing is 0.
    for (const PlayerController* p : engine.GetScene().FindObjectsOfType<PlayerController>(true))
    {
        const Vec3 at = p->transform().Position();
        playing = p->IsActive();
        state.Add("playerX", static_cast<double>(at.x)).Add("playerZ", static_cast<double>(at.z));
        break;
    }
    state.Add("playing", playing ? 1 : 0);
    // Smoothed over the last frames; the simulation's share is the frame's less the drawing's.
    state.Add("frameMs", gRun->FrameMs());
    // Without a renderer the drawMs key is left out rather than written as 0.
    if (const platform::GLRenderer* renderer = gRun->Renderer())
        state.Add("drawMs", renderer->DrawMs());
    return state.Str();
}

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE const char* tp_page_state()
{
    // Static so the characters outlive the return. The next call overwrites them, so the caller
    // must copy the text first.
    static std::string text;
    text = PageStateJson();
    return text.c_str();
}
#endif
