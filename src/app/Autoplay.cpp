#include "app/Autoplay.hpp"

#include "characters/BaseCharacterController.hpp"
#include "characters/IInflateController.hpp"
#include "characters/PlayerController.hpp"
#include "economy/ICoin.hpp"
#include "economy/PanelUpgrade.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/BasePanel.hpp"
#include "flow/GameController.hpp"
#include "flow/PanelLose.hpp"
#include "flow/PanelStartGame.hpp"
#include "flow/PanelWin.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "flow/UIController.hpp"
#include "park/PumpController.hpp"
#include "park/TrampolineBuy.hpp"
#include "park/TrampolineController.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/input/InputEvent.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/navigation/NavigationSystem.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/RectTransform.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace platform;

namespace
{
// How long a decision stands before it is looked at again, unless its job ends first.
constexpr float DecidePeriod = 0.5f;
// A coin this close is worth the detour on the way to anything else.
constexpr float CoinDetour = 3.0f;
// With this many coins lying about, collecting them earns more than carrying air: the workers
// keep the trampolines going meanwhile.
constexpr int CoinPile = 8;
// Paths are planned again this often, so moving obstacles (visitors, workers) do not trap the bot.
constexpr float PathPeriod = 1.0f;
// Within this distance of the goal the last stretch is walked straight, into volumes the walkable
// mesh leaves out (the trampolines' beds, the pump's platform).
constexpr float StraightFinish = 2.5f;

bool Shown(const BasePanel* panel)
{
    return panel && panel->animator && panel->animator->GetBool(panel->HashAnimShow);
}

float Flat(Vec3 a, Vec3 b)
{
    Vec3 d = a - b;
    d.y = 0;
    return d.Length();
}

// A coin lying on the ground can be picked up: its collider is on only then.
bool Collectable(const Component& coin)
{
    const Collider* collider = coin.gameObject().GetComponent<Collider>();
    return collider && collider->Enabled() && coin.IsActiveAndEnabled();
}

// The upgrades in the order the bot wants them first: a worker, then capacity, then speed.
constexpr int UpgradeCount = 3;
PanelUpgrade::ItemUpgrade& UpgradeItem(PanelUpgrade& panel, int i)
{
    return i == 0 ? panel.Workers() : i == 1 ? panel.TrampolineCapacity() : panel.WorkerSpeed();
}
const char* UpgradeName(int i)
{
    return i == 0 ? "workers" : i == 1 ? "capacity" : "speed";
}
} // namespace

void AutoplayBot::Stick(Engine& engine, Vec2 axes)
{
    if (axes == lastStick_)
        return;
    lastStick_ = axes;
    engine.Input().Push(InputEvent::Stick(axes));
}

bool AutoplayBot::Tap(Engine& engine, const Button& button)
{
    if (releasePending_ || tapCooldown_ > 0 || !button.IsInteractable())
        return false;
    const RectTransform* rect = button.gameObject().GetComponent<RectTransform>();
    if (!rect)
        return false;
    releaseAt_ = rect->ScreenRect().Center();
    engine.Input().Push(InputEvent::PointerDown(releaseAt_));
    releasePending_ = true;
    tapCooldown_ = 0.6f;
    return true;
}

bool AutoplayBot::SteerTo(Engine& engine, Vec3 target, float radius)
{
    PlayerController* player = engine.GetScene().FindObjectOfType<PlayerController>();
    if (!player)
        return false;
    const Vec3 at = player->transform().Position();
    if (Flat(at, target) <= radius)
    {
        Stick(engine, Vec2(0, 0));
        return true;
    }
    Vec3 aim = target;
    if (Flat(at, target) > StraightFinish)
    {
        if (path_.empty() || pathAge_ > PathPeriod || Flat(pathTarget_, target) > 0.01f)
        {
            path_.clear();
            pathIndex_ = 0;
            pathAge_ = 0;
            pathTarget_ = target;
            if (engine.Navigation().FindPath(at, target, path_))
                pathIndex_ = 1; // the first corner is where the player stands
        }
        while (pathIndex_ < path_.size() && Flat(at, path_[pathIndex_]) < 0.35f)
            ++pathIndex_;
        if (pathIndex_ < path_.size() && pathIndex_ + 1 < path_.size())
            aim = path_[pathIndex_];
    }
    Vec3 to = aim - at;
    to.y = 0;
    const Vec2 dir = to.Length() > 1e-4f ? Vec2(to.x, to.z).Normalized() : Vec2(0, 0);
    // Slowing down for the last steps keeps the bot from overshooting small volumes.
    const float d = Flat(at, target);
    Stick(engine, d < 1.0f ? dir * std::max(0.5f, d) : dir);
    return false;
}

void AutoplayBot::Decide(Engine& engine)
{
    Scene& scene = engine.GetScene();
    PlayerController* player = scene.FindObjectOfType<PlayerController>();
    PlayerPrefsController* prefs = scene.FindObjectOfType<PlayerPrefsController>();
    PumpController* pump = scene.FindObjectOfType<PumpController>();
    if (!player || !prefs)
        return;
    const Vec3 at = player->transform().Position();
    const int balance = prefs->CountCoin();
    const IInflateController* inflate = player->inflateController.Get();
    const float air = inflate ? inflate->GetTotalPrecent() : 0;
    const std::vector<TrampolineBuy*> zones = scene.FindObjectsOfType<TrampolineBuy>();

    // The nearest coin on the ground.
    const Component* nearestCoin = nullptr;
    float coinDistance = std::numeric_limits<float>::infinity();
    int coinsOnGround = 0;
    scene.ForEachOfType<ICoin>(
        [&](const ICoin&, const Component& coin)
        {
            if (!Collectable(coin))
                return;
            ++coinsOnGround;
            if (const float d = Flat(at, coin.transform().Position()); d < coinDistance)
            {
                coinDistance = d;
                nearestCoin = &coin;
            }
        });
    auto goCoin = [&]
    {
        task_ = Task::Coin;
        target_ = nearestCoin->transform().Position();
        radius_ = 0.25f;
        goal_ = "coin";
    };

    bool anyBought = false;
    TrampolineController* needsAir = nullptr;
    for (TrampolineBuy* zone : zones)
    {
        TrampolineController* t = zone->trampolineController.Get();
        // Paid for counts, though the trampoline shows only once its purchase animation ends.
        anyBought = anyBought || zone->price <= 0;
        if (!t || !t->IsActive())
            continue;
        if (t->GetPrecentInflate() < 1 &&
            (!needsAir || t->GetPrecentInflate() < needsAir->GetPrecentInflate()))
            needsAir = t;
    }

    // Upgrades once a trampoline earns: each one at least once before the level is won, more only
    // with the next trampoline's price to spare.
    UpgradeController* upgrade = scene.FindObjectOfType<UpgradeController>();
    PanelUpgrade* panel = upgrade ? upgrade->panelUpgrade.Get() : nullptr;
    if (panel && anyBought)
    {
        int nextPrice = 0;
        for (const TrampolineBuy* zone : zones)
            if (zone->price > 0 && (nextPrice == 0 || zone->price < nextPrice))
                nextPrice = zone->price;
        // The first of each in this order, saving up for it; then any, with the next trampoline's
        // price to spare.
        int choice = -1;
        bool saving = false;
        for (int i = 0; i < UpgradeCount && choice < 0 && !saving; ++i)
        {
            const PanelUpgrade::ItemUpgrade& item = UpgradeItem(*panel, i);
            if (item.index == 0 && !item.IsMax())
            {
                if (item.Price() <= balance)
                    choice = i;
                else
                    saving = true;
            }
        }
        for (int i = 0; i < UpgradeCount && choice < 0 && !saving; ++i)
        {
            const PanelUpgrade::ItemUpgrade& item = UpgradeItem(*panel, i);
            if (!item.IsMax() && item.Price() <= balance && balance - item.Price() >= nextPrice)
                choice = i;
        }
        if (choice >= 0)
        {
            task_ = Task::Upgrade;
            taskIndex_ = choice;
            target_ = upgrade->transform().Position();
            radius_ = 0.5f;
            goal_ = std::string("upgrade ") + UpgradeName(choice);
            return;
        }
    }

    // A trampoline the balance pays for; the very first one is bought on whatever the start gives.
    for (size_t i = 0; i < zones.size(); ++i)
    {
        TrampolineBuy* zone = zones[i];
        TrampolineController* t = zone->trampolineController.Get();
        if (!t || t->IsActive() || zone->price <= 0)
            continue;
        if (balance >= zone->price || (!anyBought && balance > 0))
        {
            task_ = Task::BuyTrampoline;
            taskIndex_ = static_cast<int>(i);
            target_ = zone->corners ? zone->corners->transform().Position() : zone->transform().Position();
            radius_ = 0.3f;
            goal_ = "buy " + zone->gameObject().Name();
            return;
        }
    }

    if (nearestCoin && (coinDistance < CoinDetour || coinsOnGround >= CoinPile))
        return goCoin();

    if (needsAir && air > 0)
    {
        task_ = Task::FillTrampoline;
        target_ = needsAir->transform().Position();
        radius_ = 0.4f;
        goal_ = "fill " + needsAir->gameObject().Name();
        return;
    }
    if (needsAir && pump)
    {
        task_ = Task::Pump;
        target_ = pump->PumpPosition();
        radius_ = 0.3f;
        goal_ = "pump";
        return;
    }
    if (nearestCoin)
        return goCoin();

    task_ = Task::Idle;
    target_ = Vec3(0, 0, 0);
    radius_ = 1.0f;
    goal_ = "idle";
}

void AutoplayBot::BeforeFrame(Engine& engine, float dt)
{
    static bool trace = std::getenv("TP_BOT_TRACE");
    if (trace && goal_ != lastGoal_)
    {
        lastGoal_ = goal_;
        PlayerPrefsController* p = engine.GetScene().FindObjectOfType<PlayerPrefsController>();
        std::fprintf(stderr, "%8.2f %-24s coins %d\n", engine.Time().time, goal_.c_str(),
                     p ? p->CountCoin() : -1);
    }
    tapCooldown_ -= dt;
    pathAge_ += dt;
    if (releasePending_)
    {
        engine.Input().Push(InputEvent::PointerUp(releaseAt_));
        releasePending_ = false;
    }

    Scene& scene = engine.GetScene();
    GameController* game = scene.FindObjectOfType<GameController>();
    UIController* ui = scene.FindObjectOfType<UIController>();
    PlayerController* player = scene.FindObjectOfType<PlayerController>();
    if (!game || !ui || !player)
    {
        task_ = Task::None;
        return;
    }

    if (Shown(ui->PanelWin()))
    {
        Stick(engine, Vec2(0, 0));
        if (Button* b = ui->PanelWin()->ButtonContinue())
            Tap(engine, *b);
        task_ = Task::None;
        goal_ = "continue";
        return;
    }
    if (Shown(ui->PanelLose()))
    {
        Stick(engine, Vec2(0, 0));
        if (Button* b = ui->PanelLose()->buttonRestart.Get())
            Tap(engine, *b);
        task_ = Task::None;
        goal_ = "restart";
        return;
    }
    if (!player->IsActive())
    {
        if (Shown(ui->PanelStartGame()))
            if (Button* b = ui->PanelStartGame()->ButtonTapToStart())
                Tap(engine, *b);
        task_ = Task::None;
        goal_ = "start";
        return;
    }

    // A transfer under way: stand still until it is done, as any move would end it.
    using State = BaseCharacterController::StateAction;
    const IInflateController* inflate = player->inflateController.Get();
    const float air = inflate ? inflate->GetTotalPrecent() : 0;
    if (player->stateAction == State::pump && air < 1)
    {
        Stick(engine, Vec2(0, 0));
        task_ = Task::Pump;
        goal_ = "pumping";
        return;
    }
    if (player->stateAction == State::trampoline && air > 0)
    {
        Stick(engine, Vec2(0, 0));
        goal_ = "emptying";
        task_ = Task::None;
        return;
    }

    // Jobs that end by themselves.
    if (task_ == Task::BuyTrampoline)
    {
        const std::vector<TrampolineBuy*> zones = scene.FindObjectsOfType<TrampolineBuy>();
        PlayerPrefsController* prefs = scene.FindObjectOfType<PlayerPrefsController>();
        const bool valid = taskIndex_ >= 0 && static_cast<size_t>(taskIndex_) < zones.size();
        if (!valid || zones[taskIndex_]->price <= 0 || (prefs && prefs->CountCoin() <= 0))
            task_ = Task::None;
    }
    else if (task_ == Task::Pump && air >= 1)
        task_ = Task::None;
    else if (task_ == Task::FillTrampoline && air <= 0)
        task_ = Task::None;

    decideTimer_ -= dt;
    const bool committed = task_ == Task::BuyTrampoline;
    if (task_ == Task::None || (!committed && decideTimer_ <= 0))
    {
        decideTimer_ = DecidePeriod;
        Decide(engine);
    }
    if (task_ == Task::None)
    {
        Stick(engine, Vec2(0, 0));
        return;
    }
    if (SteerTo(engine, target_, radius_))
    {
        if (task_ == Task::Upgrade)
        {
            UpgradeController* upgrade = scene.FindObjectOfType<UpgradeController>();
            PanelUpgrade* panel = upgrade ? upgrade->panelUpgrade.Get() : nullptr;
            if (!panel || !upgrade->IsActivate())
                return;
            Button* button = UpgradeItem(*panel, taskIndex_).button.Get();
            if (!button || Tap(engine, *button))
                task_ = Task::None;
            return;
        }
        if (task_ == Task::Coin || task_ == Task::Idle)
            task_ = Task::None;
    }
}
