// The count 1 to 10^8 typed into the page (headless Chromium, an 80x25 page)
// against the same count typed into the Linux program in an 80x25 tmux
// window, measured side by side in one run: the two alternate, RUNS times
// each (default 5), and the medians are compared. Each time runs from the
// Enter that ends the second entry to the end of the run (the page's state,
// the Linux program's exit status). The target: the page within 3 times the
// Linux program.
//
//   node count_bench.mjs       (in build-web/web-tests, after the web workflow)
import {launchBrowser, PageSide, servePage, TmuxSide, waitUntil} from './harness.mjs';

const runs = parseInt(process.env.RUNS || '5', 10);
const limit = process.env.LIMIT || '100000000';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function timePage(browser, url) {
  const page = await PageSide.open(browser, url);
  await page.type('1');
  await page.keys(['Enter']);
  await waitUntil(() => page.showsText('IKINCI'), 'the second prompt');
  await page.type(limit);
  await page.settled();
  const start = performance.now();
  await page.keys(['Enter']);
  await page.page.waitForFunction(() => !rangsum.state().running, {polling: 5, timeout: 120000});
  const elapsed = performance.now() - start;
  await page.page.close();
  return elapsed;
}

async function timeLinux() {
  const linux = new TmuxSide(80, 25);
  try {
    await linux.waitForText('BIRINCI');
    linux.type('1');
    linux.keys(['Enter']);
    await linux.waitForText('IKINCI');
    linux.type(limit);
    await linux.settled();
    const start = performance.now();
    linux.keys(['Enter']);
    while (linux.status() === null) await sleep(5);
    return performance.now() - start;
  } finally {
    linux.close();
  }
}

const server = await servePage();
const browser = await launchBrowser();
try {
  const url = `${server.url}index.html`;
  await timePage(browser, url);  // warm-up runs
  await timeLinux();
  const pageTimes = [], linuxTimes = [];
  for (let i = 0; i < runs; ++i) {
    pageTimes.push(await timePage(browser, url));
    linuxTimes.push(await timeLinux());
  }
  const ratio = median(pageTimes) / median(linuxTimes);
  const ms = (values) => values.map((v) => v.toFixed(0)).join(' ');
  console.log(`count 1..${limit} at 80x25: page ${ms(pageTimes)} ms, Linux in tmux ${ms(linuxTimes)} ms`);
  console.log(`medians: page ${median(pageTimes).toFixed(0)} ms, Linux ${median(linuxTimes).toFixed(0)} ms, ` +
              `ratio ${ratio.toFixed(2)} (target <= 3.0: ${ratio <= 3 ? 'met' : 'NOT met'})`);
} finally {
  await browser.close();
  server.close();
}
