#include "platform/loop/Engine.hpp"

#include "platform/animation/AnimationSystem.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/RuntimeTypes.hpp"
#include "platform/navigation/NavigationSystem.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/routines/RoutineScheduler.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/tween/TweenManager.hpp"
#include "platform/ui/UISystem.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

namespace platform
{
namespace
{
// Live engines in construction order; tests hold several at once and drop them in any order.
std::vector<Engine*>& LiveEngines()
{
    static std::vector<Engine*> engines;
    return engines;
}
uint64_t lastSerial = 0;
} // namespace

Engine* Engine::Current()
{
    auto& engines = LiveEngines();
    return engines.empty() ? nullptr : engines.back();
}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), routines_(std::make_unique<RoutineScheduler>()),
      tweens_(std::make_unique<TweenManager>()), assets_(std::make_unique<AssetDatabase>(options_.assetsDir)),
      preferences_(std::make_unique<PreferencesStore>(options_.dataDir)),
      input_(std::make_unique<InputSystem>(*this)), ui_(std::make_unique<UISystem>(*this)),
      navigation_(std::make_unique<NavigationSystem>(*this)),
      animation_(std::make_unique<AnimationSystem>(*this)), audio_(std::make_unique<AudioSystem>(*this)),
      physics_(std::make_unique<PhysicsWorld>()), rendering_(std::make_unique<RenderWorld>()),
      scene_(std::make_unique<Scene>(*this))
{
    time_.physicsStep = options_.physicsStep > 0 ? options_.physicsStep : 0.02f;
    serial_ = ++lastSerial;
    LiveEngines().push_back(this);
    RegisterRuntimeTypes(assets_->Types());
    // Input before UI in the input pass; navigation before animation in the advance pass.
    AddSystem(input_.get());
    AddSystem(ui_.get());
    AddSystem(navigation_.get());
    AddSystem(animation_.get());
    AddSystem(physics_.get());
    AddSystem(audio_.get());
}

Engine::~Engine()
{
    // Still current while the shutdown runs its hooks.
    Shutdown();
    std::erase(LiveEngines(), this);
}

void Engine::Shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    scene_->Clear();
    tweens_->KillAll();
    SaveStores();
}

PreferencesStore& Engine::Document(const std::string& fileName)
{
    auto it = documents_.find(fileName);
    if (it != documents_.end())
        return *it->second;
    const bool plain = !fileName.empty() && fileName[0] != '.' && fileName.find('/') == std::string::npos &&
                       fileName.find('\\') == std::string::npos && fileName.find('\0') == std::string::npos;
    if (!plain)
        Log::Error("Store: \"" + fileName + "\" is not a plain file name; it is kept in memory only");
    std::string label = fileName.substr(0, fileName.find('.'));
    if (!label.empty())
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    auto store = std::make_unique<PreferencesStore>(plain ? options_.dataDir : std::string(), nullptr,
                                                    fileName, label.empty() ? fileName : label);
    return *documents_.emplace(fileName, std::move(store)).first->second;
}

void Engine::FlushStores()
{
    OnFlushStores.Invoke();
    SaveStores();
    lastSaveTime_ = time_.time;
    lastSaveWall_ = WallSeconds();
}

double Engine::WallSeconds() const
{
    if (options_.wallClock)
        return options_.wallClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Engine::StoresDirty() const
{
    if (preferences_->Dirty())
        return true;
    return std::any_of(documents_.begin(), documents_.end(), [](const auto& d) { return d.second->Dirty(); });
}

void Engine::SaveStores()
{
    for (auto& [name, store] : documents_)
        store->Save();
    preferences_->Save();
}

void Engine::AddSystem(EngineSystem* system)
{
    if (system && std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system)
{
    std::erase(systems_, system);
}

void Engine::Frame(float dt)
{
    // An infinite frame would put the clock at infinity for good, and the time of everything
    // after it at NaN.
    if (!(dt >= 0.0f) || !std::isfinite(dt))
        dt = 0.0f;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.timeScale = timeScale_;
    dt *= timeScale_;
    time_.frameCount++;
    time_.time += dt;
    time_.deltaTime = dt;
    time_.frameDeltaTime = dt;
    routines_->SetClock(time_.time, time_.frameCount);

    // 1. Starts.
    scene_->RunStarts();
    // 2. Fixed physics steps.
    RunPhysicsSteps(dt);
    // 3. Input and UI events.
    for (EngineSystem* s : systems_)
        s->Input();
    // 4. Frame hooks.
    scene_->RunFrame();
    // 5. Routines waiting for a frame or for seconds.
    routines_->ResumeFrameWaits(time_.time, time_.frameCount);
    // 6. Tweens.
    tweens_->Update(dt);
    // 7. Navigation agents and animators.
    for (EngineSystem* s : systems_)
        s->Advance(dt);
    // 8. Late frame hooks.
    scene_->RunLateFrame();
    // 9. Render.
    for (EngineSystem* s : systems_)
        s->Render();
    // 10. Routines waiting for the end of the frame.
    routines_->ResumeEndOfFrame();
    // 11. Deferred destruction, then a requested scene load.
    scene_->FlushDestroyed();
    bool loaded = false;
    if (pendingLoad_ != NoLoad)
    {
        PerformSceneLoad();
        loaded = true;
    }
    // Each write ends in an fsync, which can stall a slow card for tens of milliseconds: write at
    // most once a second of play and once a second of real time (a headless run plays a hundred
    // times faster than the clock; a kill still loses at most about a second of what a player
    // saw), and at every scene load and at shutdown. The clock is read only when play allows.
    if (StoresDirty() && (loaded || time_.time - lastSaveTime_ + 1e-6 >= MinSaveInterval))
    {
        const double wall = WallSeconds();
        if (loaded || wall - lastSaveWall_ >= MinSaveInterval)
        {
            SaveStores();
            lastSaveTime_ = time_.time;
            lastSaveWall_ = wall;
        }
    }
}

void Engine::SetTimeScale(float scale)
{
    timeScale_ = scale >= 0.0f && std::isfinite(scale) ? scale : 0.0f;
}

void Engine::RunPhysicsSteps(float dt)
{
    const double step = time_.physicsStep;
    accumulator_ += dt;
    int steps = 0;
    // The slack absorbs float noise: 0.02 s frames give exactly one step each.
    while (accumulator_ + 1e-7 >= step)
    {
        if (steps == options_.maxPhysicsStepsPerFrame)
        {
            accumulator_ = 0; // drop the backlog rather than spiral
            break;
        }
        accumulator_ -= step;
        ++steps;
        time_.inPhysicsStep = true;
        time_.deltaTime = time_.physicsStep;
        time_.physicsStepCount++;
        scene_->RunPhysicsStep();
        for (EngineSystem* s : systems_)
            s->PhysicsStep(time_.physicsStep);
        for (EngineSystem* s : systems_)
            s->TriggerEvents();
        routines_->ResumePhysicsWaits();
        time_.inPhysicsStep = false;
        time_.deltaTime = dt;
    }
    if (accumulator_ < 0)
        accumulator_ = 0;
}

bool Engine::LoadScene(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= assets_->SceneCount())
        return FailLoad("Cannot load scene with build index " + std::to_string(buildIndex) +
                        ": the build has " + std::to_string(assets_->SceneCount()) + " scenes");
    pendingLoad_ = buildIndex;
    return true;
}

bool Engine::LoadScene(const std::string& name)
{
    int index = assets_->SceneIndexOf(name);
    if (index < 0)
        return FailLoad("Cannot load scene \"" + name + "\": it is not in the build");
    pendingLoad_ = index;
    return true;
}

bool Engine::LoadSceneNow(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= assets_->SceneCount())
        return FailLoad("Cannot load scene with build index " + std::to_string(buildIndex) +
                        ": the build has " + std::to_string(assets_->SceneCount()) + " scenes");
    return LoadByIndex(buildIndex);
}

bool Engine::LoadSceneNow(const std::string& name)
{
    int index = assets_->SceneIndexOf(name);
    if (index < 0)
        return FailLoad("Cannot load scene \"" + name + "\": it is not in the build");
    return LoadByIndex(index);
}

bool Engine::FailLoad(std::string message)
{
    Log::Error(message);
    loadFailure_ = std::move(message);
    return false;
}

bool Engine::CheckScene(int buildIndex, std::string& error)
{
    Scene scratch(*this);
    scratch.BeginBatch();
    const bool ok = assets_->BuildScene(buildIndex, scratch, error);
    scratch.EndBatch(false);
    return ok;
}

void Engine::PerformSceneLoad()
{
    int index = pendingLoad_;
    pendingLoad_ = NoLoad;
    LoadByIndex(index);
}

bool Engine::LoadByIndex(int buildIndex)
{
    // The new scene is built dormant beside the old one, so a bad file leaves the old scene
    // running instead of an empty or half-built one.
    std::string error;
    scene_->BeginBatch();
    if (!assets_->BuildScene(buildIndex, *scene_, error))
    {
        scene_->EndBatch(false);
        return FailLoad(std::move(error));
    }
    loadFailure_.clear();
    scene_->UnloadNonPersistent();
    // What stood the old scene still does not stand the new one still.
    timeScale_ = 1;
    for (EngineSystem* s : systems_)
        s->SceneUnloaded();
    activeSceneIndex_ = buildIndex;
    activeSceneName_ = assets_->SceneName(buildIndex);
    ++sceneLoads_;
    for (EngineSystem* s : systems_)
        s->SceneReady();
    scene_->EndBatch(true);
    return true;
}
} // namespace platform
