// node --experimental-websocket docs/make-web-picture.mjs [BUILD_DIR]: the
// README's picture of earth.html, docs/web.png: the page of the web build
// (default build/web) in Chromium headless at 512 x 560, a second after its
// first frame.
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { LaunchChromium, StartServer } from '../tests/support/Browser.mjs';

const docs = dirname(fileURLToPath(import.meta.url));
const build = process.argv[2] || join(docs, '..', 'build', 'web');
const server = await StartServer(join(build, 'bin'));
const browser = await LaunchChromium();
try {
    const page = await browser.open(`${server.origin}/earth.html`, 512, 560);
    await page.waitFor(`document.getElementById('canvas').dataset.offset !== undefined`);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(docs, 'web.png'), Buffer.from(data, 'base64'));
} finally {
    await browser.close();
    server.close();
}
