// Input scripts: parsed, written and read back unchanged, then replayed into the game's canvas
// for a few frames while a recorder writes the run down, and that recording read back unchanged
// too. The canvas holds the game's pause (Escape, the gamepad's start, the pause button), so a
// script also stands the game still and lets it go on.
#include "FuzzHarness.hpp"

#include "app/App.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/DataValue.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/loop/Engine.hpp"

#include <map>
#include <string>

namespace
{
using namespace platform;

constexpr int MaxFrames = 16;
constexpr float Dt = 1.0f / 60;

void ReadsBack(const InputScript& script, const char* what)
{
    const std::string text = FormatInputScript(script);
    InputScript again;
    std::string error;
    if (!ParseInputScript(text, "written", again, error))
        fuzz::Fail(std::string(what) + " was written as a script its reader refuses: " + error + "\n" + text);
    if (!(again == script))
        fuzz::Fail(std::string(what) + " changed through a write and a read:\n" + text + "\nread back as\n" +
                   FormatInputScript(again));
}

const std::map<std::string, std::string>& Files()
{
    static const std::map<std::string, std::string> files = {
        {"build.json", R"({"scenes": ["scenes/Canvas.json"]})"},
        {"scenes/Canvas.json", R"({"objects": [{"template": "templates/UI.json", "name": "Canvas"}]})"},
    };
    return files;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::BeginInput();
    InputScript script;
    std::string error;
    if (!ParseInputScript(text, "fuzz.json", script, error))
        return 0;
    // A seed written as text (beyond what a JSON number holds exactly) is that number.
    DataValue root;
    if (const DataValue* seed = ParseJson(text, root, error) ? root.Find("seed") : nullptr;
        seed && seed->IsString() && !fuzz::SpellsNumber(seed->AsString(), *script.seed))
        fuzz::Fail("the seed \"" + seed->AsString() + "\" was read as " + std::to_string(*script.seed));
    ReadsBack(script, "a script");

    EngineOptions options;
    options.assetsDir = fuzz::AssetsDir();
    Engine engine(options);
    RegisterGameTypes(engine);
    engine.Assets().SetFileReader(
        AssetDatabase::MemoryReader(Files(), AssetDatabase::DiskReader(fuzz::AssetsDir())));
    InputScriptPlayer player(std::move(script));
    player.Start(engine);
    if (!engine.LoadSceneNow(0))
        fuzz::Fail("the game's canvas did not load");

    InputRecorder recorder(engine);
    for (int i = 0; i < MaxFrames && !(player.EventsDone() && player.FramesLeft() == 0); ++i)
    {
        engine.Frame(player.BeforeFrame(engine, Dt));
        recorder.AfterFrame();
    }
    ReadsBack(recorder.Script(), "a recording");
    return 0;
}
