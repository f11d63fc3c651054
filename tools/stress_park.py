#!/usr/bin/env python3
"""Writes assets/scenes/StressPark.json: a park far larger than any level, for benchmarks.

The park opens full: `--blocks` blocks (default 20), each of 5 bought trampolines with every
jump point in use and full of air, a pump, 5 workers and a queue of 35 places; on the first frame
each block's spawner sends 50 visitors, three to every trampoline and the rest into the queue, so
the whole park holds 1,000 visitors. Beside the blocks lie `--coins` coins (default 10,000).
Everything runs on the game's own components and templates; the generator only lays them out.

The file holds one object a line, each block's objects (its share of the coins included) with ids
starting "blockN": the growth benchmarks cut a part park out of it by lines.

    tools/stress_park.py                 # writes assets/scenes/StressPark.json
"""
import argparse
import json
import os

TRAMPOLINES_PER_BLOCK = 5
QUEUE_PLACES = 35
# Three on each trampoline and the queue full.
VISITORS_PER_BLOCK = 50
WORKERS_PER_BLOCK = 5
BLOCK_WIDTH = 40.0  # x
BLOCK_DEPTH = 20.0  # z
COLUMNS = 4


def block(b):
    col, row = b % COLUMNS, b // COLUMNS
    ox, oz = col * BLOCK_WIDTH - BLOCK_WIDTH * (COLUMNS - 1) / 2.0, row * BLOCK_DEPTH
    name = "block%d" % (b + 1)
    objects = []
    trampolines = []
    for t in range(TRAMPOLINES_PER_BLOCK):
        tid = "%st%d" % (name, t + 1)
        x = ox - 14.0 + (t % 5) * 7.0
        z = oz + 10.0
        objects.append({
            "template": "templates/Trampoline.json", "id": tid, "name": "TrampolineZone%d_%d" % (b + 1, t + 1),
            "position": [x, 0, z],
            "overrides": {
                "TrampolineBuy": {"price": 20, "duration": 5, "gameController": "#level", "boughtAtStart": True},
            },
        })
        trampolines.append("#%s/Trampoline" % tid)
    places = []
    queue_children = []
    for q in range(QUEUE_PLACES):
        pid = "%sq%d" % (name, q + 1)
        # Rows of ten, back and forth, in front of the trampolines.
        r, k = q // 10, q % 10
        if r % 2:
            k = 9 - k
        queue_children.append({"id": pid, "position": [ox - 8.1 + k * 1.8, 0, oz + 5.0 - r * 0.9]})
        places.append({"transform": "#%s" % pid})
    objects.append({"id": name + "Queue", "children": queue_children})
    objects.append({"id": name + "Spawn", "position": [ox - 12.0, 0, oz - 2.0]})
    objects.append({"id": name + "Exit", "position": [ox + 12.0, 0, oz - 2.0]})
    objects.append({"template": "templates/Pump.json", "id": name + "Pump", "position": [ox + 18.0, 0, oz + 10.0]})
    objects.append({
        "id": name, "name": "Block%d" % (b + 1), "position": [ox + 15.0, 0, oz + 3.0],
        "components": [
            {
                "type": "VisitorCreator", "trampolines": trampolines, "spawnPosition": "#%sSpawn" % name,
                "exitPosition": "#%sExit" % name, "visitorTemplate": "templates/Visitor.json",
                "pointsQueue": places, "spawnAtStart": VISITORS_PER_BLOCK,
            },
            {
                "type": "WorkersController", "spawnPosition": "#" + name, "workerTemplate": "templates/Worker.json",
                "maxCountWorker": WORKERS_PER_BLOCK, "startWorkers": WORKERS_PER_BLOCK, "pump": "#%sPump" % name,
                "trampolines": trampolines,
            },
        ],
    })
    return objects


def coin_field(b, count, inner_x, z0, depth):
    """Block b's share of the coins, a metre apart, in its own stretch of the strips on both sides
    of the blocks: coins that touched would keep overlapping each other for good."""
    side = 1 if b % 2 == 0 else -1
    columns = (count + int(depth) - 1) // int(depth)
    x = inner_x + (b // 2) * columns
    # The field's rows go along +x from its corner: the left strip starts at its outer edge.
    corner = x if side > 0 else -(x + columns)
    return {
        "id": "block%dCoins" % (b + 1), "position": [corner, 0.25, z0],
        "components": [{
            "type": "CoinField", "coinTemplate": "templates/CoinLanded.json", "count": count,
            "spacing": 1.0, "depth": depth,
        }],
    }


def park(blocks, coin_count):
    rows = (blocks + COLUMNS - 1) // COLUMNS
    depth = rows * BLOCK_DEPTH
    coin_x = BLOCK_WIDTH * COLUMNS / 2.0 + 2.0
    per_block = coin_count // max(blocks, 1)
    coin_width = ((blocks + 1) // 2) * ((per_block + int(depth) - 1) // int(depth))
    width = BLOCK_WIDTH * COLUMNS + 2 * (coin_width + 4.0)
    objects = [
        {
            "id": "level", "name": "GameController",
            "components": [
                {"type": "PlayerPrefsController", "gameSettings": "settings/GameSettings.json"},
                {"type": "GameController", "uiController": "#ui", "_confetti": "#camera/Confetti", "player": "#player"},
            ],
        },
        {
            "id": "ground", "name": "Ground", "position": [0, -0.5, depth / 2.0 - 4.0], "scale": [width, 1, depth + 12.0],
            "components": [
                {"type": "MeshRenderer", "mesh": "box", "material": {"color": "#8fd96b"}},
                {"type": "BoxCollider", "isWalkable": True},
                {
                    "type": "NavMeshSurface", "cellSize": 0.3, "agentRadius": 0.4, "tileSize": 24,
                    "buildThreads": 4, "maxAgents": 1200, "maxAgentRadius": 0.45,
                    "avoidanceLimit": "None", "neighbourRange": 3, "parkAfter": 0.5,
                },
                {"type": "Floor"},
            ],
        },
        {
            "template": "templates/Player.json", "id": "player", "name": "Player", "position": [0, 0, 4.0],
            "overrides": {"PlayerController": {"joystick": "#ui/Joystick", "cameraController": "#camera"}},
        },
    ]
    for b in range(blocks):
        objects.extend(block(b))
    for b in range(blocks):
        objects.append(coin_field(b, per_block, coin_x, -2.0, depth))
    objects.append({"template": "templates/UI.json", "id": "ui", "name": "Canvas"})
    objects.append({
        "template": "templates/CameraRig.json", "id": "camera", "name": "MainCamera",
        "overrides": {"FollowCamera": {"target": "#player"}},
    })
    return {"objects": objects}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--blocks", type=int, default=20)
    parser.add_argument("--coins", type=int, default=10000)
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "scenes", "StressPark.json"))
    args = parser.parse_args()
    with open(args.out, "w") as f:
        # One object a line: small enough to diff, large parks stay a few megabytes.
        data = park(args.blocks, args.coins)
        f.write('{\n  "objects": [\n')
        f.write(",\n".join("    " + json.dumps(o, separators=(", ", ": ")) for o in data["objects"]))
        f.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
