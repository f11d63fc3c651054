// Dust where a heavily inflated character's foot meets the floor: a pool of ten clones, the leg
// weight threshold, the floor marker and the reuse of slots.
#include "CharacterFixture.hpp"

#include "characters/DustController.hpp"
#include "characters/Floor.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/ParticleSystem.hpp"

#include <map>
#include <set>

namespace characters_test
{
namespace
{
// Checks the dust pool by calling the foot's onVolumeEnter directly with a floor or wall collider,
// so no real contact has to be simulated. The constructor builds a turned hero with a foot, gives
// the dust a template read from memory, and runs one frame, after which the pool stands ready. The
// tests then set the weight of one blend shape, raise contacts and read the pool and its next-slot
// index.
class DustTest : public CharacterTest
{
protected:
    DustTest()
    {
        // With playOnAwake off a clone stays silent until a contact plays it, and its 0.5 s
        // duration is outlasted by a wait of one second.
        files["templates/Dust.json"] = R"({"name": "Dust", "components": [
            {"type": "ParticleSystem", "playOnAwake": false, "duration": 0.5,
             "bursts": [{"time": 0, "count": 4}]}]})";
        engine.Assets().SetFileReader(
            AssetDatabase::MemoryReader(files, AssetDatabase::DiskReader(TP_SOURCE_ASSETS)));

        GameObject& hero = Make("Hero");
        // The quarter turn makes local and world placement differ: the foot at local (0.3, 0, 0.2)
        // stands at world (2.2, 0, 0.7), and a puff that took on the hero's rotation would not be
        // upright.
        hero.transform().SetPositionAndRotation({2, 0, 1}, Quat::Euler(0, 90, 0));
        mesh = &Make("Body", &hero.transform()).AddComponent<SkinnedMeshRenderer>();
        mesh->SetMesh("character");
        foot = &Make("Foot", &hero.transform());
        foot->transform().SetLocalPosition({0.3f, 0, 0.2f});
        dust = &foot->AddComponent<DustController>();
        std::string error;
        dust->dustTemplate =
            TemplateOf<ParticleSystem>(engine.Assets().LoadTemplate("templates/Dust.json", error));
        EXPECT_TRUE(dust->dustTemplate) << error;
        dust->skinnedMeshRenderer = mesh;
        dust->indexLeg = 3;

        GameObject& ground = Make("Ground");
        floor = &ground.AddComponent<BoxCollider>();
        ground.AddComponent<Floor>();
        wall = &Make("Wall").AddComponent<BoxCollider>();
        Frames(1);
    }

    int Playing() const
    {
        int n = 0;
        for (const auto& p : dust->particles)
            n += p && p->IsPlaying();
        return n;
    }

    std::map<std::string, std::string> files;
    SkinnedMeshRenderer* mesh = nullptr;
    GameObject* foot = nullptr;
    DustController* dust = nullptr;
    BoxCollider* floor = nullptr;
    BoxCollider* wall = nullptr;
};

TEST_F(DustTest, StartMakesAPoolOfTenClonesAtTheSceneRoot)
{
    std::set<ParticleSystem*> distinct;
    for (const auto& p : dust->particles)
    {
        ASSERT_TRUE(p);
        EXPECT_EQ(p->transform().Parent(), nullptr);
        EXPECT_FALSE(p->IsPlaying());
        distinct.insert(p.Get());
    }
    EXPECT_EQ(distinct.size(), 10u);
}

TEST_F(DustTest, OnlyAFloorContactWithAHeavyLegRaisesDust)
{
    struct Case
    {
        const char* what;
        float legWeight;
        bool onFloor;
        int playing;
    };
    // The case that raises dust comes last, because the pool and index carry over from case to
    // case. A weight of exactly 70 already counts, and each rejected case fails just one of the
    // two conditions.
    const Case cases[] = {
        {"a light leg", 69.9f, true, 0},
        {"not the floor", 100, false, 0},
        {"a heavy leg on the floor", 70, true, 1},
    };
    for (const Case& k : cases)
    {
        mesh->SetBlendShapeWeight(3, k.legWeight);
        dust->onVolumeEnter(k.onFloor ? *floor : *wall);
        EXPECT_EQ(Playing(), k.playing) << k.what;
        EXPECT_EQ(dust->index, k.playing) << k.what;
    }
    // Played where the foot is, upright whatever way the character faces.
    ParticleSystem& puff = *dust->particles[0];
    EXPECT_TRUE(NearlyEqual(puff.transform().Position(), foot->transform().Position()));
    EXPECT_EQ(puff.transform().Rotation(), Quat::Identity());
}

TEST_F(DustTest, TheEleventhPuffReusesTheFirstSlot)
{
    mesh->SetBlendShapeWeight(3, 100);
    // A slot moved under another object is taken out from under it before it plays.
    dust->particles[1]->transform().SetParent(&foot->transform());
    // No frame runs between these contacts, so no puff can end and all ten play at once while the
    // index wraps from 9 to 0.
    for (int i = 0; i < 10; ++i)
        dust->onVolumeEnter(*floor);
    EXPECT_EQ(dust->index, 0);
    EXPECT_EQ(Playing(), 10);
    EXPECT_EQ(dust->particles[1]->transform().Parent(), nullptr);

    Seconds(1); // every puff's cycle is over
    EXPECT_EQ(Playing(), 0);
    // Moves the foot to world (5, 0, 1), so the reused slot passes only if it is placed afresh.
    foot->transform().SetLocalPosition({0, 0, 3});
    dust->onVolumeEnter(*floor);
    EXPECT_TRUE(dust->particles[0]->IsPlaying());
    EXPECT_TRUE(NearlyEqual(dust->particles[0]->transform().Position(), foot->transform().Position()));
    EXPECT_EQ(dust->index, 1);
}
} // namespace
} // namespace characters_test
