// What only the page does, with no terminal to compare with: the keyboard
// has the focus on load; Ctrl-C with text selected outside an entry is the
// browser's copy (the key wait goes on), without a selection the key wait's
// key; the size choice starts a new run on a page of that size.
import assert from 'node:assert/strict';

import {launchBrowser, PageSide, servePage, sleep, waitUntil} from './harness.mjs';

const server = await servePage();
const browser = await launchBrowser();
try {
  const page = await PageSide.open(browser, `${server.url}index.html`);
  assert.equal(await page.page.evaluate(() => document.activeElement.id), 'keyboard', 'the focus on load');

  // The overflow error's key wait.
  await page.type('1.5D308');
  await page.keys(['Enter']);
  await waitUntil(() => page.showsText('IKINCI'), 'the second prompt');
  await page.type('1.7D308');
  await page.keys(['Enter']);
  await waitUntil(() => page.showsText('Hit any key'), 'the key wait');
  await sleep(500);  // past the key wait's pause
  await page.page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('text'));
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  });
  await page.keys(['C-c']);
  await sleep(300);
  assert.equal(await page.running(), true, 'Ctrl-C with text selected copies; the key wait goes on');
  await page.page.evaluate(() => window.getSelection().removeAllRanges());
  await page.keys(['C-c']);
  await waitUntil(async () => !(await page.running()), 'the end of the key wait by Ctrl-C');
  assert.equal(await page.status(), 255);

  // The size choice: a new run at 40 columns.
  await page.page.select('#size', '40x25');
  await waitUntil(async () => (await page.running()) && (await page.showsText('BIRINCI')), 'the new run');
  await page.type('1'.repeat(20));
  const shown = await page.settled();
  assert.deepEqual(shown.rows.slice(0, 2), ['BIRINCI SAYIYI GIRIN     : 1111111111111', '1111111'],
                   'the entry wraps at 40 columns');
  assert.match(page.page.url(), /cols=40&rows=25/, 'the address names the size');
  assert.deepEqual(page.errors, []);
  console.log('the page: focus, copy, the key wait, the size choice');
} catch (error) {
  console.error(error.message);
  process.exitCode = 1;
} finally {
  await browser.close();
  server.close();
}
