// The pages in Chromium headless, served from 127.0.0.1, against this
// machine's earth-frame: node --experimental-websocket pages.mjs CASE, with
//   EARTH_SITE         the folder served
//   EARTH_SITE_PATH    the pages' folder in the site's addresses ("/" or "/sub/")
//   EARTH_FRAME        this machine's earth-frame
//   EARTH_MAP          the map the pages carry (data/earth.tga)
//   EARTH_PICTURE      the picture tga-view.html carries (data/sprite.tga)
//   EARTH_LIVE         this machine's earth-live
// Cases:
//   earth-frames  earth.html turns, one column a frame, and shows earth-frame's
//                 frame for the offset it names, read back in the animation
//                 callback and in a screenshot of the canvas
//   turn-drag     turn.html: space pauses it; a drag with the mouse, and one
//                 with a finger, turn it by the dragged distance and show
//                 earth-frame's frame for that offset
//   missing-map   turn.html?nowhere.tga shows the program's one line and ends
//                 with status 1
//   tga-view-draws  tga-view.html, without a query, shows the picture it
//                 carries in a canvas of the picture's size
//                 and draws something other than black there
//   shapes-draws  shapes.html draws its scene, 480 x 360, other than black
//   live-phone    earth-live.html on a phone's screen (390 x 844 at scale 3)
//                 fills it at device pixels with earth-live --output's frame
//                 for its query's options, and a finger drag and a pinch turn
//                 and zoom it, the frame again --output's for the view shown
//   live-embedded earth-live.html in a page's <iframe>: the wheel zooms the
//                 globe on it and scrolls the page off it
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { Difference, EarthFrame, LaunchChromium, LiveFrame, StartServer } from '../support/Browser.mjs';

const site = process.env.EARTH_SITE;
const sitePath = process.env.EARTH_SITE_PATH || '/';
const earthFrame = process.env.EARTH_FRAME;
const map = process.env.EARTH_MAP;
// The map's width and height, from its TGA header.
const W = readFileSync(map).readUInt16LE(12);
const N = readFileSync(map).readUInt16LE(14);
const picture = process.env.EARTH_PICTURE;
const earthLive = process.env.EARTH_LIVE;

// Resolves with the offset shown and the canvas's pixels, read together in an
// animation callback after the program's own has drawn the frame.
const kReadBack = `new Promise((resolve) => requestAnimationFrame(() => {
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    let text = '';
    for (let at = 0; at < pixels.length; at += 0x8000) {
        text += String.fromCharCode.apply(null, pixels.subarray(at, at + 0x8000));
    }
    resolve({ offset: Number(canvas.dataset.offset), width: copy.width, height: copy.height, pixels: btoa(text) });
}))`;

// The offsets of the next frames shown, one per animation callback.
const kNextOffsets = `new Promise((resolve) => {
    const offsets = [];
    const look = () => {
        offsets.push(Number(document.getElementById('canvas').dataset.offset));
        if (offsets.length < 6) requestAnimationFrame(look); else resolve(offsets);
    };
    requestAnimationFrame(look);
})`;

const kOffset = `Number(document.getElementById('canvas').dataset.offset)`;

function ExpectFrame(shown, offset, where) {
    const difference = Difference(shown, EarthFrame(earthFrame, map, W, offset));
    assert.equal(difference, null, `${where}, offset ${offset}: ${difference}`);
}

async function OpenStarted(browser, page) {
    const opened = await browser.open(`${server.origin}${sitePath}${page}`, N + 64, N + 64);
    await opened.waitFor(`document.getElementById('canvas').dataset.offset !== undefined`);
    return opened;
}

async function EarthFrames(browser) {
    const page = await OpenStarted(browser, 'earth.html');
    const offsets = await page.evaluate(kNextOffsets);
    for (let k = 1; k < offsets.length; k++) {
        assert.equal(offsets[k], (offsets[k - 1] + W - 1) % W, `offsets shown in turn: ${offsets}`);
    }
    for (let k = 0; k < 3; k++) {
        const shown = await page.evaluate(kReadBack);
        shown.data = Buffer.from(shown.pixels, 'base64');
        ExpectFrame(shown, shown.offset, 'read back in an animation callback');
    }
    // The screenshot falls between two reads of the offset: it shows the
    // frame of one of the offsets between them.
    const before = await page.evaluate(kOffset);
    const screenshot = await page.screenshot(0, 0, N, N);
    const after = await page.evaluate(kOffset);
    const candidates = [];
    for (let offset = before; ; offset = (offset + W - 1) % W) {
        candidates.push(offset);
        if (offset === after || candidates.length > 120) break;
    }
    const matching = candidates.filter(
        (offset) => Difference(screenshot, EarthFrame(earthFrame, map, W, offset)) === null);
    assert.equal(matching.length, 1, `the screenshot shows the frame of none of offsets ${before} ... ${after}`);
}

async function Key(page, type, key, code, keyCode) {
    await page.send('Input.dispatchKeyEvent',
        { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
}

// Waits until the offset stays the same for several frames, and returns it.
async function SettledOffset(page) {
    for (let tries = 0; tries < 50; tries++) {
        const offsets = await page.evaluate(kNextOffsets);
        if (offsets.every((offset) => offset === offsets[0])) return offsets[0];
    }
    throw new Error('the globe does not stop turning');
}

async function TurnDrag(browser) {
    const page = await OpenStarted(browser, 'turn.html');
    await Key(page, 'keyDown', ' ', 'Space', 32);
    await Key(page, 'keyUp', ' ', 'Space', 32);
    const paused = await SettledOffset(page);
    ExpectFrame(await page.screenshot(0, 0, N, N), paused, 'paused');

    // The mouse, 137 pixels to the right in steps: the surface follows it.
    const y = N / 2;
    await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: 100, y, button: 'left', buttons: 1, clickCount: 1 });
    for (let x = 110; x <= 237; x += 10) {
        await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'left', buttons: 1 });
    }
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 237, y, button: 'left', buttons: 1 });
    await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: 237, y, button: 'left', buttons: 0, clickCount: 1 });
    const dragged = await SettledOffset(page);
    assert.equal(dragged, (paused - 137 + W) % W, `dragged from offset ${paused}`);
    ExpectFrame(await page.screenshot(0, 0, N, N), dragged, 'after the mouse drag');

    // A finger, 60 pixels to the left.
    const point = (x) => [{ x, y, id: 1 }];
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(300) });
    for (let x = 290; x >= 240; x -= 10) {
        await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x) });
    }
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const touched = await SettledOffset(page);
    assert.equal(touched, (dragged + 60) % W, `dragged by a finger from offset ${dragged}`);
    ExpectFrame(await page.screenshot(0, 0, N, N), touched, 'after the finger drag');

    // Space again: it turns by itself once more.
    await Key(page, 'keyDown', ' ', 'Space', 32);
    await Key(page, 'keyUp', ' ', 'Space', 32);
    const offsets = await page.evaluate(kNextOffsets);
    assert.notEqual(offsets[0], offsets[offsets.length - 1], 'space does not resume the turning');
}

async function MissingMap(browser) {
    const page = await browser.open(`${server.origin}${sitePath}turn.html?nowhere.tga`, N + 64, N + 64);
    const status = await page.waitFor(`document.body.dataset.status`);
    assert.equal(status, '1');
    assert.equal(await page.evaluate(`document.getElementById('line').textContent`),
        'nowhere.tga : Error while opening file');
}

// Opens page, waits for its canvas to be width x height (or the program to
// end), and expects the program to run on and a screenshot of the canvas to show a pixel other than
// black: the first frames may come before the program's first is presented.
async function Draws(browser, page, width, height) {
    const opened = await browser.open(`${server.origin}${sitePath}${page}`, width + 64, height + 64);
    await opened.waitFor(`(() => { const canvas = document.getElementById('canvas');
        return document.body.dataset.status !== undefined
            || (canvas.width === ${width} && canvas.height === ${height}); })()`);
    for (let tries = 0; tries < 100; tries++) {
        assert.equal(await opened.evaluate(`document.body.dataset.status`), undefined,
            await opened.evaluate(`document.getElementById('line').textContent`));
        const shot = await opened.screenshot(0, 0, width, height);
        assert.equal(`${shot.width}x${shot.height}`, `${width}x${height}`);
        for (let p = 0; p < width * height; p++) {
            if (shot.data[p * 4] || shot.data[p * 4 + 1] || shot.data[p * 4 + 2]) return;
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`${page} shows only black`);
}

async function TgaViewDraws(browser) {
    await Draws(browser, 'tga-view.html', readFileSync(picture).readUInt16LE(12),
        readFileSync(picture).readUInt16LE(14));
}

async function ShapesDraws(browser) {
    await Draws(browser, 'shapes.html', 480, 360);
}

// earth-live.html: the options in the query, the whole page as its window.
const kLiveOptions = { time: '2024-06-20T20:51Z', center: '10,-30', speed: '0', spin: '0' };
const kLiveQuery = Object.entries(kLiveOptions).map(([name, value]) => `${name}=${value}`).join('&');
const kGlobe = `document.querySelector('iframe') ? document.querySelector('iframe').contentWindow.Module.globe
    : Module.globe`;

// The view the page shows once it has drawn and stays still for several
// animation frames: Module.globe.
async function SettledView(page, globe = kGlobe) {
    let last = '';
    let same = 0;
    for (let tries = 0; tries < 400 && same < 8; tries++) {
        const now = await page.evaluate(`new Promise((resolve) => requestAnimationFrame(() => {
            const globe = ${globe};
            resolve(globe ? JSON.stringify(globe) : '');
        }))`);
        same = now && now === last ? same + 1 : 0;
        last = now;
    }
    if (same < 8) throw new Error(`the view does not settle: ${last}`);
    return JSON.parse(last);
}

// earth-live --output's frame for the view shown, at its size.
function ExpectLiveFrame(shown, view, where) {
    const options = ['--time', kLiveOptions.time, '--speed', '0', '--spin', '0',
        '--size', `${view.width}x${view.height}`, '--radius', String(view.radius),
        '--center', `${view.centerLatitude.toFixed(6)},${view.centerLongitude.toFixed(6)}`];
    const difference = Difference(shown, LiveFrame(earthLive, options));
    assert.equal(difference, null, `${where}, earth-live ${options.join(' ')}: ${difference}`);
}

// A phone's screen, 390 x 844 CSS pixels at 3 device pixels each: the canvas
// takes all of them, shows earth-live's frame at that size, and a finger
// drag and a pinch turn and zoom it.
async function LivePhone(browser) {
    const width = 390, height = 844, scale = 3;
    const page = await browser.open(`${server.origin}${sitePath}earth-live.html?${kLiveQuery}`, width, height, '',
        { deviceScaleFactor: scale, mobile: true });
    const first = await SettledView(page);
    assert.deepEqual(await page.evaluate(`(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()`), [width * scale, height * scale]);
    assert.ok(await page.evaluate(`document.documentElement.scrollWidth <= innerWidth`), 'the page scrolls sideways');
    assert.deepEqual([first.width, first.height, first.centerLatitude, first.centerLongitude],
        [width * scale, height * scale, 10, 330]);
    ExpectLiveFrame(await page.screenshot(0, 0, width, height), first, 'as opened');

    // One finger, 60 CSS pixels to the right in steps, held still before it
    // lifts so that the globe does not go on turning: the surface follows it
    // eastwards, the centre goes west (and a little north: the point under
    // the finger, north of the centre's parallel, stays under it).
    const y = height / 2;
    const finger = (x) => [{ x, y, id: 1 }];
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: finger(170) });
    for (let x = 175; x <= 230; x += 5) {
        await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: finger(x) });
    }
    await SettledView(page);
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const turned = await SettledView(page);
    const west = ((first.centerLongitude - turned.centerLongitude) % 360 + 360) % 360;
    assert.ok(west > 5 && west < 60, `the centre went ${west} degrees west`);
    ExpectLiveFrame(await page.screenshot(0, 0, width, height), turned, 'after the drag');

    // Two fingers 100 CSS pixels apart moving to 200: the globe grows.
    const fingers = (d) => [{ x: width / 2 - d / 2, y, id: 2 }, { x: width / 2 + d / 2, y, id: 3 }];
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(100) });
    for (let d = 110; d <= 200; d += 10) {
        await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
    }
    await SettledView(page);
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const zoomed = await SettledView(page);
    assert.ok(zoomed.radius > turned.radius * 1.5, `a pinch from 100 to 200 took the radius from ${turned.radius} to ${zoomed.radius}`);
    ExpectLiveFrame(await page.screenshot(0, 0, width, height), zoomed, 'after the pinch');
}

// earth-live.html in a 600 x 400 <iframe> of a taller page: the wheel off the
// globe scrolls the page, on the globe it zooms and leaves the page where it is.
async function LiveEmbedded(browser) {
    const page = await browser.open('about:blank', 800, 600);
    await page.evaluate(`new Promise((resolve) => {
        document.body.style.margin = '0';
        document.body.innerHTML = '<iframe src="${server.origin}${sitePath}earth-live.html?${kLiveQuery}" ' +
            'style="display:block;border:0;width:600px;height:400px"></iframe><div style="height:3000px"></div>';
        document.querySelector('iframe').onload = resolve;
    })`);
    const first = await SettledView(page);
    assert.deepEqual([first.width, first.height], [600, 400]);
    const wheel = (x, y) => page.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x, y, deltaX: 0, deltaY: 120 });
    await wheel(300, 200);
    const zoomed = await SettledView(page);
    assert.ok(zoomed.radius < first.radius, `the wheel on the globe left the radius ${zoomed.radius}`);
    assert.equal(await page.evaluate('scrollY'), 0, 'the wheel on the globe scrolled the page');
    ExpectLiveFrame(await page.screenshot(0, 0, 600, 400), zoomed, 'zoomed in the frame');
    await wheel(10, 10);
    await page.waitFor('scrollY > 0');
    assert.deepEqual(await SettledView(page), zoomed, 'the wheel off the globe zoomed it');
}

const cases = {
    'earth-frames': EarthFrames, 'turn-drag': TurnDrag, 'missing-map': MissingMap,
    'tga-view-draws': TgaViewDraws, 'shapes-draws': ShapesDraws, 'live-phone': LivePhone,
    'live-embedded': LiveEmbedded,
};
const tested = cases[process.argv[2]];
if (!tested) throw new Error(`no case ${process.argv[2]}; cases: ${Object.keys(cases)}`);
const server = await StartServer(site);
const browser = await LaunchChromium();
try {
    await tested(browser);
} finally {
    await browser.close();
    server.close();
}
