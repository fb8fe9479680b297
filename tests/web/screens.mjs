// The page against the Linux program: each case of the table is typed into
// the page in headless Chromium and into the Linux program in a tmux window
// of the same size, and after every step, once both screens have settled,
// their rows and cursors (cell, shown or not) are compared; at the end the
// exit statuses. The page is the split bundle, served on loopback.
//
//   node screens.mjs --list    the cases' names
//   node screens.mjs NAME      runs one case (exit status 0 when it passes)
import assert from 'node:assert/strict';

// A step: text typed key by key (text), keys by tmux's names (keys), a
// paste (paste), text without keys as an input method gives it (compose),
// Ctrl-Break (the page's Break button; a terminal's Ctrl-Space); then both
// sides settle, with waitFor until both show that text. compare: false for
// a step during a count that never ends (nothing settles; the values shown
// depend on the moment), compareEnd: false for such a case's end; insert:
// the page's cursor must (true) or must not (false) have the insert shape.
const editing = [
  {text: '12345'}, {keys: ['Left', 'Left']}, {keys: ['Insert'], insert: true}, {text: '9', insert: true},
  {keys: ['Home'], insert: false}, {keys: ['Delete']}, {keys: ['End']}, {keys: ['BSpace']}, {keys: ['C-Left']},
  {keys: ['C-Right']}, {keys: ['C-k']}, {keys: ['C-f']}, {keys: ['C-e']}, {text: '77 88'}, {keys: ['C-b']},
  {keys: ['Enter'], waitFor: 'IKINCI'}, {text: '1'}, {keys: ['Tab']}, {keys: ['Escape']}, {text: '2'},
  {keys: ['C-t']}, {keys: ['C-t']}, {keys: ['Enter'], waitFor: 'TOPLAM'},
];

const neverEnding = '9007199254740992';  // 2^53: adding 1 gives it back

export const cases = [
  {name: 'PlainRun', steps: [{text: '1'}, {keys: ['Enter'], waitFor: 'IKINCI'}, {text: '3'},
                              {keys: ['Enter'], waitFor: 'TOPLAM'}], status: 0},
  {name: 'EditingKeys', steps: editing, status: 0},
  {name: 'RedoFromStart', steps: [{text: 'abc'}, {keys: ['Enter'], waitFor: 'Redo'}, {text: '70000%'},
                                  {keys: ['Enter'], waitFor: 'Type mismatch'}, {text: '5'},
                                  {keys: ['Enter'], waitFor: 'IKINCI'}, {text: '&H7'},
                                  {keys: ['Enter'], waitFor: 'TOPLAM'}], status: 0},
  {name: 'OverflowAndTheKeyWait', steps: [{text: '1.5D308'}, {keys: ['Enter'], waitFor: 'IKINCI'},
                                          {text: '1.7D308'}, {keys: ['Enter'], waitFor: 'Hit any key'}],
   keyWait: true, status: 255},
  {name: 'BreakAndTheKeyWait', steps: [{text: '12'}, {keys: ['C-c'], waitFor: 'Hit any key'}], keyWait: true,
   status: 0},
  {name: 'CtrlBreakButton', steps: [{text: '4'}, {keys: ['Enter'], waitFor: 'IKINCI'},
                                    {ctrlBreak: true, waitFor: 'Hit any key'}], keyWait: true, status: 0},
  {name: 'PasteOf300Characters', steps: [{paste: '7'.repeat(300)}, {keys: ['C-c'], waitFor: 'Hit any key'}],
   keyWait: true, status: 0},
  {name: 'ACountThatScrolls', steps: [{text: '1'}, {keys: ['Enter'], waitFor: 'IKINCI'}, {text: '400'},
                                      {keys: ['Enter'], waitFor: 'TOPLAM'}], status: 0},
  {name: 'Page40x25', columns: 40, rows: 25, steps: editing, status: 0},
  {name: 'Page80x50', columns: 80, rows: 50, steps: [{text: '1'}, {keys: ['Enter'], waitFor: 'IKINCI'},
                                                      {text: '700'}, {keys: ['Enter'], waitFor: 'TOPLAM'}],
   status: 0},
  {name: 'CtrlCDuringACount', steps: [{text: neverEnding}, {keys: ['Enter'], waitFor: 'IKINCI'},
                                      {text: '1D16'}, {keys: ['Enter'], waitFor: 'D+15', compare: false},
                                      {keys: ['C-c'], compare: false}],
   status: 130, compareEnd: false},
  {name: 'ComposedText', steps: [{compose: 'é'}, {compose: 'ü'}, {keys: ['BSpace']}, {compose: 'ß'},
                                 {keys: ['Enter'], waitFor: 'Redo'}, {text: '2'}, {keys: ['Enter'], waitFor: 'IKINCI'},
                                 {compose: '4'}, {keys: ['Enter'], waitFor: 'TOPLAM'}], status: 0},
];

function compare(page, linux, withCursor, where) {
  assert.equal(page.rows.join('\n'), linux.rows.join('\n'), `${where}: the rows differ`);
  if (withCursor) assert.deepEqual(
      {row: page.cursor.row, column: page.cursor.column, visible: page.cursor.visible},
      linux.cursor, `${where}: the cursor differs`);
}

async function apply(step, side, isPage) {
  if (step.text !== undefined) await side.type(step.text);
  if (step.keys) await side.keys(step.keys);
  if (step.paste !== undefined) await side.paste(step.paste);
  if (step.compose !== undefined) await side.compose(step.compose);
  if (step.ctrlBreak) await (isPage ? side.clickButton('Break') : side.keys(['C-Space']));
}

async function runCase(c) {
  const {launchBrowser, servePage, PageSide, TmuxSide, waitUntil} = await import('./harness.mjs');
  const columns = c.columns || 80, rows = c.rows || 25;
  const server = await servePage();
  const browser = await launchBrowser();
  const linux = new TmuxSide(columns, rows, 'LC_ALL=C.UTF-8');
  try {
    const page = await PageSide.open(browser, `${server.url}index.html?cols=${columns}&rows=${rows}`);
    await waitUntil(() => linux.showsText('BIRINCI'), 'the first prompt in tmux');
    compare(await page.settled(), await linux.settled(), true, 'at the start');
    for (const [index, step] of c.steps.entries()) {
      await apply(step, page, true);
      await apply(step, linux, false);
      if (step.waitFor) {
        await waitUntil(() => page.showsText(step.waitFor), `"${step.waitFor}" in the page`);
        await waitUntil(() => linux.showsText(step.waitFor), `"${step.waitFor}" in tmux`);
      }
      if (step.compare === false) continue;
      const shownPage = await page.settled(), shownLinux = await linux.settled();
      // Once a run has ended, the Linux program has put the cursor below
      // its text for the shell and the page has taken it away.
      const bothRunning = shownPage.state.running && shownLinux.status === null;
      compare(shownPage, shownLinux, bothRunning,
              `step ${index + 1} ${JSON.stringify(step)}`);
      if (step.insert !== undefined) assert.equal(shownPage.cursor.insert, step.insert, `step ${index + 1}: insert shape`);
    }
    const pageStatus = c.keyWait ? await page.answerKeyWait() : await page.waitForEnd();
    const linuxStatus = c.keyWait ? await linux.answerKeyWait() : await linux.waitForEnd();
    assert.equal(linuxStatus, c.status, 'the Linux program\'s exit status');
    assert.equal(pageStatus, c.status, 'the page\'s exit status');
    const endPage = await page.settled(), endLinux = await linux.settled();
    if (c.compareEnd !== false) compare(endPage, endLinux, false, 'at the end');
    assert.equal(endPage.cursor.visible, false, 'the cursor goes at the end');
    assert.deepEqual(page.errors, [], 'errors in the page');
    const foreign = page.requests.filter((url) => !url.startsWith(server.url));
    assert.deepEqual(foreign, [], 'requests beyond the page\'s own files');
  } finally {
    linux.close();
    await browser.close();
    server.close();
  }
}

const argument = process.argv[2];
if (argument === '--list') {
  for (const c of cases) console.log(c.name);
} else {
  const c = cases.find((each) => each.name === argument);
  if (!c) {
    console.error(`no case ${argument}`);
    process.exit(2);
  }
  try {
    await runCase(c);
    console.log(`${c.name}: the page and the Linux program agree`);
  } catch (error) {
    console.error(`${c.name}: ${error.message}`);
    process.exit(1);
  }
}
