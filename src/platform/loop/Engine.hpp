// The engine: owns the scene and every facility, keeps time, and runs one frame in a fixed
// order. `Engine::Frame` is the one place that order is written down:
//
//   1. onStarted for components created since the last frame
//   2. fixed physics steps from the accumulator; each: onPhysicsStep → physics integration and
//      collision → trigger events → routines waiting for the physics step
//   3. input and UI events
//   4. onFrame
//   5. routines waiting for a frame or for seconds
//   6. tweens
//   7. navigation agents and animators
//   8. onLateFrame
//   9. render
//  10. routines waiting for the end of the frame
//  11. deferred destruction, then a requested scene load, then a due write of the stores
#pragma once

#include "common/Event.hpp"
#include "platform/loop/Services.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
class AnimationSystem;
class AudioSystem;
class AssetDatabase;
class InputSystem;
class NavigationSystem;
class UISystem;
class PhysicsWorld;
class PreferencesStore;
class RenderWorld;
class RoutineScheduler;
class Scene;
class TweenManager;

// A facility that takes part in the frame (physics, navigation, animation, input, rendering).
// Each pass is called at its place in the order above; a system overrides what it needs.
class EngineSystem
{
public:
    virtual ~EngineSystem() = default;
    virtual void PhysicsStep(float /*dt*/) {} // integration and collision (2)
    virtual void TriggerEvents() {}           // volume enter/stay/exit (2)
    virtual void Input() {}                   // input and UI events (3)
    virtual void Advance(float /*dt*/) {}     // navigation agents, animators (7)
    virtual void Render() {}                  // (9)
    virtual void SceneUnloaded() {}           // after a scene's objects are gone (11)
    // A new scene's objects exist and are bound, before any of their hooks runs (11).
    virtual void SceneReady() {}
};

struct FrameTime
{
    double time = 0; // seconds of frame time since the engine started
    // The same before the time scale: every frame run counts in full, paused or not. Input
    // scripts keep to this clock, so that a pause recorded in one replays as it was played.
    double unscaledTime = 0;
    float deltaTime = 0;      // this frame's duration; the step's during a physics step
    float frameDeltaTime = 0; // this frame's duration, also inside a physics step
    // The frame's length before the time scale: what a paused game's overlay animates with.
    float unscaledDeltaTime = 0;
    // The engine's time scale as this frame began (a change takes effect with the next frame).
    float timeScale = 1;
    float physicsStep = 0.02f; // the fixed step
    uint64_t frameCount = 0;   // frames begun
    uint64_t physicsStepCount = 0;
    bool inPhysicsStep = false;
};

struct EngineOptions
{
    float physicsStep = 0.02f;
    // Catch-up cap: after a long stall the simulation slows down instead of spiralling.
    int maxPhysicsStepsPerFrame = 8;
    std::string assetsDir = "assets";
    std::string dataDir; // preferences; empty keeps them in memory only
    // Seconds on a clock that never goes back, for spacing the stores' writes in real time;
    // empty reads the system's steady clock. Tests hand in one they move by hand.
    std::function<double()> wallClock;
};

class Engine
{
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& GetScene() { return *scene_; }
    RoutineScheduler& Routines() { return *routines_; }
    TweenManager& Tweens() { return *tweens_; }
    AssetDatabase& Assets() { return *assets_; }
    PreferencesStore& Preferences() { return *preferences_; }
    // Another file of integers by key beside the preferences, read on first use and written with
    // them, at the same moments and with the same guarantees. `fileName` is a plain file name
    // ("park.json"); anything with a path in it, or a dot file, would reach outside the data
    // directory or hide there, so it gets a store kept in memory only, with an error logged.
    PreferencesStore& Document(const std::string& fileName);
    // Raised first by FlushStores: what keeps its state in a store puts it there now.
    Event<> OnFlushStores;
    // Has every store written now rather than with its next batched write (at most a second
    // later): for what a hard kill must not undo, and for a window that pauses, after which the
    // system may end the process without another frame. The documents go first: a kill between
    // the two writes then leaves what was bought on disk with the coins not yet taken, rather
    // than coins gone with nothing bought for them.
    void FlushStores();
    InputSystem& Input() { return *input_; }
    UISystem& UI() { return *ui_; }
    NavigationSystem& Navigation() { return *navigation_; }
    AnimationSystem& Animation() { return *animation_; }
    AudioSystem& Audio() { return *audio_; }
    PhysicsWorld& Physics() { return *physics_; }
    // The rosters of what is drawn and of the cameras; kept headless too (the main camera).
    RenderWorld& Rendering() { return *rendering_; }
    const FrameTime& Time() const { return time_; }
    // This engine's one T (see Services.hpp).
    template <class T>
    T& Service()
    {
        return services_.Get<T>();
    }
    const EngineOptions& Options() const { return options_; }

    // The most recently constructed engine that is still alive, or null: how code attached to no
    // scene object (the framework's static helpers) finds its engine. The runtime never uses it.
    static Engine* Current();
    // Distinct for every engine of the process, unlike its address, which a later engine may
    // reuse: state kept on behalf of one engine can tell that it belongs to an earlier one.
    uint64_t Serial() const { return serial_; }

    // Runs one frame of `dt` seconds; a negative, NaN or infinite `dt` runs a frame of 0.
    void Frame(float dt);
    // Game time runs at `dt` times this (0 stands the game still: no physics step, routine wait,
    // tween or agent moves, while input, the UI and every hook still run each frame). From the
    // next frame on; a negative or non-finite scale counts as 0. A scene load puts it back to 1.
    void SetTimeScale(float scale);
    float TimeScale() const { return timeScale_; }

    // Scene loading happens at the end of the frame that asked for it; the last request wins.
    // Both return false (and log an error) for an unknown scene.
    bool LoadScene(int buildIndex);
    bool LoadScene(const std::string& name);
    // Loads a scene at once, outside the frame (start-up, tests). A bad file is refused whole:
    // false, one logged error, and the scene that was running keeps running.
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneNow(const std::string& name);
    // Builds the scene dormant beside the running one and throws it away, running no hook: the
    // file, the templates and the settings assets it names are checked as a load would check
    // them, so a bad file can be refused at start instead of when play reaches it. False with the
    // load's message. What it loaded stays cached for the real load.
    bool CheckScene(int buildIndex, std::string& error);
    const std::string& ActiveSceneName() const { return activeSceneName_; }
    int ActiveSceneIndex() const { return activeSceneIndex_; }
    bool LoadPending() const { return pendingLoad_ != NoLoad; }
    // Why the last load asked for failed (a bad file, an unknown scene), until a load succeeds;
    // empty otherwise. The scene that was running keeps running, which in play is seldom the
    // scene the player asked for: the app shows this instead.
    const std::string& LoadFailure() const { return loadFailure_; }
    // Scene loads completed since start.
    int SceneLoads() const { return sceneLoads_; }

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // Runs onDisabled everywhere and destroys the scene (also done by the destructor).
    void Shutdown();

private:
    void RunPhysicsSteps(float dt);
    bool StoresDirty() const;
    void SaveStores();
    double WallSeconds() const;
    void PerformSceneLoad();
    bool LoadByIndex(int buildIndex);
    bool FailLoad(std::string message);

    static constexpr int NoLoad = -2;
    static constexpr double MinSaveInterval = 1.0;

    EngineOptions options_;
    FrameTime time_;
    // Last to go: components may still count something while the scene is torn down.
    Services services_;
    double accumulator_ = 0;
    float timeScale_ = 1;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<AssetDatabase> assets_;
    std::unique_ptr<PreferencesStore> preferences_;
    std::map<std::string, std::unique_ptr<PreferencesStore>> documents_;
    // The facilities that take part in the frame, in the order their passes run.
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<UISystem> ui_;
    std::unique_ptr<NavigationSystem> navigation_;
    std::unique_ptr<AnimationSystem> animation_;
    // Mixes at the render pass, after the camera has moved.
    std::unique_ptr<AudioSystem> audio_;
    // Before the scene: colliders leave the world while the scene is torn down.
    std::unique_ptr<PhysicsWorld> physics_;
    // Before the scene too: drawables and cameras leave their rosters while it is torn down.
    std::unique_ptr<RenderWorld> rendering_;
    std::unique_ptr<Scene> scene_;
    std::vector<EngineSystem*> systems_;
    int pendingLoad_ = NoLoad;
    std::string activeSceneName_;
    int activeSceneIndex_ = -1;
    int sceneLoads_ = 0;
    std::string loadFailure_;
    double lastSaveTime_ = -1e9;
    double lastSaveWall_ = -1e9;
    bool shutDown_ = false;
    uint64_t serial_ = 0;
};

} // namespace platform
