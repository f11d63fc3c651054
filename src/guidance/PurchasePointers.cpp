#include "guidance/PurchasePointers.hpp"

#include "characters/PlayerController.hpp"
#include "flow/GameController.hpp"
#include "guidance/PointerArrow/PointerArrow.hpp"
#include "park/TrampolineBuy.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"

#include <algorithm>
#include <cstddef>

// A purchase zone as something to point at: its middle while it is for sale and among the
// nearest, the player's own position (never off screen) otherwise.
class PurchasePointers::ZoneTarget final : public Trackable, public PointerArrow::IPointerTarget
{
public:
    ZoneTarget(TrampolineBuy& zone, platform::Transform& player) : zone_(&zone), player_(&player) {}

    bool pointed = true;

    bool ForSale() const
    {
        const TrampolineBuy* zone = zone_.Get();
        return zone && zone->price > 0;
    }

    // Meaningful only while it is for sale.
    Vec3 Middle() const
    {
        const TrampolineBuy& zone = *zone_.Get();
        // The corner markers frame the zone's volume; the zone's own origin is the trampoline's.
        if (const platform::GameObject* corners = zone.corners.Get())
            return corners->transform().Position();
        return zone.transform().Position();
    }

    Vec3 GetPosition() const override
    {
        if (pointed && ForSale())
            return Middle();
        const platform::Transform* player = player_.Get();
        return player ? player->Position() : Vec3();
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
    byDistance_.reserve(targets.size());
    // Before the first update, so that the zones beyond the nearest never flash up.
    ChooseNearest();
    controller->Init(list, p->transform());
    controller->Activate(true);
}

void PurchasePointers::onPhysicsStep()
{
    if (!targets.empty())
        ChooseNearest();
}

void PurchasePointers::ChooseNearest()
{
    const PlayerController* p = player.Get();
    if (!p)
        return;
    const Vec3 from = p->transform().Position();
    byDistance_.clear();
    for (uint32_t i = 0; i < uint32_t(targets.size()); ++i)
    {
        ZoneTarget& target = *targets[i];
        target.pointed = false;
        if (target.ForSale())
            byDistance_.emplace_back((target.Middle() - from).SqrLength(), i);
    }
    // Ties go to the zone registered first, so the choice does not flicker between equals.
    const size_t kept = std::min(byDistance_.size(), size_t(std::max(maxPointers, 0)));
    std::nth_element(byDistance_.begin(), byDistance_.begin() + ptrdiff_t(kept), byDistance_.end());
    for (size_t k = 0; k < kept; ++k)
        targets[byDistance_[k].second]->pointed = true;
}
