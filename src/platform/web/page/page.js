// The page side of the web platform (src/platform/web): the canvas that
// shows the program's text page, its text mirror, the keyboard, the page's
// buttons, and the object the program calls (Module.page, see
// system_calls.cpp). For tests and for pages that embed it, the global
// `rangsum` offers:
//   rangsum.screenText()  the page's rows, trailing blanks removed, joined by LF
//   rangsum.cursor()      {row, column, visible, insert} (1-based)
//   rangsum.state()       {running, status}: status is the exit status once the run has ended
//   rangsum.start()       a new run (the page's size and NO87 as the address gives them)
'use strict';

const rangsum = (() => {
  // The 16 colours of the attribute byte: foreground in bits 0-3, background
  // in bits 4-6, bit 7 blinks the character.
  const kPalette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  const kSizes = {'80x25': [80, 25], '40x25': [40, 25], '80x43': [80, 43], '80x50': [80, 50]};
  // The PC's cursor blinks about every 16 frames of 60 Hz, a blinking
  // character at half that rate.
  const kCursorBlinkMs = 267;
  const kBellHz = 800, kBellMs = 150;
  const kMirrorMs = 250;
  // Modifier bits, as web_keys.h reads them.
  const kShift = 1, kCtrl = 2, kAlt = 4, kAltGraph = 8;

  const canvas = document.getElementById('screen');
  const mirror = document.getElementById('text');
  const keyboard = document.getElementById('keyboard');
  const sizeChoice = document.getElementById('size');
  const statusLine = document.getElementById('status');
  const again = document.getElementById('again');
  const context = canvas.getContext('2d', {alpha: false});

  const address = new URLSearchParams(location.search);

  // --- The size of the page ----------------------------------------------
  function requestedSize() {
    const columns = parseInt(address.get('cols'), 10), rows = parseInt(address.get('rows'), 10);
    if (columns > 0 && rows > 0) return {columns, rows};
    const [c, r] = kSizes[sizeChoice.value] || kSizes['80x25'];
    return {columns: c, rows: r};
  }
  {
    const size = requestedSize();
    const name = size.columns + 'x' + size.rows;
    if (kSizes[name]) sizeChoice.value = name;
  }
  sizeChoice.addEventListener('change', () => {
    const [columns, rows] = kSizes[sizeChoice.value];
    address.set('cols', columns);
    address.set('rows', rows);
    history.replaceState(null, '', '?' + address.toString());
    start();
  });

  // --- The canvas --------------------------------------------------------
  // What the program showed last, and what the canvas shows.
  let columns = 0, rows = 0;
  let cells = new Uint32Array(0), painted = new Uint32Array(0);
  let cursor = {row: 1, column: 1, start: 7, end: 7, visible: false};
  let cursorOn = true, blinkOn = true, blinkPhase = 0;
  let cellWidth = 10, cellHeight = 20, glyphScale = 1, textScale = 1, fontPx = 16;
  let mirrorText = '', mirrorStale = false;

  function setGeometry(newColumns, newRows) {
    columns = newColumns;
    rows = newRows;
    cells = new Uint32Array(columns * rows);
    painted = new Uint32Array(columns * rows).fill(0xFFFFFFFF);
    // 80 columns of 10 pixels; 40 columns are as wide, each glyph doubled.
    glyphScale = columns <= 40 ? 2 : 1;
    cellWidth = 10 * glyphScale;
    cellHeight = rows <= 25 ? 20 : 14;
    fontPx = rows <= 25 ? 16 : 12;
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(columns * cellWidth * ratio);
    canvas.height = Math.round(rows * cellHeight * ratio);
    canvas.style.width = columns * cellWidth + 'px';
    canvas.style.height = rows * cellHeight + 'px';
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.textBaseline = 'middle';
    context.font = fontPx + 'px monospace';
    // The mirror's characters on the canvas's cells.
    mirror.style.font = fontPx + 'px monospace';
    mirror.style.lineHeight = cellHeight + 'px';
    const advance = context.measureText('M').width;
    textScale = cellWidth / advance;
    mirror.style.letterSpacing = (cellWidth / glyphScale - advance) + 'px';
    mirror.style.transform = glyphScale === 2 ? 'scaleX(2)' : '';
  }

  // Block and shade characters fill their cell exactly, whatever the font.
  function drawBlock(codePoint, x, y, colour) {
    const w = cellWidth, h = cellHeight;
    context.fillStyle = colour;
    switch (codePoint) {
      case 0x2588: context.fillRect(x, y, w, h); return true;
      case 0x2584: context.fillRect(x, y + h / 2, w, h / 2); return true;
      case 0x2580: context.fillRect(x, y, w, h / 2); return true;
      case 0x258C: context.fillRect(x, y, w / 2, h); return true;
      case 0x2590: context.fillRect(x + w / 2, y, w / 2, h); return true;
      case 0x2591: case 0x2592: case 0x2593:
        context.globalAlpha = (codePoint - 0x2590) / 4;
        context.fillRect(x, y, w, h);
        context.globalAlpha = 1;
        return true;
      default: return false;
    }
  }

  // One glyph centred in its cell.
  function drawGlyph(codePoint, x, y, colour) {
    if (codePoint === 0x20 || codePoint === 0xA0 || drawBlock(codePoint, x, y, colour)) return;
    context.fillStyle = colour;
    context.save();
    context.translate(x + cellWidth / 2, y + cellHeight / 2);
    context.scale(glyphScale, 1);
    context.textAlign = 'center';
    context.fillText(String.fromCharCode(codePoint), 0, 1);
    context.restore();
  }

  function drawCell(index) {
    const value = cells[index];
    const codePoint = value & 0xFFFF, attribute = (value >>> 16) & 0xFF;
    const row = Math.floor(index / columns), column = index % columns;
    const x = column * cellWidth, y = row * cellHeight;
    context.fillStyle = kPalette[(attribute >> 4) & 7];
    context.fillRect(x, y, cellWidth, cellHeight);
    if ((attribute & 0x80) === 0 || blinkOn) drawGlyph(codePoint, x, y, kPalette[attribute & 15]);
    if (row === cursor.row - 1 && column === cursor.column - 1) drawCursor();
    painted[index] = value;
  }

  // The cursor: scan lines start..end of a cell of 8 (14 on a monochrome
  // display), in the colour of its cell's character.
  function drawCursor() {
    if (!cursor.visible || !cursorOn) return;
    const index = cursorIndex();
    if (index < 0) return;
    const lines = cursor.end > 7 ? 14 : 8;
    const top = Math.min(cursor.start, cursor.end), bottom = Math.max(cursor.start, cursor.end);
    context.fillStyle = kPalette[(cells[index] >>> 16) & 15];
    context.fillRect((cursor.column - 1) * cellWidth, (cursor.row - 1) * cellHeight + (top / lines) * cellHeight,
                     cellWidth, ((bottom - top + 1) / lines) * cellHeight);
  }

  function cursorIndex() {
    if (cursor.row < 1 || cursor.row > rows || cursor.column < 1 || cursor.column > columns) return -1;
    return (cursor.row - 1) * columns + cursor.column - 1;
  }

  // The program's update: the cells that changed are painted, the cursor
  // moved, the mirror written anew.
  function show(newCells, newColumns, newRows, newCursor) {
    if (newColumns !== columns || newRows !== rows) setGeometry(newColumns, newRows);
    const oldCursor = cursorIndex();
    const cursorChanged = newCursor.row !== cursor.row || newCursor.column !== cursor.column ||
        newCursor.start !== cursor.start || newCursor.end !== cursor.end || newCursor.visible !== cursor.visible;
    cells.set(newCells);
    cursor = newCursor;
    if (cursorChanged) {
      cursorOn = true;  // a moved cursor shows at once
      if (oldCursor >= 0) painted[oldCursor] = 0xFFFFFFFF;
      const index = cursorIndex();
      if (index >= 0) painted[index] = 0xFFFFFFFF;
    }
    let changed = false;
    for (let row = 0; row < rows; ++row) {
      let first = -1, last = -1;
      for (let column = 0, i = row * columns; column < columns; ++column, ++i) {
        if (cells[i] !== painted[i]) {
          if (first < 0) first = column;
          last = column;
        }
      }
      if (first < 0) continue;
      paintSpan(row, first, last);
      changed = true;
    }
    if (changed) mirrorStale = true;
  }

  // Cells first..last of a row, in runs of one attribute: the background in
  // one rectangle, printable ASCII in one text (its glyphs stretched to the
  // cells), other glyphs cell by cell. The cursor on top where it stands.
  function paintSpan(row, first, last) {
    const base = row * columns, y = row * cellHeight;
    for (let start = first; start <= last;) {
      const attribute = (cells[base + start] >>> 16) & 0xFF;
      let end = start;
      while (end < last && ((cells[base + end + 1] >>> 16) & 0xFF) === attribute) ++end;
      context.fillStyle = kPalette[(attribute >> 4) & 7];
      context.fillRect(start * cellWidth, y, (end - start + 1) * cellWidth, cellHeight);
      if ((attribute & 0x80) === 0 || blinkOn) {
        const foreground = kPalette[attribute & 15];
        let text = '', textStart = start;
        const flush = () => {
          if (text.trim() !== '') {
            context.fillStyle = foreground;
            context.save();
            context.translate(textStart * cellWidth, y + cellHeight / 2);
            context.scale(textScale, 1);
            context.textAlign = 'left';
            context.fillText(text, 0, 1);
            context.restore();
          }
          text = '';
        };
        for (let column = start; column <= end; ++column) {
          const codePoint = cells[base + column] & 0xFFFF;
          if (codePoint >= 0x20 && codePoint < 0x7F) {
            if (text === '') textStart = column;
            text += String.fromCharCode(codePoint);
          } else {
            flush();
            drawGlyph(codePoint, column * cellWidth, y, foreground);
          }
        }
        flush();
      }
      for (let column = start; column <= end; ++column) painted[base + column] = cells[base + column];
      start = end + 1;
    }
    if (cursor.row - 1 === row && cursor.column - 1 >= first && cursor.column - 1 <= last) drawCursor();
  }

  function rowText(row) {
    let text = '';
    for (let column = 0; column < columns; ++column) text += String.fromCharCode(cells[row * columns + column] & 0xFFFF);
    return text.replace(/ +$/, '');
  }
  // The mirror is written when the program waits, at the end, and during
  // continuous output at most every kMirrorMs: a count would spend more on
  // laying out the text than on painting the canvas.
  function writeMirror() {
    if (!mirrorStale) return;
    mirrorStale = false;
    const lines = [];
    for (let row = 0; row < rows; ++row) lines.push(rowText(row));
    const text = lines.join('\n');
    if (text !== mirrorText) {
      mirrorText = text;
      mirror.textContent = text;
    }
  }
  setInterval(writeMirror, kMirrorMs);

  setInterval(() => {
    cursorOn = !cursorOn;
    blinkPhase = (blinkPhase + 1) % 2;
    if (blinkPhase === 0) {
      blinkOn = !blinkOn;
      for (let i = 0; i < cells.length; ++i) if (cells[i] & 0x800000) drawCell(i);
    }
    const index = cursorIndex();
    if (index >= 0 && cursor.visible) drawCell(index);
  }, kCursorBlinkMs);

  // --- The bell ----------------------------------------------------------
  let audio = null;
  function bell() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      tone.frequency.value = kBellHz;
      tone.connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + kBellMs / 1000);
    } catch (e) {
      // No sound where the browser allows none.
    }
  }

  // --- The keyboard: a queue of input events for the program -------------
  let run = null;  // the run in progress: its queue and its waits
  let inEntry = false;

  function push(key, code, modifiers) {
    if (!run || !run.running) return;
    run.queue.push({key, code, modifiers});
    if (run.waiter) {
      const wake = run.waiter;
      run.waiter = null;
      wake();
    }
  }
  // Text without keys (composed, from a mobile keyboard, pasted): each
  // character a key, a line break Enter, as a terminal sends a paste.
  function pushText(text) {
    if (!text) return;
    for (const character of text.replace(/\r\n/g, '\r')) {
      if (character === '\r' || character === '\n') push('Enter', '', 0);
      else if (character === '\t') push('Tab', '', 0);
      else push(character, '', 0);
    }
  }

  function hasSelection() {
    const selection = window.getSelection();
    return selection !== null && !selection.isCollapsed && selection.toString() !== '';
  }

  window.addEventListener('keydown', (event) => {
    if (!run || !run.running) return;
    const target = event.target;
    if (target !== keyboard && target !== document.body && target !== mirror) return;  // the page's own controls
    // An input method's keys: its text comes as composed text.
    if (event.isComposing || event.keyCode === 229 || event.key === 'Dead' || event.key === 'Process') return;
    const modifiers = (event.shiftKey ? kShift : 0) | (event.ctrlKey ? kCtrl : 0) | (event.altKey ? kAlt : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? kAltGraph : 0);
    const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
    // Copy and paste stay the browser's: Ctrl-C with text selected outside
    // an entry, Ctrl-Shift-C, Ctrl-Shift-V and Shift-Ins (its paste event
    // brings the text).
    if (event.ctrlKey && letter === 'c' && (event.shiftKey || (!inEntry && hasSelection()))) return;
    if ((event.ctrlKey && event.shiftKey && letter === 'v') || (event.shiftKey && event.key === 'Insert')) return;
    event.preventDefault();
    push(event.key, event.code, modifiers);
  }, true);

  keyboard.addEventListener('input', (event) => {
    if (event.isComposing) return;  // taken whole at its end
    if (event.inputType === 'insertText' || event.inputType === 'insertReplacementText') {
      pushText(event.data);
    } else if (event.inputType === 'deleteContentBackward') {
      push('Backspace', '', 0);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      push('Enter', '', 0);
    }
    keyboard.value = '';
  });
  keyboard.addEventListener('compositionend', (event) => {
    pushText(event.data);
    keyboard.value = '';
  });
  document.addEventListener('paste', (event) => {
    if (!run || !run.running) return;
    event.preventDefault();
    pushText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
  });

  for (const button of document.querySelectorAll('#controls button')) {
    button.addEventListener('click', () => {
      push(button.dataset.key, button.dataset.code, parseInt(button.dataset.modifiers || '0', 10));
      keyboard.focus();
    });
  }
  // Focus on load and on a click into the screen (not one that selects text).
  document.getElementById('screen-box').addEventListener('click', () => {
    if (!hasSelection()) keyboard.focus();
  });
  again.addEventListener('click', () => start());

  // --- The program's side (Module.page) ----------------------------------
  const channel = new MessageChannel();
  const yields = [];
  channel.port1.onmessage = () => {
    const resume = yields.shift();
    if (resume) resume();
  };

  function makePage(thisRun) {
    const live = () => run === thisRun;
    return {
      show(newCells, newColumns, newRows, newCursor) {
        if (live()) show(newCells, newColumns, newRows, newCursor);
      },
      bell() {
        if (live()) bell();
      },
      takeEvent() {
        return live() && thisRun.queue.length > 0 ? thisRun.queue.shift() : null;
      },
      waitForEvent() {
        if (!live()) return new Promise(() => {});
        writeMirror();
        if (thisRun.queue.length > 0) return Promise.resolve();
        return new Promise((resolve) => { thisRun.waiter = resolve; });
      },
      yieldToPage() {
        if (!live()) return new Promise(() => {});
        return new Promise((resolve) => {
          yields.push(resolve);
          channel.port2.postMessage(0);
        });
      },
      reading(entry) {
        if (live()) inEntry = entry;
      },
      size() {
        return requestedSize();
      },
      environment(name) {
        return address.get(name);
      },
      ended(status) {
        if (!live()) return;
        writeMirror();
        thisRun.running = false;
        thisRun.status = status;
        inEntry = false;
        statusLine.textContent = 'The run has ended with status ' + status + '.';
        again.hidden = false;
      },
    };
  }

  function start() {
    const thisRun = {running: true, status: null, queue: [], waiter: null};
    run = thisRun;
    inEntry = false;
    cursor = {row: 1, column: 1, start: 7, end: 7, visible: false};
    columns = rows = 0;
    statusLine.textContent = '';
    again.hidden = true;
    keyboard.focus();
    createRangsum({page: makePage(thisRun)}).catch((error) => {
      if (run !== thisRun) return;
      thisRun.running = false;
      statusLine.textContent = 'The program could not be started: ' + error;
    });
  }

  return {
    start,
    screenText: () => {
      writeMirror();
      return mirrorText;
    },
    cursor: () => ({
      row: cursor.row,
      column: cursor.column,
      visible: cursor.visible && run !== null && run.running,
      insert: cursor.end - cursor.start >= 2,
    }),
    state: () => ({running: run !== null && run.running, status: run === null ? null : run.status}),
  };
})();
