// The sound, music and vibration switches on Level 1's settings panel: stored preferences switch
// the audio facility at the level's start, a tap switches it at once, the choice outlives the run,
// and keys the game does not know stay in the file.
#include "flow/PanelSettings.hpp"
#include "app/App.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/UISystem.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace
{
// Runs the real Level1 scene against a preferences file of its own. A test writes that file first,
// starts the level, then reads the mixer, the panel and the file; starting a level twice in one
// test stands for two runs of the game.
class SettingsPanel : public ::testing::Test
{
protected:
    LogCapture log;
    // The process id keeps test processes that run at the same time out of each other's
    // preferences.
    fs::path dir = fs::temp_directory_path() / ("tp-settings-" + std::to_string(::getpid()));

    void SetUp() override
    {
        // An earlier process with the same id may have ended before its TearDown, and its
        // preferences would then decide this test's result.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // an engine started next reads all of it.
    void WritePreferences(const std::string& json) { std::ofstream(dir / "preferences.json") << json; }
    std::string ReadPreferences()
    {
        std::ifstream in(dir / "preferences.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Call this after WritePreferences, as the stored switches are applied at the level's start.
    // The one frame lets the level's start work happen before a test looks at the results.
    std::unique_ptr<Engine> StartLevel()
    {
        EngineOptions o;
        o.assetsDir = TP_SOURCE_ASSETS;
        o.dataDir = dir.string();
        auto engine = std::make_unique<Engine>(o);
        RegisterGameTypes(*engine);
        EXPECT_TRUE(engine->LoadSceneNow("Level1"));
        engine->Frame(0.02f);
        return engine;
    }
    static PanelSettings& Panel(Engine& engine)
    {
        PanelSettings* p = engine.GetScene().FindObjectOfType<PanelSettings>();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // ASSERT_TRUE leaves only this helper, so the calling test goes on after a missing button. The
    // frame afterwards lets the click's effects settle.
    static void Tap(Engine& engine, const Ref<Button>& button)
    {
        ASSERT_TRUE(button);
        EXPECT_TRUE(engine.UI().Click(*button.Get()));
        engine.Frame(0.02f);
    }
};
} // namespace

TEST_F(SettingsPanel, AFileWithoutTheKeysHasEverythingOn)
{
    WritePreferences(R"({"Level": 0, "CountCoin": 25})");
    auto engine = StartLevel();
    Mixer& mixer = engine->Audio().GetMixer();
    EXPECT_TRUE(mixer.GroupEnabled(AudioGroup::Effects));
    EXPECT_TRUE(mixer.GroupEnabled(AudioGroup::Music));
    EXPECT_TRUE(mixer.GroupEnabled(AudioGroup::UI));
    EXPECT_TRUE(engine->Audio().HapticsEnabled());
    EXPECT_EQ(Panel(*engine).textMusic->GetText(), "MUSIC: ON");
}

TEST_F(SettingsPanel, SwitchesActAtOnceOutliveTheRunAndKeepKeysTheGameDoesNotKnow)
{
    WritePreferences(R"({"Level": 0, "CountCoin": 25, "SettingMusic": 0, "FromANewerVersion": 7})");
    {
        // The inner scope ends the first run: its engine is gone before the file is read again and
        // a second engine opens the same directory.
        auto engine = StartLevel();
        Mixer& mixer = engine->Audio().GetMixer();
        EXPECT_FALSE(mixer.GroupEnabled(AudioGroup::Music)) << "stored off";
        PanelSettings& panel = Panel(*engine);
        EXPECT_FALSE(panel.panel->ActiveSelf());
        Tap(*engine, panel.buttonOpen);
        EXPECT_TRUE(panel.panel->ActiveSelf());
        EXPECT_EQ(panel.textMusic->GetText(), "MUSIC: OFF");

        Tap(*engine, panel.buttonMusic);
        Tap(*engine, panel.buttonSound);
        Tap(*engine, panel.buttonVibration);
        EXPECT_NE(ReadPreferences().find("\"SettingVibration\": 0"), std::string::npos)
            << "on disk at once, before the batched write";
        // Each tap inverts the stored state: music was 0 and comes on, while sound and vibration
        // had no key, counted as on, and go off. The one sound switch governs both the Effects and
        // the UI group.
        EXPECT_TRUE(mixer.GroupEnabled(AudioGroup::Music));
        EXPECT_FALSE(mixer.GroupEnabled(AudioGroup::Effects));
        EXPECT_FALSE(mixer.GroupEnabled(AudioGroup::UI));
        EXPECT_FALSE(engine->Audio().HapticsEnabled());
        EXPECT_EQ(panel.textSound->GetText(), "SOUND: OFF");
        Tap(*engine, panel.buttonClose);
        EXPECT_FALSE(panel.panel->ActiveSelf());
    }
    const std::string file = ReadPreferences();
    EXPECT_NE(file.find("\"FromANewerVersion\": 7"), std::string::npos) << file;

    auto engine = StartLevel();
    Mixer& mixer = engine->Audio().GetMixer();
    EXPECT_TRUE(mixer.GroupEnabled(AudioGroup::Music));
    EXPECT_FALSE(mixer.GroupEnabled(AudioGroup::Effects));
    EXPECT_FALSE(engine->Audio().HapticsEnabled());
}
