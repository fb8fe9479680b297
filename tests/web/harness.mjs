// What the browser tests share: the page in headless Chromium (puppeteer-
// core), the Linux program in a tmux window of its own (a private server,
// `tmux -L <socket> -f /dev/null`, as testing/tmux_harness.h runs it), the
// same steps typed into each, and their screens read the same way (rows with
// trailing blanks removed, the cursor's cell and whether it shows).
//
// Settings from the environment (ctest sets them):
//   RANGSUM_PAGE_DIR      the web build (index.html, rangsum.js, rangsum.wasm, rangsum.html)
//   RANGSUM_LINUX_BINARY  the Linux program to compare with
//   RANGSUM_CHROMIUM      the headless Chromium (default /usr/bin/chromium-headless-shell)
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, existsSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join} from 'node:path';

export const pageDir = process.env.RANGSUM_PAGE_DIR;
export const linuxBinary = process.env.RANGSUM_LINUX_BINARY;
const chromium = process.env.RANGSUM_CHROMIUM || '/usr/bin/chromium-headless-shell';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls read() until what it gives stays the same for quietMs; that value.
async function settle(read, quietMs = 300, timeoutMs = 20000) {
  let last = null, since = Date.now();
  for (const start = Date.now(); Date.now() - start < timeoutMs; await sleep(20)) {
    const now = JSON.stringify(await read());
    if (now !== last) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= quietMs) {
      return JSON.parse(now);
    }
  }
  throw new Error('the screen did not settle: ' + last);
}

async function waitUntil(condition, what, timeoutMs = 30000) {
  for (const start = Date.now(); Date.now() - start < timeoutMs; await sleep(20))
    if (await condition()) return;
  throw new Error('timed out waiting for ' + what);
}

// --- The page ------------------------------------------------------------

// Serves the web build on a port of the loopback interface: the split
// bundle needs a server (a browser fetches no file:// address).
export async function servePage() {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname.replace(/^\/+/, '') || 'index.html';
    const file = join(pageDir, name);
    if (name.includes('..') || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream'});
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

export async function launchBrowser() {
  const {default: puppeteer} = await import('puppeteer-core');
  return puppeteer.launch({executablePath: chromium, args: ['--no-sandbox'], protocolTimeout: 120000});
}

// The program in a page of the browser; its errors fail the test.
export class PageSide {
  constructor(page, requests) {
    this.page = page;
    this.requests = requests;
  }
  static async open(browser, url) {
    const page = await browser.newPage();
    const requests = [];
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(url);
    const side = new PageSide(page, requests);
    side.errors = errors;
    await waitUntil(() => page.evaluate(() => typeof rangsum === 'object' && rangsum.screenText().includes('BIRINCI')),
                    'the first prompt in the page');
    return side;
  }
  async shown() {
    return this.page.evaluate(() => ({rows: rangsum.screenText().split('\n'), cursor: rangsum.cursor(),
                                      state: rangsum.state()}));
  }
  settled() { return settle(() => this.shown()); }
  async showsText(text) { return (await this.page.evaluate(() => rangsum.screenText())).includes(text); }
  async running() { return (await this.page.evaluate(() => rangsum.state().running)); }
  async status() { return (await this.page.evaluate(() => rangsum.state().status)); }
  // Text typed key by key.
  async type(text) { await this.page.keyboard.type(text); }
  // Keys by tmux's names.
  async keys(names) {
    for (const name of names) {
      const {key, modifiers} = puppeteerKey(name);
      for (const modifier of modifiers) await this.page.keyboard.down(modifier);
      await this.page.keyboard.press(key);
      for (const modifier of modifiers.reverse()) await this.page.keyboard.up(modifier);
    }
  }
  // Text that comes without keys, as from an input method.
  async compose(text) { await this.page.keyboard.sendCharacter(text); }
  // A paste, as the browser delivers it (a ClipboardEvent with the text).
  async paste(text) {
    await this.page.evaluate((pasted) => {
      const data = new DataTransfer();
      data.setData('text/plain', pasted);
      document.getElementById('keyboard').dispatchEvent(
          new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
    }, text);
  }
  async clickButton(label) {
    await this.page.evaluate((text) => {
      const button = [...document.querySelectorAll('#controls button')].find((b) => b.textContent === text);
      button.click();
    }, label);
  }
  async clickRunAgain() {
    await this.page.click('#again');
  }
  // Answers the key wait: a key typed during its pause is thrown away, so
  // the key is typed again until the run ends.
  async answerKeyWait() {
    for (let tries = 0; tries < 40 && (await this.running()); ++tries) {
      await this.page.keyboard.press('x');
      await sleep(250);
    }
    return this.status();
  }
  async waitForEnd() {
    await waitUntil(async () => !(await this.running()), 'the end of the run in the page', 120000);
    return this.status();
  }
}

const kNamedKeys = {
  Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown', Home: 'Home', End: 'End',
  Insert: 'Insert', Delete: 'Delete', BSpace: 'Backspace', Enter: 'Enter', Tab: 'Tab', Escape: 'Escape',
  PageUp: 'PageUp', PageDown: 'PageDown', F1: 'F1', Space: 'Space',
};
function puppeteerKey(name) {
  const modifiers = [];
  let rest = name;
  for (;;) {
    if (rest.startsWith('C-')) modifiers.push('Control');
    else if (rest.startsWith('S-')) modifiers.push('Shift');
    else if (rest.startsWith('M-')) modifiers.push('Alt');
    else break;
    rest = rest.slice(2);
  }
  return {key: kNamedKeys[rest] || rest, modifiers};
}

// --- The Linux program in tmux ---------------------------------------------

let serial = 0;
export class TmuxSide {
  constructor(columns, rows, environment = '') {
    this.rows = rows;
    this.directory = mkdtempSync(join(tmpdir(), 'rangsum-web-'));
    this.socket = `rangsum-web-${process.pid}-${++serial}`;
    const status = join(this.directory, 'status');
    const wrapper = `trap : INT QUIT; ${environment} '${linuxBinary}'; echo $? > ${status}.tmp; ` +
        `mv ${status}.tmp ${status}; exec sleep 100000`;
    this.tmux('set-option', '-g', 'status', 'off', ';', 'set-option', '-g', 'default-shell', '/bin/sh', ';',
              'new-session', '-d', '-s', 'test', '-x', String(columns), '-y', String(rows), wrapper);
    this.socketPath = this.tmux('display-message', '-p', '#{socket_path}').trim();
  }
  tmux(...args) {
    return execFileSync('tmux', ['-u', '-L', this.socket, '-f', '/dev/null', ...args], {encoding: 'utf8'});
  }
  close() {
    try {
      this.tmux('kill-server');
    } catch (e) {
      // already gone
    }
    // The server leaves its socket behind.
    if (this.socketPath) rmSync(this.socketPath, {force: true});
    rmSync(this.directory, {recursive: true, force: true});
  }
  shown() {
    const rows = this.tmux('capture-pane', '-p', '-t', 'test').split('\n').map((row) => row.replace(/ +$/, ''));
    rows.length = this.rows;
    for (let i = 0; i < rows.length; ++i) rows[i] = rows[i] || '';
    const [y, x, flag] = this.tmux('display-message', '-p', '-t', 'test', '#{cursor_y} #{cursor_x} #{cursor_flag}')
                             .trim().split(' ').map(Number);
    return {rows, cursor: {row: y + 1, column: x + 1, visible: flag !== 0}, status: this.status()};
  }
  settled() { return settle(() => this.shown()); }
  showsText(text) { return this.tmux('capture-pane', '-p', '-t', 'test').includes(text); }
  status() {
    try {
      return parseInt(readFileSync(join(this.directory, 'status'), 'utf8'), 10);
    } catch (e) {
      return null;
    }
  }
  type(text) { this.tmux('send-keys', '-t', 'test', '-l', text); }
  keys(names) { this.tmux('send-keys', '-t', 'test', ...names); }
  compose(text) { this.type(text); }
  paste(text) {
    this.tmux('set-buffer', '--', text);
    this.tmux('paste-buffer', '-t', 'test');
  }
  async answerKeyWait() {
    for (let tries = 0; tries < 40 && this.status() === null; ++tries) {
      this.keys(['x']);
      await sleep(250);
    }
    return this.status();
  }
  async waitForEnd() {
    await waitUntil(() => this.status() !== null, 'the end of the Linux program', 120000);
    return this.status();
  }
  async waitForText(text) { await waitUntil(() => this.showsText(text), `"${text}" in tmux`); }
}

export {sleep, settle, waitUntil};
