// Level 1 grown to many trampolines, for what the size of a park costs to draw: the level's own
// three and the rest of the same template on a grid over the level's ground and beyond it, every
// other one bought (a bed standing inflated) and the others still for sale (a bed, a pad and a
// price label over it). The grown level is laid over the real file in memory:
//
//   trampoline_park::GrownLevel1 park(100);
//   park.Install(engine);           // before the level loads
//   engine.LoadSceneNow("Level1");
//   park.BuyEveryOther(engine);     // once it has loaded
#pragma once

#include "park/TrampolineBuy.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"

#include <cstdio>
#include <map>
#include <string>

namespace trampoline_park
{
class GrownLevel1
{
public:
    explicit GrownLevel1(int trampolines) : total_(trampolines) {}

    // False with `error` when the real level cannot be read or no longer has the place the
    // extra trampolines go.
    bool Install(platform::Engine& engine, std::string& error)
    {
        using platform::AssetDatabase;
        const auto disk = AssetDatabase::DiskReader(TP_SOURCE_ASSETS);
        std::string level;
        if (!disk("scenes/Level1.json", level, error))
            return false;
        const std::string before = "    {\n      \"template\": \"templates/UpgradeZone.json\"";
        const size_t at = level.find(before);
        if (at == std::string::npos)
        {
            error = "Level1.json has no upgrade zone to put the trampolines before";
            return false;
        }
        // Ten to a row, 4 m apart, rows 6 m apart, clear of the park in the middle.
        std::string extra;
        int made = 3;
        for (int cell = 0; made < total_; ++cell)
        {
            const int x = -18 + 4 * (cell % 10), z = -20 + 6 * (cell / 10);
            if (x > -9 && x < 9 && z > -4 && z < 20)
                continue;
            ++made;
            char entry[320];
            std::snprintf(
                entry, sizeof entry,
                "    {\"template\": \"templates/Trampoline.json\", \"id\": \"trampoline%d\", \"name\": "
                "\"TrampolineZone%d\", \"position\": [%d, 0, %d], \"overrides\": {\"TrampolineBuy\": "
                "{\"price\": 20, \"duration\": 5, \"gameController\": \"#level\"}}},\n",
                made, made, x, z);
            extra += entry;
        }
        level.insert(at, extra);
        files_["scenes/Level1.json"] = std::move(level);
        engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files_, disk));
        return true;
    }

    // The even-numbered extra trampolines stand bought.
    void BuyEveryOther(platform::Engine& engine) const
    {
        for (int n = 4; n <= total_; n += 2)
            if (platform::GameObject* zone = engine.GetScene().Find("TrampolineZone" + std::to_string(n)))
                zone->GetComponent<TrampolineBuy>()->RestorePrice(0);
    }

private:
    int total_;
    std::map<std::string, std::string> files_;
};
} // namespace trampoline_park
