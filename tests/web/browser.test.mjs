// The browser build played in headless Chromium as a phone (390x844, pixel ratio 3, touch):
// loading, the start tap, a touch drag, a purchase, the picture, saves across reloads, offline
// play through the service worker, and the pause of a hidden page.
//
//   node --test tests/web/          (after tools/web.sh --build; CHROMIUM=... for another binary)
//
// The game is watched through the page's state hook, window.tpState(): the same values the
// headless report gives.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = join(here, '..', '..', 'build', 'web', 'site');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
// The machine's network is closed and there is no GPU: SwiftShader's WebGL 2, nothing
// phoning home.
const chromiumArgs = [
  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic',
];
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Chromium's software WebGL draws a phone-sized frame slowly: generous waits, bounded all the same.
const slow = { timeout: 90_000, polling: 200 };

let server, origin, browser;

before(async () => {
  assert.ok(existsSync(join(site, 'index.html')), `no built site in ${site}: run tools/web.sh --build`);
  server = await serve(site);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({ executablePath: chromiumPath, args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page whose console errors and uncaught exceptions are kept to be checked.
async function openPage(context, path = '/') {
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
  page.on('pageerror', (e) => page.problems.push(e.message));
  await page.goto(origin + path);
  await waitForFrames(page, 1);
  return page;
}

const state = (page) => page.evaluate(() => window.tpState());

async function waitForFrames(page, frames) {
  await page.waitForFunction((n) => window.tpError || (window.tpState && window.tpState().frames >= n), frames, slow);
  const error = await page.evaluate(() => window.tpError);
  assert.equal(error, undefined, `the page shows its error screen: ${error}`);
}

// Touches through Chromium's own input: one finger down, moved in steps, held, lifted.
async function touchDrag(page, from, to, holdMs) {
  const cdp = await page.context().newCDPSession(page);
  const point = (p) => [{ x: p[0], y: p[1], id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= 5; ++i) {
    const p = [from[0] + (to[0] - from[0]) * i / 5, from[1] + (to[1] - from[1]) * i / 5];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await page.waitForTimeout(50);
  }
  await page.waitForTimeout(holdMs);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

test('a phone plays: loads cleanly, a tap starts, a drag moves the player, the canvas shows the park', async () => {
  const context = await browser.newContext(phone);
  try {
    const started = Date.now();
    const page = await openPage(context);
    console.log(`first frame ${Date.now() - started} ms after navigation`);

    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, scrollable: document.documentElement.scrollHeight > innerHeight };
    });
    assert.deepEqual(size, { w: 390 * 3, h: 844 * 3, scrollable: false }, 'the canvas fills the screen at its pixel ratio');

    const fresh = await state(page);
    assert.equal(fresh.playing, 0, 'the level waits for the start tap');
    assert.equal(fresh.trampolinesBought, 0, 'a first visit starts with nothing bought');
    // The "Tap to start" button, low on the screen.
    await page.touchscreen.tap(195, 660);
    await page.waitForFunction(() => window.tpState().playing === 1, null, slow);

    const before = await state(page);
    // Up the screen, away from the buttons: the floating joystick steers the player forwards.
    await touchDrag(page, [195, 550], [195, 450], 1500);
    const moved = await state(page);
    const distance = Math.hypot(moved.playerX - before.playerX, moved.playerZ - before.playerZ);
    assert.ok(distance > 0.5, `the drag moved the player by ${distance.toFixed(2)} m`);

    // The picture is the park: many colours, not a cleared screen.
    const colours = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const small = document.createElement('canvas');
      small.width = 64;
      small.height = 128;
      const g = small.getContext('2d');
      g.drawImage(c, 0, 0, small.width, small.height);
      const px = g.getImageData(0, 0, small.width, small.height).data;
      const seen = new Set();
      for (let i = 0; i < px.length; i += 4) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4));
      return seen.size;
    });
    assert.ok(colours > 20, `the canvas has ${colours} colours`);
    // The game's CPU time per frame, smoothed by the game over its last frames: the frame's,
    // and the drawing's within it (the rest is the simulation).
    const cost = await state(page);
    console.log(`frame ${cost.frameMs.toFixed(2)} ms: drawing ${cost.drawMs.toFixed(2)} ms, ` +
      `simulation ${(cost.frameMs - cost.drawMs).toFixed(2)} ms`);
    await page.locator('#canvas').screenshot({ path: join(site, '..', 'browser-test.png') });
    assert.deepEqual(page.problems, [], 'no console errors');
  } finally {
    await context.close();
  }
});

test('saves: a bought trampoline and its coins are there after a reload, and after the network is gone', async () => {
  const context = await browser.newContext(phone);
  try {
    // The bot taps start and buys the first trampoline with the starting coins; the purchase
    // takes coins, and the store writes them, and the park, within a second of play.
    const page = await openPage(context, '/?autoplay');
    await page.waitForFunction(() => window.tpState().trampolinesBought >= 1, null, slow);
    await page.waitForFunction(() => FS.analyzePath('/save/park.json').exists, null, slow);
    // A copy to IndexedDB that began after the park was written has it.
    const saves = await page.evaluate(() => window.tpSaves);
    await page.waitForFunction((n) => window.tpSaves > n + 1, saves, slow);
    const written = await page.evaluate(() => JSON.parse(FS.readFile('/save/preferences.json', { encoding: 'utf8' })));
    assert.notEqual(written.CountCoin, undefined, 'the coins are in the save');
    await page.evaluate(() => navigator.serviceWorker.ready);
    // Leaving the page ends the game; what IndexedDB holds is what the next page starts from.
    await page.goto('about:blank');
    await page.close();

    const reloaded = await openPage(context, '/');
    const stored = await reloaded.evaluate(() => JSON.parse(FS.readFile('/save/preferences.json', { encoding: 'utf8' })));
    const after = await state(reloaded);
    assert.equal(after.level, stored.Level ?? 0, 'the level as stored');
    assert.equal(after.coins, stored.CountCoin, 'the coins as stored');
    assert.ok(after.trampolinesBought >= 1, 'the bought trampoline stands again: the park came back from IndexedDB');
    assert.deepEqual(reloaded.problems, []);

    // No server at all now: the service worker's cache starts the game.
    await reloaded.close();
    await new Promise((done) => server.close(done));
    try {
      const offline = await openPage(context, '/');
      await waitForFrames(offline, (await state(offline)).frames + 3);
      assert.equal((await state(offline)).coins, stored.CountCoin);
      assert.deepEqual(offline.problems, []);
    } finally {
      server = await serve(site);
      origin = `http://127.0.0.1:${server.address().port}`;
    }
  } finally {
    await context.close();
  }
});

test('a hidden page holds the game still, and it goes on when shown again', async () => {
  const context = await browser.newContext(phone);
  try {
    const page = await openPage(context);
    await waitForFrames(page, 5);
    // The page's visibility as the browser reports it when the tab goes to the background or
    // the phone locks (headless Chromium has no tabs to switch).
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForTimeout(300);
    const hidden = await state(page);
    await page.waitForTimeout(1500);
    assert.equal((await state(page)).simSeconds, hidden.simSeconds, 'no game time passes while hidden');

    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction((t) => window.tpState().simSeconds > t, hidden.simSeconds, slow);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});
