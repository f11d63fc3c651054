// Data files: a scene, with the templates, settings assets and animator controllers it names,
// built against the game's registry and played for a few frames headless, with every button
// clicked once.
//
// The input is one or more files separated by NUL bytes. The first is the scene; the others are
// "fuzz/1.json", "fuzz/2.json", ... for the scene (or each other) to name as templates or assets.
// Every other path reads the real assets, so a scene can also place the shipped templates. The
// build lists the scene first, then three empty levels, so a boot scene has somewhere to go; after
// its frames the scene makes way for the first of them.
#include "FuzzHarness.hpp"

#include "app/App.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Button.hpp"

#include <map>
#include <string>

namespace
{
using namespace platform;

constexpr size_t MaxFiles = 8;
constexpr int Frames = 6;
constexpr int ClickFrame = 2;

// The game sets animator parameters as it plays; here every frame sets each of them to a new
// value, so that transitions on conditions fire too.
void DriveAnimators(Engine& engine, int frame)
{
    for (Animator* a : engine.GetScene().FindObjectsOfType<Animator>(true))
    {
        if (!a->Controller())
            continue;
        int index = 0;
        for (const AnimatorParameterData& p : a->Controller()->parameters)
        {
            const int id = Animator::StringToHash(p.name);
            const bool on = ((frame + index++) & 1) != 0;
            if (p.type == AnimatorParameterType::Float)
                a->SetFloat(id, on ? 1.5f : -0.5f);
            else if (p.type == AnimatorParameterType::Bool)
                a->SetBool(id, on);
            else if (on)
                a->SetTrigger(id);
        }
    }
}

// The player taps what the screen offers; here every button is clicked by its path, through the
// UI pass like a tap, so the click lists set in the data run too.
void ClickButtons(Engine& engine)
{
    for (Button* b : engine.GetScene().FindObjectsOfType<Button>())
    {
        std::string path = b->gameObject().Name();
        for (Transform* t = b->transform().Parent(); t; t = t->Parent())
            path = t->gameObject().Name() + "/" + path;
        engine.Input().Push(InputEvent::Click(path));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces = fuzz::SplitOnNul(data, size);
    if (pieces.size() > MaxFiles)
        pieces.resize(MaxFiles);
    fuzz::BeginInput();

    std::map<std::string, std::string> files;
    files["build.json"] = R"({"scenes": ["scenes/Fuzz.json", "stubs/Level1.json", "stubs/Level2.json",
                                         "stubs/Level3.json"]})";
    for (const char* stub : {"stubs/Level1.json", "stubs/Level2.json", "stubs/Level3.json"})
        files[stub] = R"({"objects": []})";
    files["scenes/Fuzz.json"] = std::move(pieces[0]);
    for (size_t i = 1; i < pieces.size(); ++i)
        files["fuzz/" + std::to_string(i) + ".json"] = std::move(pieces[i]);

    EngineOptions options;
    options.assetsDir = fuzz::AssetsDir();
    Engine engine(options); // preferences in memory
    RegisterGameTypes(engine);
    engine.Assets().SetFileReader(
        AssetDatabase::MemoryReader(files, AssetDatabase::DiskReader(fuzz::AssetsDir())));
    const int errors = Log::Count(LogLevel::Error);
    if (!engine.LoadSceneNow(0))
    {
        // Refused whole: one message, and nothing of the file left behind.
        if (Log::Count(LogLevel::Error) == errors)
            fuzz::Fail("a scene was refused without a message");
        if (!engine.GetScene().Objects().empty())
            fuzz::Fail("a refused scene left " + std::to_string(engine.GetScene().Objects().size()) +
                       " objects behind");
        return 0;
    }
    for (int i = 0; i < Frames; ++i)
    {
        DriveAnimators(engine, i);
        if (i == ClickFrame)
            ClickButtons(engine);
        engine.Frame(fuzz::FrameDuration(i));
    }
    // Then on to an empty level, as a won level's continue does: the scene is unloaded and its
    // persistent objects play on in the next one.
    engine.LoadScene(1);
    for (int i = Frames; i < Frames + 2; ++i)
        engine.Frame(fuzz::FrameDuration(i));
    return 0;
}
