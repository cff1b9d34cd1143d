// The web tests' kit: a static server on 127.0.0.1, Debian's Chromium
// headless driven through the DevTools protocol (node's own WebSocket, node
// 20 with --experimental-websocket), PNG screenshots and TGA files decoded to
// RGBA, and earth-frame's and earth-live's frames. Nothing here downloads anything.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

// How long a step may take: Chromium's start and a page's first frame take
// seconds on a loaded machine.
const kPatience = 120000;

// Resolves with the first match of pattern in a child's stream.
function WaitForLine(stream, pattern, what) {
    return new Promise((resolve, reject) => {
        let seen = '';
        const timer = setTimeout(() => reject(new Error(`${what} said nothing like ${pattern}: ${seen}`)), kPatience);
        stream.on('data', (chunk) => {
            seen += chunk;
            const match = seen.match(pattern);
            if (match) {
                clearTimeout(timer);
                resolve(match);
            }
        });
    });
}

// python3 -m http.server on a free port of 127.0.0.1, serving folder.
export async function StartServer(folder) {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], {
        cwd: folder, stdio: ['ignore', 'pipe', 'pipe'],
    });
    const [, port] = await WaitForLine(server.stdout, /port (\d+)/, 'http.server');
    return { origin: `http://127.0.0.1:${port}`, close: () => server.kill() };
}

// A DevTools session on one page target.
class Page {
    constructor(browser, sessionId) {
        this.browser = browser;
        this.sessionId = sessionId;
    }

    send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

    // The value of a JavaScript expression in the page, promises awaited.
    async evaluate(expression) {
        const { result, exceptionDetails } = await this.send('Runtime.evaluate',
            { expression, awaitPromise: true, returnByValue: true });
        if (exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(exceptionDetails)}`);
        return result.value;
    }

    // Polls expression until it gives a truthy value, and returns it. An
    // expression that throws (the page is not there yet) counts as false.
    async waitFor(expression, timeout = kPatience) {
        const end = Date.now() + timeout;
        let failure = '';
        for (;;) {
            const value = await this.evaluate(expression).catch((error) => { failure = error.message; });
            if (value) return value;
            if (Date.now() > end) throw new Error(`timed out waiting for ${expression} ${failure}`);
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
    }

    // The pixels shown in a rectangle of the page, as a decoded screenshot.
    async screenshot(x, y, width, height) {
        const { data } = await this.send('Page.captureScreenshot',
            { format: 'png', clip: { x, y, width, height, scale: 1 } });
        return DecodePng(Buffer.from(data, 'base64'));
    }
}

// Chromium headless with a fresh profile, its DevTools endpoint on a free
// port of 127.0.0.1, at device scale 1.
export async function LaunchChromium() {
    const profile = mkdtempSync(join(tmpdir(), 'earth-chromium-'));
    const chromium = spawn(process.env.EARTH_CHROMIUM || '/usr/bin/chromium', [
        '--headless', '--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic',
        '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--force-device-scale-factor=1', '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0',
        `--user-data-dir=${profile}`, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
    const [, endpoint] = await WaitForLine(chromium.stderr, /DevTools listening on (ws:\/\/\S+)/, 'chromium');
    const socket = new WebSocket(endpoint);
    await new Promise((resolve, reject) => {
        socket.onopen = resolve;
        socket.onerror = () => reject(new Error(`no DevTools connection at ${endpoint}`));
    });

    let nextId = 1;
    const pending = new Map();
    const listeners = [];
    socket.onmessage = ({ data }) => {
        const message = JSON.parse(data);
        if (message.id === undefined) {
            for (const listener of listeners) listener(message);
            return;
        }
        const { resolve, reject, method } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
    };

    const browser = {
        send(method, params = {}, sessionId = undefined) {
            const id = nextId++;
            socket.send(JSON.stringify({ id, method, params, sessionId }));
            return new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }));
        },
        // Calls listener with every event of the browser and its pages.
        listen(listener) { listeners.push(listener); },
        // A new page of width x height CSS pixels; script, if given, runs in
        // it before any of the page's own. device may make it a phone's:
        // { deviceScaleFactor: 3, mobile: true } (a mobile page lays out at
        // the width its viewport declares, else wider than the screen).
        async open(url, width, height, script = '', device = { deviceScaleFactor: 1, mobile: false }) {
            const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
            const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
            const page = new Page(this, sessionId);
            await page.send('Emulation.setDeviceMetricsOverride', { width, height, ...device });
            if (script) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: script });
            await page.send('Page.enable');
            await page.send('Page.navigate', { url });
            return page;
        },
        // Ends Chromium with its helper processes (its process group).
        async close() {
            socket.close();
            const ended = new Promise((resolve) => chromium.once('exit', resolve));
            process.kill(-chromium.pid);
            await ended;
            rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        },
    };
    return browser;
}

// RGBA pixels: { width, height, data } with 4 bytes a pixel, row 0 on top.
function Paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGB or RGBA PNG without interlacing (what Chromium writes).
export function DecodePng(bytes) {
    let at = 8;
    let width = 0, height = 0, channels = 0;
    const compressed = [];
    while (at < bytes.length) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const [depth, colour, , , interlace] = body.subarray(8);
            if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) {
                throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
            }
            channels = colour === 6 ? 4 : 3;
        }
        if (type === 'IDAT') compressed.push(body);
        at += length + 12;
    }
    const raw = inflateSync(Buffer.concat(compressed));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; i++) {
            const left = i >= channels ? rows[y * stride + i - channels] : 0;
            const up = y > 0 ? rows[(y - 1) * stride + i] : 0;
            const upLeft = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
            const predicted = [0, left, up, (left + up) >> 1, Paeth(left, up, upLeft)][filter];
            rows[y * stride + i] = (line[i] + predicted) & 255;
        }
    }
    const data = Buffer.alloc(width * height * 4, 255);
    for (let p = 0; p < width * height; p++) rows.copy(data, p * 4, p * channels, p * channels + channels);
    return { width, height, data };
}

// A 32-bit uncompressed TGA file as earth-frame writes it (BGRA, bottom row
// first unless descriptor bit 5 says otherwise).
export function ReadTga(path) {
    const bytes = readFileSync(path);
    const idLength = bytes[0], type = bytes[2], depth = bytes[16], descriptor = bytes[17];
    if (type !== 2 || depth !== 32 || bytes[1] !== 0) throw new Error(`${path}: not raw 32-bit true colour`);
    const width = bytes.readUInt16LE(12), height = bytes.readUInt16LE(14);
    const data = Buffer.alloc(width * height * 4);
    for (let row = 0; row < height; row++) {
        const y = descriptor & 0x20 ? row : height - 1 - row;
        for (let x = 0; x < width; x++) {
            const from = 18 + idLength + (row * width + x) * 4, to = (y * width + x) * 4;
            data[to] = bytes[from + 2];
            data[to + 1] = bytes[from + 1];
            data[to + 2] = bytes[from];
            data[to + 3] = bytes[from + 3];
        }
    }
    return { width, height, data };
}

// earth-frame's picture of the globe at a rotation offset: the offset falls
// by one a frame from 0, so it is frame (W - offset) mod W.
export function EarthFrame(earthFrame, texture, W, offset) {
    const folder = mkdtempSync(join(tmpdir(), 'earth-frame-'));
    try {
        const out = join(folder, 'frame.tga');
        execFileSync(earthFrame, [texture, String((W - offset) % W), out]);
        return ReadTga(out);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

// earth-live's picture for its options (--size among them), written by
// --output as a TGA file.
export function LiveFrame(earthLive, options) {
    const folder = mkdtempSync(join(tmpdir(), 'earth-live-'));
    try {
        const out = join(folder, 'frame.tga');
        execFileSync(earthLive, ['--output', out, ...options]);
        return ReadTga(out);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

// Where two pictures differ: null when they are the same, else a sentence
// naming the first differing pixel (alpha left out: the page shows the
// frame opaque).
export function Difference(actual, expected) {
    if (actual.width !== expected.width || actual.height !== expected.height) {
        return `${actual.width}x${actual.height} shown, ${expected.width}x${expected.height} expected`;
    }
    for (let p = 0; p < actual.width * actual.height; p++) {
        for (let c = 0; c < 3; c++) {
            if (actual.data[p * 4 + c] !== expected.data[p * 4 + c]) {
                const shown = Array.from(actual.data.subarray(p * 4, p * 4 + 3));
                const wanted = Array.from(expected.data.subarray(p * 4, p * 4 + 3));
                return `pixel (${p % actual.width}, ${Math.floor(p / actual.width)}) is ${shown}, expected ${wanted}`;
            }
        }
    }
    return null;
}
