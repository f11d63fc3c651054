// Test types and a fixture that loads scenes from files held in memory.
#pragma once

#include "common/Records.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace assets_test
{
using namespace platform;

// Supplies component and asset types that between them cover the field kinds the loader reads, and
// a fixture whose engine takes its files from a map. RegisterTestTypes makes the types known to an
// engine's registry, and Reset must run it again for each new engine. A test fills `files`,
// usually lists its scenes with Build, loads through `engine` and looks objects up with Find or
// Get. Recorder and Clicker report what ran through static pointers that a test sets.
enum class Mood
{
    Calm,
    Angry,
    Happy,
};

class ISpeaker
{
public:
    virtual ~ISpeaker() = default;
    virtual std::string Say() const = 0;
};

class TestSettings : public Asset
{
public:
    int count = 1;
    float speed = 2;
    std::string title;
};

class OtherSettings : public Asset
{
public:
    bool on = false;
};

class ActionSettings : public Asset
{
public:
    CallbackList actions;
    TemplateRef spawn;
    // Settings that hold settings let a test build a file that refers back to itself; `next`
    // serves for long chains.
    std::vector<std::shared_ptr<TestSettings>> nested;
    std::shared_ptr<ActionSettings> next;
};

struct Speaker : Component, ISpeaker
{
    std::string word = "hi";
    std::string Say() const override { return word; }
};

struct Coin : Component
{
    int value = 1;
    Ref<Transform> mesh;
    Ref<Speaker> speaker;
};

// One field of every supported kind.
struct Everything : Component
{
    bool flag = false;
    int count = 0;
    float speed = 0;
    double precise = 0;
    // One byte wide, so a plain number such as 300 can be a valid integer and still not fit.
    uint8_t small = 0;
    std::string label = "default";
    Vec2 size;
    Vec3 offset;
    Quat turn;
    Color tint;
    Color hexTint;
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    std::vector<Vec3> points;
    std::vector<Mood> moods;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Speaker> speaker;
    // Refers to a component by an interface that is not itself a Component; the loader has to find
    // one that implements it, such as Speaker.
    Ref<ISpeaker> voice;
    Ref<Transform> child;
    std::vector<Ref<Transform>> exits;
    std::vector<TrampolinePosition> places;
    std::shared_ptr<TestSettings> settings;
    TemplateRef coinTemplate;
    TemplateOf<Coin> typedCoin;
    CallbackList onUse;
    DataValue raw;
};

// The defaults already satisfy the rules the bad-data cases test: speed at most 10, area not
// negative, list not empty, high not below low. An omitted field therefore does not trip them.
struct Ranged : Component
{
    float speed = 1;
    Vec2 area{1, 1};
    std::vector<int> list{1};
    int low = 0;
    int high = 1;
};

// Both fields must be present in the file. An empty `spots` is accepted, but a null entry in it is
// refused.
struct Needy : Component
{
    Ref<Speaker> speaker;
    std::vector<Ref<Transform>> spots;
};

// Shared fields through a registered base.
struct Mover
{
    virtual ~Mover() = default;
    float moveSpeed = 1;
    Ref<Transform> goal;
};
struct Walker : Component, Mover
{
    int legs = 2;
};

// Writes its hooks to a shared log, tagged from data.
struct Recorder : Component
{
    // Not owned, and null means hooks are not recorded. Being static it outlives a test, so
    // whoever points it at a local vector must set it back to null.
    static std::vector<std::string>* log;
    std::string tag = "?";
    void onCreated() override { Note("created"); }
    void onEnabled() override { Note("enabled"); }
    void onStarted() override { Note("started"); }
    void onDisabled() override { Note("disabled"); }
    void Note(const char* what)
    {
        if (log)
            log->push_back(tag + "." + what);
    }
};

struct Clicker : Component
{
    CallbackList onClick;
    static std::vector<std::string>* notes;
    void Note(const std::string& s)
    {
        if (notes)
            notes->push_back(s);
    }
};

void RegisterTestTypes(Registry& r);

// An engine whose assets come from `files`.
class AssetsTest : public ::testing::Test
{
protected:
    AssetsTest() { Reset(); }

    // Also invalidates pointers into the old engine's scene. The reader follows the map itself, so
    // files added after this call are seen too.
    void Reset()
    {
        engine = std::make_unique<Engine>();
        engine->Assets().SetFileReader(AssetDatabase::MemoryReader(files));
        RegisterTestTypes(engine->Assets().Types());
    }

    // build.json listing the given scene names as scenes/<name>.json.
    void Build(std::initializer_list<const char*> scenes)
    {
        std::string list;
        // Build({"Good", "Bad"}) lists "scenes/Good.json", "scenes/Bad.json"; the order given
        // becomes the build index.
        for (const char* s : scenes)
            list += std::string(list.empty() ? "" : ", ") + "\"scenes/" + s + ".json\"";
        files["build.json"] = "{\"scenes\": [" + list + "]}";
    }

    Scene& scene() { return engine->GetScene(); }
    GameObject* Find(const char* name) { return scene().Find(name); }
    template <class T>
    T* Get(const char* name)
    {
        GameObject* o = Find(name);
        // Null means either that there is no such object or that it lacks the component.
        return o ? o->GetComponent<T>() : nullptr;
    }

    LogCapture capture;
    std::map<std::string, std::string> files;
    // Declared last so that it is destroyed first, while the map its reader uses and the log
    // capture still exist.
    std::unique_ptr<Engine> engine;
};
} // namespace assets_test
