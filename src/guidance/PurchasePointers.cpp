#include "guidance/PurchasePointers.hpp"

#include "characters/PlayerController.hpp"
#include "flow/GameController.hpp"
#include "guidance/PointerArrow/PointerArrow.hpp"
#include "park/TrampolineBuy.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"

// A purchase zone as something to point at: its middle while it is for sale, the player's own
// position (never off screen) once it is paid for.
class PurchasePointers::ZoneTarget final : public Trackable, public PointerArrow::IPointerTarget
{
public:
    ZoneTarget(TrampolineBuy& zone, platform::Transform& player) : zone_(&zone), player_(&player) {}

    Vec3 GetPosition() const override
    {
        const TrampolineBuy* zone = zone_.Get();
        const platform::Transform* player = player_.Get();
        if (!zone || zone->price <= 0)
            return player ? player->Position() : Vec3();
        // The corner markers frame the zone's volume; the zone's own origin is the trampoline's.
        if (const platform::GameObject* corners = zone->corners.Get())
            return corners->transform().Position();
        return zone->transform().Position();
    }

private:
    Ref<TrampolineBuy> zone_;
    Ref<platform::Transform> player_;
};

PurchasePointers::PurchasePointers() = default;
// For the whole life of the component, not only while enabled: the start tap comes once, and a
// canvas switched off and on again must still hear it.
PurchasePointers::~PurchasePointers()
{
    if (GameController* game = gameController.Get())
        game->OnStartGame.Unsubscribe(startGameToken);
}

void PurchasePointers::onCreated()
{
    if (!pointerArrowController)
        pointerArrowController = GetComponent<PointerArrow::PointerArrowController>();
}

void PurchasePointers::onStarted()
{
    if (!gameController)
        gameController = GetScene().FindObjectOfType<GameController>();
    if (!player)
        player = GetScene().FindObjectOfType<PlayerController>();
    GameController* game = gameController.Get();
    if (!game)
        return;
    Ref<PurchasePointers> self(this);
    startGameToken = game->OnStartGame.Subscribe(
        [self]
        {
            if (PurchasePointers* pointers = self.Get())
                pointers->PointToZones();
        });
}

void PurchasePointers::PointToZones()
{
    PointerArrow::PointerArrowController* controller = pointerArrowController.Get();
    PlayerController* p = player.Get();
    // Once per level: a second start would register the zones twice.
    if (!controller || !p || !targets.empty())
        return;
    std::vector<PointerArrow::IPointerTarget*> list;
    for (TrampolineBuy* zone : GetScene().FindObjectsOfType<TrampolineBuy>())
        if (zone->price > 0)
        {
            targets.push_back(std::make_unique<ZoneTarget>(*zone, p->transform()));
            list.push_back(targets.back().get());
        }
    controller->Init(list, p->transform());
    controller->Activate(true);
}
