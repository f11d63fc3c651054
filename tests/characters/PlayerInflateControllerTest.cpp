// A character's air on its body: blend shapes filled in order and emptied from the back, the body
// scale, what a trampoline gets back, and the reports to the character's controller.
#include "CharacterFixture.hpp"

#include "characters/PlayerInflateController.hpp"

#include <initializer_list>

namespace characters_test
{
namespace
{
// Drives the real inflation component on a four-shape body and checks the shape counts at once,
// then the mesh weights and body scale after their tweens. A count runs from 0 to 100 and an
// amount of 1 is worth one full shape, so the total is the sum of the counts divided by 400. The
// total also reaches the fake movement's speed modifier, the animator's parameter and the test
// character's camera offsets. Body must run first in a test, since the helpers read the pointers
// it sets.
class InflationTest : public CharacterTest
{
protected:
    // A character with the real inflation on a four-shape body, counts as given.
    PlayerInflateController& Body(std::initializer_list<float> counts, float capacity = 8)
    {
        Batch(
            [&]
            {
                object = &Make("Hero");
                Animate(*object, "animators/Character.json");
                movement = &object->AddComponent<FakeMovement>();
                object->AddComponent<CharacterAnimation>();
                mesh = &Make("Body", &object->transform()).AddComponent<SkinnedMeshRenderer>();
                mesh->SetMesh("character");
                inflate = &object->AddComponent<PlayerInflateController>();
                inflate->capacity = capacity;
                inflate->skinnedMeshRenderer = mesh;
                inflate->durationInflate = 0.2f;
                int index = 0;
                for (float count : counts)
                {
                    PlayerInflateController::BlendShapeInflate shape;
                    shape.index = index++;
                    shape.count = count;
                    inflate->blendShapeInflates.push_back(shape);
                }
                controller = &object->AddComponent<TestCharacter>();
                controller->settingsCharacter = settings;
            });
        // An empty body is expected to rest at scale 1.5 and a full one at 2, so the object starts
        // where an empty one belongs.
        object->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
        return *inflate;
    }

    std::vector<float> Counts() const
    {
        std::vector<float> out;
        for (const auto& shape : inflate->blendShapeInflates)
            out.push_back(shape.count);
        return out;
    }
    std::vector<TweenHandle> Tweens() const
    {
        std::vector<TweenHandle> out;
        for (const auto& shape : inflate->blendShapeInflates)
            out.push_back(shape.currentTween);
        return out;
    }
    float Inflated() const { return object->GetComponent<Animator>()->GetFloat(HashInflated); }
    float Scale() const { return object->transform().LocalScale().x; }

    GameObject* object = nullptr;
    FakeMovement* movement = nullptr;
    SkinnedMeshRenderer* mesh = nullptr;
    PlayerInflateController* inflate = nullptr;
    TestCharacter* controller = nullptr;
};

TEST_F(InflationTest, TheWorkedExampleFillsInOrderAndTakesFromTheBack)
{
    Body({0, 0, 0, 0});
    // 150 points go in: the first shape takes 100, the second the other 50. The total is 150/400 =
    // 0.375, the speed modifier 1 - 0.5 * 0.375 = 0.8125 and the final scale 1.5 + 0.5 * 0.375 =
    // 1.6875.
    inflate->Inflate(1.5f);
    EXPECT_EQ(Counts(), (std::vector<float>{100, 50, 0, 0}));
    EXPECT_FLOAT_EQ(inflate->GetTotalPrecent(), 0.375f);
    EXPECT_FLOAT_EQ(movement->speedModifier, 0.8125f);
    EXPECT_FLOAT_EQ(Inflated(), 0.375f);
    EXPECT_FLOAT_EQ(controller->cameraOffsets.back(), 0.375f);
    // Only the visited shapes got a tween.
    EXPECT_TRUE(inflate->blendShapeInflates[1].currentTween.IsSet());
    EXPECT_FALSE(inflate->blendShapeInflates[2].currentTween.IsSet());

    Seconds(0.2f);
    EXPECT_FLOAT_EQ(Scale(), 1.6875f);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 100);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(1), 50);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(2), 0);

    // 25 points leave the second shape, the last one that holds air, and come back in capacity
    // units: 8 * 25/400 = 0.5.
    EXPECT_FLOAT_EQ(inflate->GetInflate(0.25f), 0.5f);
    EXPECT_EQ(Counts(), (std::vector<float>{100, 25, 0, 0}));
    EXPECT_FLOAT_EQ(inflate->GetTotalPrecent(), 0.3125f);
    EXPECT_FLOAT_EQ(movement->speedModifier, 1 - 0.5f * 0.3125f);
    EXPECT_FLOAT_EQ(Inflated(), 0.3125f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(1), 25);
    EXPECT_FLOAT_EQ(Scale(), 1.65625f);
}

TEST_F(InflationTest, EachShapeIsOfferedTheWholeAmountSoOneTakeCanNearlyDoubleIt)
{
    Body({100, 100, 100, 5});
    // The offer is 10 points. The last shape has only 5 and gives them, then the one before it is
    // offered the full 10 again, so 15 leave instead of 10 and 8 * 15/400 = 0.3 comes back.
    const float taken = inflate->GetInflate(0.1f);
    EXPECT_EQ(Counts(), (std::vector<float>{100, 100, 90, 0}));
    EXPECT_FLOAT_EQ(taken, 8 * 0.15f / 4);
}

TEST_F(InflationTest, AnOfferLargerThanTheBodyEmptiesItAndReturnsAllItHeld)
{
    Body({100, 60, 30, 10}, 12);
    const float before = inflate->GetTotalPrecent();
    // The counts add up to 200, half of a full body, so 6 of the 12 units come back although 500
    // points were offered.
    EXPECT_FLOAT_EQ(inflate->GetInflate(5), 12 * before);
    EXPECT_EQ(Counts(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(inflate->GetTotalPrecent(), 0);
    EXPECT_FLOAT_EQ(movement->speedModifier, 1);
}

TEST_F(InflationTest, AFullBodyTakesNoMoreButEveryShapeRestartsItsTween)
{
    Body({100, 100, 100, 100});
    inflate->Inflate(0.2f);
    const std::vector<TweenHandle> first = Tweens();
    inflate->Inflate(0.7f);
    EXPECT_EQ(Counts(), (std::vector<float>{100, 100, 100, 100}));
    EXPECT_EQ(inflate->GetTotalPrecent(), 1);
    EXPECT_FLOAT_EQ(movement->speedModifier, 0.5f);
    // Each old tween must be dead, or two would write the same blend weight.
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_TRUE(inflate->blendShapeInflates[i].currentTween.IsSet());
        EXPECT_NE(inflate->blendShapeInflates[i].currentTween, first[i]) << i;
        EXPECT_FALSE(tweens().IsActive(first[i])) << i;
    }
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
}

TEST_F(InflationTest, AnEmptyBodyGivesNothingAndRestartsEveryTween)
{
    Body({0, 0, 0, 0});
    EXPECT_EQ(inflate->GetInflate(0.3f), 0);
    EXPECT_EQ(Counts(), (std::vector<float>{0, 0, 0, 0}));
    // No shape can meet the offer, so the take goes on through all four.
    for (const TweenHandle& h : Tweens())
        EXPECT_TRUE(h.IsSet());
    EXPECT_EQ(inflate->GetTotalPrecent(), 0);
    EXPECT_FLOAT_EQ(Inflated(), 0);
}

TEST_F(InflationTest, AReplacedTweenStopsWhereItStandsAndTheNextGoesOnFromThere)
{
    Body({0, 0, 0, 0});
    inflate->Inflate(1);
    Seconds(0.1f);
    const float halfway = mesh->GetBlendShapeWeight(0);
    ASSERT_GT(halfway, 0);
    ASSERT_LT(halfway, 100);
    inflate->GetInflate(1);
    ASSERT_EQ(inflate->blendShapeInflates[0].count, 0);
    // One frame is enough to tell: a tween that started from the count of 100 instead of the
    // current weight would jump up before coming down.
    Frames(1);
    EXPECT_LT(mesh->GetBlendShapeWeight(0), halfway);
    Seconds(0.2f);
    EXPECT_EQ(mesh->GetBlendShapeWeight(0), 0);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
}

// A tick that divides the body evenly fills it in exactly that many pumps and empties it in
// exactly that many takes, float leftovers or not; what it hands out adds up to its capacity.
TEST_F(InflationTest, EvenTicksEndExactlyFullAndExactlyEmpty)
{
    for (int ticksPerShape : {10, 3, 7, 13, 16})
    {
        SCOPED_TRACE(ticksPerShape);
        // Each pass adds a new body to the scene and points the helpers at it.
        Body({0, 0, 0, 0}, 10);
        // A third, a seventh or a thirteenth has no exact float value, so the exact comparisons
        // below hold only if the leftovers are absorbed at full and at empty.
        const float tick = 1.0f / static_cast<float>(ticksPerShape);
        const int calls = 4 * ticksPerShape;
        for (int i = 0; i < calls; ++i)
            inflate->Inflate(tick);
        EXPECT_EQ(inflate->GetTotalPrecent(), 1.0f);
        EXPECT_EQ(Counts(), (std::vector<float>{100, 100, 100, 100}));

        // The returned air is compared with a tolerance, unlike the total, since the rounding of
        // up to 64 takes adds up.
        double handedOut = 0;
        for (int i = 0; i < calls; ++i)
            handedOut += inflate->GetInflate(tick);
        EXPECT_EQ(inflate->GetTotalPrecent(), 0.0f);
        EXPECT_EQ(inflate->GetInflate(tick), 0.0f);
        EXPECT_NEAR(handedOut, 10.0, 1e-4);
    }
}

} // namespace
} // namespace characters_test
