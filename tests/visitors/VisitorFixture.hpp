// Visitors on a walkable floor built in code, cloned from the real template (with the real
// animators and coin), beside the park fixture's trampolines and fakes. Files named in `files`
// are read from memory, every other one from the real assets.
#pragma once

#include "../park/ParkFixture.hpp"

#include "app/App.hpp"
#include "common/Random.hpp"
#include "economy/ICoin.hpp"
#include "park/ITrampoline.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/navigation/Navigation.hpp"
#include "visitors/CharacterMovement.hpp"
#include "visitors/VisitorAnimation.hpp"
#include "visitors/VisitorController.hpp"
#include "visitors/VisitorCreator.hpp"
#include "visitors/VisitorEmotion.hpp"

#include <map>
#include <memory>
#include <string>

namespace visitors_test
{
using namespace platform;
using testing_support::Trace;

// A trampoline as a visitor sees it. It writes what it is asked to a trace and, like the real
// one, sends the visitor away when it hands back its record; with `exhaust` it also sends every
// visitor on it away from inside the landing, as a trampoline whose count runs out does.
struct FakeTrampoline : Component, ITrampoline
{
    std::vector<std::string>* log = nullptr;
    IVisitor* visitor = nullptr;
    VisitorDataPtr handedBack;
    bool exhaust = false;

    Vec3 GetPositionCoinDrop() const override { return {6, 0, 0}; }
    void AnimStartJump() override { log->push_back("bounce"); }
    Vec3 PositionTrampoline() const override { return {}; }
    void Jumped() override
    {
        log->push_back("jumped");
        if (exhaust && visitor)
        {
            log->push_back("send away");
            visitor->EndJump({2, 0, 0}, {-4, 0, 0});
        }
    }
    void EndJumping(VisitorDataPtr data) override
    {
        log->push_back("end jumping");
        handedBack = data;
        visitor->EndJump({2, 0, 0}, {-4, 0, 0});
    }
};

class VisitorTest : public park_test::ParkTest
{
protected:
    VisitorTest()
    {
        ReadFiles();
        RegisterGameTypes(engine);
        Random::Global().Seed(3);
        GameObject& floor = Make("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        auto& box = floor.AddComponent<BoxCollider>();
        box.SetSize({30, 1, 30});
        box.isWalkable = true;
        engine.Navigation().Rebuild();
    }

    std::map<std::string, std::string> files;

    // Reads `files` first, the real assets otherwise; installing it again drops every cache.
    void ReadFiles()
    {
        engine.Assets().SetFileReader(
            AssetDatabase::MemoryReader(files, AssetDatabase::DiskReader(TP_SOURCE_ASSETS)));
    }

    TemplateRef Template(const std::string& path)
    {
        std::string error;
        TemplateRef t = engine.Assets().LoadTemplate(path, error);
        EXPECT_TRUE(t) << error;
        return t;
    }

    // A visitor cloned from the real template and initialised, as the spawner does.
    VisitorController& Visitor(Vec3 at = {0, 0, 0})
    {
        GameObject* clone = Instantiate(scene(), Template("templates/Visitor.json"), at, Quat::Identity());
        EXPECT_NE(clone, nullptr);
        VisitorController* v = clone->GetComponentInChildren<VisitorController>();
        v->Init();
        return *v;
    }

    FakeTrampoline& Trampoline(VisitorController& v)
    {
        FakeTrampoline& t = Make("FakeTrampoline").AddComponent<FakeTrampoline>();
        t.log = &trace;
        t.visitor = &v;
        return t;
    }

    // Frames until `done` holds; how many it took, or -1 after `limit`.
    int FramesUntil(const std::function<bool()>& done, int limit = 1000)
    {
        for (int i = 1; i <= limit; ++i)
        {
            engine.Frame(Dt);
            if (done())
                return i;
        }
        return -1;
    }

    // Dispatched to `trampoline` and walked onto its jump point.
    void OnJumpPoint(VisitorController& v, ITrampoline& trampoline, Vec3 start = {3, 0, 0},
                     Vec3 point = {4, 0.3f, 0})
    {
        auto data = std::make_shared<VisitorData>();
        data->visitor = &v;
        v.GoJump(start, point, data, trampoline);
        ASSERT_GT(FramesUntil([&] { return v.isJumping; }), 0) << "never reached the jump point";
    }

    size_t Coins() { return engine.GetScene().FindObjectsOfType<ICoin>().size(); }
    static Animator& Mood(VisitorController& v) { return *v.visitorEmotion->animatorEmoji; }
    static bool InState(Animator& a, const char* state) { return a.GetCurrentStateInfo(0).IsName(state); }
};
} // namespace visitors_test
