// node --experimental-websocket bench/PageRate.mjs SITE PAGE SECONDS RUNS [VIEWPORT [WARMUP]]:
// the page SITE/PAGE (its query with it) in Chromium headless, served from
// 127.0.0.1, RUNS times in a fresh page each, the browser's cache off so
// that every run loads the page as a first visit does. VIEWPORT is the
// page's size in CSS pixels, WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE (a phone's
// screen at SCALE device pixels to the CSS pixel); 600x600 unless given.
// Prints one JSON line per run: the milliseconds from the start of
// navigation to the first frame shown, the frames shown per second over
// SECONDS seconds that start WARMUP seconds (0 unless given) after the
// first frame, and for earth-live's page the size of its frames in device
// pixels, how many of the frames counted showed a new view (a longitude
// of their own), and whether every frame the program counted was seen.
//
// A frame is counted in the page at the moment it is shown: earth.html's
// host sets the rotation offset on the canvas's data-offset at every frame;
// earth-live sets Module.globe after every frame it draws, its frames
// counting them. Times are the page's performance.now(), whose zero is the
// start of the navigation.
import { LaunchChromium, StartServer } from '../tests/support/Browser.mjs';

const [site, pageName, seconds, runs, viewport = '600x600', warmup = '0'] = process.argv.slice(2);
const size = viewport.match(/^(\d+)x(\d+)(?:@(\d+(?:\.\d+)?))?$/);
if (!size) throw new Error(`viewport ${viewport} is not WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE`);
const [width, height] = [Number(size[1]), Number(size[2])];
const device = size[3] ? { deviceScaleFactor: Number(size[3]), mobile: true } : { deviceScaleFactor: 1, mobile: false };

// Runs in the page before its own scripts: window.frameTimes gets { time }
// for every frame earth.html shows, { time, frames, longitude, width,
// height } for every frame earth-live draws. earth-live's page makes
// Module with `var Module = ...` and the program stores Module.globe, both
// plain assignments, which the setters here see as they happen.
const kFrameClock = `
window.frameTimes = [];
const findCanvas = new MutationObserver(() => {
    const canvas = document.getElementById('canvas');
    if (!canvas) return;
    findCanvas.disconnect();
    new MutationObserver(() => window.frameTimes.push({ time: performance.now() }))
        .observe(canvas, { attributes: true, attributeFilter: ['data-offset'] });
});
findCanvas.observe(document, { childList: true, subtree: true });
let pageModule;
Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => pageModule,
    set: (value) => {
        pageModule = value;
        if (!value || typeof value !== 'object' || Object.getOwnPropertyDescriptor(value, 'globe')) return;
        let globe;
        Object.defineProperty(value, 'globe', {
            configurable: true,
            get: () => globe,
            set: (view) => {
                globe = view;
                if (!view) return;
                window.frameTimes.push({ time: performance.now(), frames: view.frames,
                    longitude: view.centerLongitude, width: view.width, height: view.height });
            },
        });
    },
});`;

const server = await StartServer(site);
const browser = await LaunchChromium();
try {
    for (let run = 0; run < Number(runs); run++) {
        const page = await browser.open('about:blank', width, height, kFrameClock, device);
        await page.send('Network.enable');
        await page.send('Network.setCacheDisabled', { cacheDisabled: true });
        await page.send('Page.navigate', { url: `${server.origin}/${pageName}` });
        await page.waitFor('window.frameTimes && window.frameTimes.length > 0 && location.protocol === "http:"');
        const from = Number(warmup) * 1000, to = from + Number(seconds) * 1000;
        await new Promise((resolve) => setTimeout(resolve, to + 500));
        const result = await page.evaluate(`(() => {
            const frames = window.frameTimes;
            const first = frames[0].time;
            const within = frames.map((frame, i) => ({ ...frame, previous: frames[i - 1] }))
                .filter((frame) => frame.time > first + ${from} && frame.time <= first + ${to});
            const result = { firstFrameMs: first, framesPerSecond: within.length / ${Number(seconds)} };
            if (frames[0].width !== undefined) {
                result.width = frames[frames.length - 1].width;
                result.height = frames[frames.length - 1].height;
                result.newViews = within.filter((frame) => frame.longitude !== frame.previous.longitude).length;
                result.frames = within.length;
                result.allSeen = frames[frames.length - 1].frames === frames.length;
            }
            return result;
        })()`);
        console.log(JSON.stringify(result));
        await page.send('Page.close');
    }
} finally {
    await browser.close();
    server.close();
}
