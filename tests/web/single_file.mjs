// The self-contained page opened from disk (file://, no server): it answers
// the entries 1 and 3 with the total 6, ends with status 0, asks for no file
// beside itself, and runs again on "Run again".
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';

import {launchBrowser, pageDir, PageSide, waitUntil} from './harness.mjs';

const url = pathToFileURL(join(pageDir, 'rangsum.html')).href;
const browser = await launchBrowser();
try {
  const page = await PageSide.open(browser, url);
  await page.type('1');
  await page.keys(['Enter']);
  await page.type('3');
  await page.keys(['Enter']);
  assert.equal(await page.waitForEnd(), 0);
  const shown = await page.settled();
  assert.deepEqual(shown.rows.slice(0, 4),
                   ['BIRINCI SAYIYI GIRIN     : 1', 'IKINCI SAYIYI GIRIN      : 3', ' 1  2  3', 'TOPLAM   : 6']);
  // Run again: a new run of the program on the same page.
  await page.clickRunAgain();
  await waitUntil(async () => (await page.running()) && (await page.showsText('BIRINCI')), 'the new run\'s prompt');
  assert.deepEqual((await page.settled()).rows.slice(0, 2), ['BIRINCI SAYIYI GIRIN     :', '']);
  assert.deepEqual(page.errors, []);
  // The WebAssembly inside the file is read from a data: address.
  assert.deepEqual(page.requests.filter((request) => !request.startsWith('data:')), [url],
                   'the single file asks for nothing else');
  console.log('rangsum.html from disk: TOPLAM   : 6');
} catch (error) {
  console.error(error.message);
  process.exitCode = 1;
} finally {
  await browser.close();
}
