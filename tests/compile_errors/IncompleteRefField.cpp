// Must not compile: the target type of the field TP_FIELD names is only declared here. The
// compiler should stop at the registry's one plain message, not at errors from inside the codecs.
#include "platform/assets/Registry.hpp"
#include "platform/scene/Component.hpp"

#include <vector>

class Door;

class Lever : public platform::Component
{
public:
    Ref<Door> door;
    std::vector<Ref<Door>> doors;
};

void RegisterLever(platform::Registry& registry)
{
    registry.AddComponent<Lever>("Lever").Field("field", &Lever::TP_FIELD);
}
