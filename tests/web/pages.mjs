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
//   page-layout   every page of the site (every .html file in its folder),
//                 on a phone's screen (390 x 844 CSS pixels, device scale 3,
//                 a mobile page): laid out at the device's width, which it
//                 declares, with no sideways scrolling, a title and a line
//                 on what it shows above the canvas, the canvas centred and
//                 shown whole, scaled down by CSS alone (its pixels are the
//                 program's: earth.html's frame read back is earth-frame's);
//                 and on a desktop's (1280 x 900), the canvas centred at one
//                 canvas pixel a CSS pixel; earth-live.html, the globe alone,
//                 fills either screen at its device pixels
//   live-phone    earth-live.html on a phone's screen (390 x 844 at scale 3)
//                 fills it at device pixels with earth-live --output's frame
//                 for its query's options, and a finger drag and a pinch turn
//                 and zoom it, the frame again --output's for the view shown
//   live-embedded earth-live.html in a page's <iframe>: the wheel zooms the
//                 globe on it and scrolls the page off it
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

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

// Where the page shows the canvas, in CSS pixels.
const kCanvasBox = `(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.left, y: box.top, width: box.width, height: box.height };
})()`;

// A screenshot of the canvas where the page shows it.
async function CanvasShot(page) {
    const box = await page.evaluate(kCanvasBox);
    return page.screenshot(box.x, box.y, box.width, box.height);
}

function ExpectFrame(shown, offset, where) {
    const difference = Difference(shown, EarthFrame(earthFrame, map, W, offset));
    assert.equal(difference, null, `${where}, offset ${offset}: ${difference}`);
}

async function OpenStarted(browser, page) {
    const opened = await browser.open(`${server.origin}${sitePath}${page}`, N + 64, N + 160);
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
    const screenshot = await CanvasShot(page);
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
    ExpectFrame(await CanvasShot(page), paused, 'paused');

    // The mouse, 137 pixels to the right in steps: the surface follows it.
    const box = await page.evaluate(kCanvasBox);
    const y = box.y + N / 2;
    const left = box.x;
    await page.send('Input.dispatchMouseEvent',
        { type: 'mousePressed', x: left + 100, y, button: 'left', buttons: 1, clickCount: 1 });
    for (let x = 110; x <= 237; x += 10) {
        await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: left + x, y, button: 'left', buttons: 1 });
    }
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: left + 237, y, button: 'left', buttons: 1 });
    await page.send('Input.dispatchMouseEvent',
        { type: 'mouseReleased', x: left + 237, y, button: 'left', buttons: 0, clickCount: 1 });
    const dragged = await SettledOffset(page);
    assert.equal(dragged, (paused - 137 + W) % W, `dragged from offset ${paused}`);
    ExpectFrame(await CanvasShot(page), dragged, 'after the mouse drag');

    // A finger, 60 pixels to the left.
    const point = (x) => [{ x: left + x, y, id: 1 }];
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(300) });
    for (let x = 290; x >= 240; x -= 10) {
        await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x) });
    }
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const touched = await SettledOffset(page);
    assert.equal(touched, (dragged + 60) % W, `dragged by a finger from offset ${dragged}`);
    ExpectFrame(await CanvasShot(page), touched, 'after the finger drag');

    // Space again: it turns by itself once more.
    await Key(page, 'keyDown', ' ', 'Space', 32);
    await Key(page, 'keyUp', ' ', 'Space', 32);
    const offsets = await page.evaluate(kNextOffsets);
    assert.notEqual(offsets[0], offsets[offsets.length - 1], 'space does not resume the turning');
}

async function MissingMap(browser) {
    const page = await browser.open(`${server.origin}${sitePath}turn.html?nowhere.tga`, N + 64, N + 160);
    const status = await page.waitFor(`document.body.dataset.status`);
    assert.equal(status, '1');
    assert.equal(await page.evaluate(`document.getElementById('line').textContent`),
        'nowhere.tga : Error while opening file');
}

// Opens page, waits for its canvas to be width x height (or the program to
// end), and expects the program to run on and a screenshot of the canvas to show a pixel other than
// black: the first frames may come before the program's first is presented.
// The page is wide enough for its title and line above the canvas.
async function Draws(browser, page, width, height) {
    const opened = await browser.open(`${server.origin}${sitePath}${page}`, Math.max(width + 64, 640), height + 160);
    await opened.waitFor(`(() => { const canvas = document.getElementById('canvas');
        return document.body.dataset.status !== undefined
            || (canvas.width === ${width} && canvas.height === ${height}); })()`);
    for (let tries = 0; tries < 100; tries++) {
        assert.equal(await opened.evaluate(`document.body.dataset.status`), undefined,
            await opened.evaluate(`document.getElementById('line').textContent`));
        const shot = await CanvasShot(opened);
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

// Whether the page's program has sized the canvas (from the element's
// default 300 x 150) or ended.
const kStarted = `(() => {
    const canvas = document.getElementById('canvas');
    return document.body.dataset.status !== undefined || canvas.width !== 300 || canvas.height !== 150;
})()`;

// What the page shows of itself, in the next animation callback: its layout
// and the canvas's.
const kLayout = `new Promise((resolve) => requestAnimationFrame(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    resolve({
        status: document.body.dataset.status, innerWidth, scrollWidth: document.documentElement.scrollWidth,
        heading: document.querySelector('h1')?.textContent,
        about: document.getElementById('about')?.textContent,
        width: canvas.width, height: canvas.height,
        left: box.left, right: box.right, shownWidth: box.width, shownHeight: box.height,
    });
}))`;

// Opens page on a screen of width x height CSS pixels and device, checks
// what holds on any screen, and returns its layout.
async function Layout(browser, page, width, height, device) {
    const { opened, layout, where } = await OpenLaidOut(browser, page, width, height, device);
    // (The document's title becomes the program's window title once it runs.)
    assert.ok(layout.heading, `${where}: no title above the canvas`);
    assert.ok(layout.about, `${where}: no line on what the page shows`);
    assert.ok(layout.left >= 0 && layout.right <= width, `${where}: the canvas spans ${layout.left} ... ${layout.right}`);
    assert.ok(Math.abs(layout.left - (width - layout.right)) <= 0.5,
        `${where}: the canvas is not centred: ${layout.left} ... ${layout.right}`);
    // Scaled as a whole: the same shape as its pixels.
    assert.ok(Math.abs(layout.shownHeight * layout.width - layout.shownWidth * layout.height) <= layout.width,
        `${where}: a ${layout.width} x ${layout.height} canvas shown ${layout.shownWidth} x ${layout.shownHeight}`);
    return { opened, layout, where, screenWidth: width };
}

// earth.html's frames read back from a canvas page, as earth-frame's.
async function ExpectEarthFrames(page, where) {
    for (let k = 0; k < 2; k++) {
        const shown = await page.evaluate(kReadBack);
        shown.data = Buffer.from(shown.pixels, 'base64');
        ExpectFrame(shown, shown.offset, `${where}, read back in an animation callback`);
    }
}

// Opens page on a screen of width x height CSS pixels and device, its
// program started and running, laid out at the screen's width with no
// sideways scrolling, and returns its layout.
async function OpenLaidOut(browser, page, width, height, device) {
    const opened = await browser.open(`${server.origin}${sitePath}${page}`, width, height, '', device);
    await opened.waitFor(kStarted);
    const layout = await opened.evaluate(kLayout);
    const where = `${page} at ${width} x ${height}, device scale ${device.deviceScaleFactor}`;
    assert.equal(layout.status, undefined, `${where}: the program ended`);
    assert.equal(layout.innerWidth, width, `${where}: laid out ${layout.innerWidth} CSS pixels wide`);
    assert.ok(layout.scrollWidth <= layout.innerWidth,
        `${where}: ${layout.scrollWidth} CSS pixels wide, it scrolls sideways`);
    return { opened, layout, where };
}

// earth-live.html is the globe alone, filling the screen at its device
// pixels: no sideways scrolling, the canvas the screen's size.
async function LiveLayout(browser, page) {
    for (const [width, height, device] of [[390, 844, { deviceScaleFactor: 3, mobile: true }],
        [1280, 900, { deviceScaleFactor: 1, mobile: false }]]) {
        const { layout, where } = await OpenLaidOut(browser, page, width, height, device);
        assert.deepEqual([layout.left, layout.shownWidth, layout.shownHeight, layout.width, layout.height],
            [0, width, height, width * device.deviceScaleFactor, height * device.deviceScaleFactor],
            `${where}: the canvas does not fill the screen at its device pixels`);
    }
}

async function PageLayout(browser) {
    const pages = readdirSync(join(site, sitePath)).filter((name) => name.endsWith('.html')).sort();
    assert.ok(pages.includes('earth.html'), `the site's pages: ${pages}`);
    for (const page of pages) {
        if (page === 'earth-live.html') {
            await LiveLayout(browser, page);
            continue;
        }
        // (A page's animation callbacks stop once another page opens.)
        const phone = await Layout(browser, page, 390, 844, { deviceScaleFactor: 3, mobile: true });
        if (page === 'earth.html') {
            assert.equal(phone.layout.width, N, `${page}: a canvas of ${phone.layout.width} pixels`);
            await ExpectEarthFrames(phone.opened, phone.where);
        }
        const desktop = await Layout(browser, page, 1280, 900, { deviceScaleFactor: 1, mobile: false });
        // The program's pixels, whatever the screen: the canvas keeps its size.
        assert.equal(`${phone.layout.width}x${phone.layout.height}`, `${desktop.layout.width}x${desktop.layout.height}`,
            `${page}: its canvas on the phone`);
        // Scaled only to fit: whole on the desktop, and on the phone when it fits.
        for (const { layout, where, screenWidth } of [desktop, phone]) {
            if (layout.width > screenWidth) continue;
            assert.equal(`${layout.shownWidth}x${layout.shownHeight}`, `${layout.width}x${layout.height}`,
                `${where}: the canvas is scaled`);
        }
    }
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
        const now = await page.evaluate(`new Promise((resolve, reject) => requestAnimationFrame(() => {
            try {
                const globe = ${globe};
                resolve(globe ? JSON.stringify(globe) : '');
            } catch (error) {
                reject(error);
            }
        }))`);
        same = now && now === last ? same + 1 : 0;
        last = now;
    }
    if (same < 8) throw new Error(`the view does not settle: ${last}`);
    return JSON.parse(last);
}

// A touch gesture: the points at(0) land, move through at(1) ... at(steps),
// and are held still until the view settles before they lift, so that no
// inertia follows. Returns the view it leaves.
async function Gesture(page, at, steps) {
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (let step = 1; step <= steps; step++) {
        await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(step) });
    }
    await SettledView(page);
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    return SettledView(page);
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
    const turned = await Gesture(page, (step) => [{ x: 170 + 5 * step, y, id: 1 }], 12);
    const west = ((first.centerLongitude - turned.centerLongitude) % 360 + 360) % 360;
    assert.ok(west > 5 && west < 60, `the centre went ${west} degrees west`);
    ExpectLiveFrame(await page.screenshot(0, 0, width, height), turned, 'after the drag');

    // Two fingers 100 CSS pixels apart moving to 200: the globe grows.
    const fingers = (d) => [{ x: width / 2 - d / 2, y, id: 2 }, { x: width / 2 + d / 2, y, id: 3 }];
    const zoomed = await Gesture(page, (step) => fingers(100 + 10 * step), 10);
    assert.ok(zoomed.radius > turned.radius * 1.5, `a pinch from 100 to 200 took the radius from ${turned.radius} to ${zoomed.radius}`);
    ExpectLiveFrame(await page.screenshot(0, 0, width, height), zoomed, 'after the pinch');
}

// earth-live.html in a 600 x 400 <iframe> of a taller page: the wheel off the
// globe scrolls the page, on the globe it zooms and leaves the page where it is.
async function LiveEmbedded(browser) {
    // The embedding page is of the same origin (the server's answer for a
    // page it does not have), so that the test reads the frame's view.
    const page = await browser.open(`${server.origin}${sitePath}embedding.html`, 800, 600);
    await page.waitFor(`document.readyState === 'complete'`);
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
    await page.waitFor('scrollY > 0', 10000);
    assert.deepEqual(await SettledView(page), zoomed, 'the wheel off the globe zoomed it');
}

const cases = {
    'earth-frames': EarthFrames, 'turn-drag': TurnDrag, 'missing-map': MissingMap,
    'tga-view-draws': TgaViewDraws, 'shapes-draws': ShapesDraws, 'page-layout': PageLayout,
    'live-phone': LivePhone, 'live-embedded': LiveEmbedded,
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
