// node --experimental-websocket bench/PageRate.mjs SITE PAGE SECONDS RUNS:
// the page SITE/PAGE in Chromium headless, served from 127.0.0.1, RUNS times
// in a fresh page each; prints one JSON line per run: the milliseconds from
// the start of navigation to the first frame shown, and the frames shown per
// second over SECONDS seconds after it (counted by the rotation offset the
// host sets on the canvas at every frame).
import { LaunchChromium, StartServer } from '../tests/support/Browser.mjs';

const [site, pageName, seconds, runs] = process.argv.slice(2);

// Runs in the page before its own scripts: notes the time of every change of
// the canvas's data-offset, that is of every frame shown.
const kFrameClock = `
window.frameTimes = [];
const findCanvas = new MutationObserver(() => {
    const canvas = document.getElementById('canvas');
    if (!canvas) return;
    findCanvas.disconnect();
    new MutationObserver(() => window.frameTimes.push(performance.now()))
        .observe(canvas, { attributes: true, attributeFilter: ['data-offset'] });
});
findCanvas.observe(document, { childList: true, subtree: true });`;

const server = await StartServer(site);
const browser = await LaunchChromium();
try {
    for (let run = 0; run < Number(runs); run++) {
        const page = await browser.open(`${server.origin}/${pageName}`, 600, 600, kFrameClock);
        await page.waitFor('window.frameTimes && window.frameTimes.length > 0');
        await new Promise((resolve) => setTimeout(resolve, Number(seconds) * 1000 + 500));
        const result = await page.evaluate(`(() => {
            const times = window.frameTimes;
            const first = times[0];
            const within = times.filter((t) => t > first && t <= first + ${Number(seconds) * 1000});
            return { firstFrameMs: first, framesPerSecond: within.length / ${Number(seconds)} };
        })()`);
        console.log(JSON.stringify(result));
        await page.send('Page.close');
    }
} finally {
    await browser.close();
    server.close();
}
