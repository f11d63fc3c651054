/*
 * Registers the two worker components under the names that data uses, together with the worker's
 * check of its object and the spawner's fields and limits.
 */
#include "workers/WorkerTypes.hpp"

#include "characters/CharacterAnimation.hpp"
#include "characters/PlayerInflateController.hpp"
#include "park/PumpController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/assets/Registry.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "visitors/CharacterMovement.hpp"
#include "workers/Worker.hpp"
#include "workers/WorkersController.hpp"

#include <string>

void RegisterWorkerTypes(platform::Registry& registry)
{
    registry.AddComponent<Worker>("Worker").Base<BaseCharacterController>().Check(
        [](const Worker& w) -> std::string
        {
            // Looked up on creation and used without a check every physics step.
            const platform::GameObject& o = w.gameObject();
            // The first component found missing decides the message, so an object that lacks all
            // three is told of CharacterMovement alone.
            if (!o.GetComponent<CharacterMovement>())
                return "a worker needs a CharacterMovement on its object";
            if (!o.GetComponent<PlayerInflateController>())
                return "a worker needs a PlayerInflateController on its object";
            if (!o.GetComponent<CharacterAnimation>())
                return "a worker needs a CharacterAnimation on its object";
            return "";
        });

    // Neither count is marked required, and both are 0 by default in the class. They are bounded
    // separately, so startWorkers may exceed maxCountWorker: with 5 and 3, SpawnWorker() refuses
    // the fourth, and 3 workers start.
    registry.AddComponent<WorkersController>("WorkersController")
        .Field("spawnPosition", &WorkersController::spawnPosition)
        .Required()
        .Field("workerTemplate", &WorkersController::workerTemplate)
        .Required()
        .Field("maxCountWorker", &WorkersController::maxCountWorker)
        .Min(0)
        .Field("startWorkers", &WorkersController::startWorkers)
        .Min(0)
        .Field("pump", &WorkersController::pump)
        .Required()
        .Field("trampolines", &WorkersController::trampolines)
        .Required();
}
