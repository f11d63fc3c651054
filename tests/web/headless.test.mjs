// The browser build's game logic against the native one: the same headless autoplay run (ten
// minutes, seeds 1-3) under node and natively. The level flow must agree exactly: the same scene,
// frames and simulated time, no errors, the same level, levels won and trampolines in it. The
// crowd's counts drift (within the first minute on some seeds, and then chaotically, so by ten
// minutes the coins collected have been seen up to 5% apart; they must stay within 10%): the two
// builds' C libraries differ (musl's sinf, cosf, tanf and
// atan2f are one unit in the last place off glibc's for some arguments), and the native build
// gives the same report with Recast/Detour 1.6.0 as with Debian's, so the navigation library is
// not the cause. That drift moves the coins in hand a little at any moment, so a purchase made in
// the last seconds of one run can fall just after the end of the other: each purchase count
// (trampolines, upgrades of each kind, workers hired and working) may differ by one, never more.
//
//   node --test tests/web/   (after tools/web.sh --build and the native build in build/test;
//                             TP_NATIVE=... for another native binary)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const wasm = join(root, 'build', 'web', 'trampoline-park-node.js');
const native = process.env.TP_NATIVE || join(root, 'build', 'test', 'trampoline-park');

const exact = ['scene', 'buildIndex', 'frames', 'simSeconds', 'errors', 'level', 'levelsWon', 'trampolinesTotal'];
const purchases = ['trampolinesBought', 'workersHired', 'workers'];
const close = ['visitorsSpawned', 'visitorsServed', 'jumps', 'coinsDropped', 'coinsCollected'];

async function report(command, args) {
  const dataDir = mkdtempSync(join(tmpdir(), 'tp-report-'));
  try {
    const { stdout } = await run(command, [...args, '--headless', '--autoplay', '--seconds', '600', '--report', 'json',
      '--data-dir', dataDir], { maxBuffer: 64 << 20 });
    const json = JSON.parse(stdout.trim().split('\n').pop());
    delete json.wallSeconds;
    return json;
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
}

for (const seed of [1, 2, 3]) {
  test(`seed ${seed}: the wasm headless report agrees with the native one`, {
    skip: !existsSync(wasm) || !existsSync(native) ? `needs ${wasm} and ${native}` : false,
  }, async () => {
    const [web, host] = await Promise.all([
      report(process.execPath, ['--no-experimental-fetch', wasm, '--seed', String(seed), '--assets', join(root, 'assets')]),
      report(native, ['--seed', String(seed)]),
    ]);
    console.log(`native ${JSON.stringify(host)}\nwasm   ${JSON.stringify(web)}`);
    for (const key of exact)
      assert.deepEqual(web[key], host[key], key);
    const withinOne = (key, a, b) => {
      assert.equal(typeof a, 'number', `${key} in the wasm report`);
      assert.equal(typeof b, 'number', `${key} in the native report`);
      assert.ok(Math.abs(a - b) <= 1, `${key}: ${a} against ${b}`);
    };
    for (const key of purchases)
      withinOne(key, web[key], host[key]);
    assert.deepEqual(Object.keys(web.upgradesBought).sort(), Object.keys(host.upgradesBought).sort(), 'upgrade kinds');
    for (const [kind, count] of Object.entries(host.upgradesBought))
      withinOne(`upgradesBought.${kind}`, web.upgradesBought[kind], count);
    for (const key of close)
      assert.ok(Math.abs(web[key] - host[key]) <= Math.max(3, 0.1 * host[key]), `${key}: ${web[key]} against ${host[key]}`);
  });
}
