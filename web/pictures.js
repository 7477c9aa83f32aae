// Pictures of the printed mode lines: every syntax carries the clock and the
// eight timing values after the name, so the pictures read them back from the
// text, exactly as printed, and compute nothing but durations from them.
(function () {
  'use strict';

  const NUMBER = '(\\S+)';
  const COUNT = '(\\d+)';
  // What the comment names after the rates: the picture moved and sized.
  const GEOMETRY = '((?: /(?:shift|hsize) \\S+)*)';
  const MODE_LINE = new RegExp(
    '^(?:tunevid\\d+ = |"|Modeline "|xrandr --newmode ")([^"\\s]+)"? ' +
    '(?:(vbeline|vgaline)\\((\\d+) )?' + NUMBER +
    (' ' + COUNT).repeat(8) +
    ' ([+-])hsync ([+-])vsync(?: (interlaced|doublescan|Interlace|DoubleScan))?\\)?"?,? ' +
    '(?:#|/\\*) H ' + NUMBER + ' \\[Hz\\], V ' + NUMBER + ' \\[Hz\\]' + GEOMETRY);

  const MODE_KINDS = {
    'vbeline 0': 'VBE mode',
    'vgaline 1': 'VGA 40-column text mode',
    'vgaline 3': 'VGA 80-column text mode',
    'vgaline 13': 'VGA graphics mode',
  };

  const PARTS = [
    ['visible', 'visible'],
    ['front', 'front porch'],
    ['sync', 'sync'],
    ['back', 'back porch'],
  ];

  // A printed mode line as numbers, or null for any other line (header,
  // comment, blank).
  function parseModeLine(line) {
    const m = MODE_LINE.exec(line);
    if (!m) return null;
    const n = m.slice(5, 13).map(Number);
    const word = m[15] || '';
    return {
      name: m[1],
      kind: m[2] ? (MODE_KINDS[m[2] + ' ' + m[3]] || m[2] + ' ' + m[3]) : '',
      clockMHz: Number(m[4]),
      h: [n[0], n[1] - n[0], n[2] - n[1], n[3] - n[2]],
      v: [n[4], n[5] - n[4], n[6] - n[5], n[7] - n[6]],
      hTotal: n[3],
      vTotal: n[7],
      hsync: m[13],
      vsync: m[14],
      scanWord: word,
      interlaced: /^interlace/i.test(word),
      doublescan: /^doublescan$/i.test(word),
      hRate: Number(m[16]),
      vRate: Number(m[17]),
      geometry: m[18].trim(),
    };
  }

  function fmt(value) {
    return Number(value.toPrecision(4)).toString();
  }

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // One bar with its four parts to scale, and the same numbers as text.
  function axis(className, title, counts, unit, durations, timeUnit) {
    const total = counts.reduce((a, b) => a + b, 0);
    const box = element('div', 'axis ' + className);
    box.appendChild(element('p', 'axis-title', title));
    const bar = element('div', 'bar');
    bar.setAttribute('aria-hidden', 'true');
    const list = element('ul', 'parts');
    PARTS.forEach(([key, label], i) => {
      const part = element('span', 'part ' + key);
      part.style.width = (total > 0 ? 100 * counts[i] / total : 0) + '%';
      part.dataset.count = String(counts[i]);
      bar.appendChild(part);
      const item = element('li');
      item.appendChild(element('span', 'key ' + key));
      item.appendChild(document.createTextNode(
        label + ' ' + counts[i] + ' ' + (counts[i] === 1 ? unit.replace(/s$/, '') : unit) + ', ' +
        fmt(durations[i]) + ' ' + timeUnit));
      list.appendChild(item);
    });
    box.appendChild(bar);
    box.appendChild(list);
    return box;
  }

  function figure(mode, lineNumber) {
    const fig = element('figure', 'mode');
    fig.dataset.line = String(lineNumber);
    fig.dataset.name = mode.name;
    const caption = element('figcaption');
    caption.appendChild(element('code', 'name', mode.name));
    const facts = [mode.kind, fmt(mode.clockMHz) + ' MHz',
      'line ' + fmt(mode.hRate / 1000) + ' kHz',
      (mode.interlaced ? 'field ' : 'frame ') + fmt(mode.vRate) + ' Hz',
      mode.hsync + 'hsync ' + mode.vsync + 'vsync', mode.geometry].filter((f) => f);
    caption.appendChild(document.createTextNode(' ' + facts.join(' · ')));
    if (mode.scanWord) caption.appendChild(element('span', 'scan', mode.scanWord));
    fig.appendChild(caption);

    const pixelUs = 1 / mode.clockMHz;
    const lineUs = mode.hTotal * pixelUs;
    fig.appendChild(axis('horizontal',
      'Line: ' + mode.hTotal + ' pixels, ' + fmt(lineUs) + ' µs',
      mode.h, 'px', mode.h.map((c) => c * pixelUs), 'µs'));

    // A doublescan line is drawn twice, so each counted line lasts two line periods.
    const lineMs = lineUs / 1000 * (mode.doublescan ? 2 : 1);
    let title = 'Frame: ' + mode.vTotal + ' lines, ' + fmt(mode.vTotal * lineMs) + ' ms';
    if (mode.interlaced) {
      title += ', as two interlaced fields of ' + fmt(mode.vTotal / 2) + ' lines, ' +
        fmt(mode.vTotal * lineMs / 2) + ' ms each';
    } else if (mode.doublescan) {
      title += ', each line scanned twice (' + 2 * mode.vTotal + ' scan lines)';
    }
    fig.appendChild(axis('vertical', title, mode.v, 'lines',
      mode.v.map((c) => c * lineMs), 'ms'));
    return fig;
  }

  // The comment line before a Raspberry Pi, RetroArch or MiSTer line: its
  // name and rates ("# pal_768x576: H 15625 [Hz], V 50.0801 [Hz], interlaced").
  const DEVICE_COMMENT = new RegExp('^(?:# |; )([^:\\s]+): H (\\S+) \\[Hz\\], V (\\S+) \\[Hz\\](, interlaced)?' +
    GEOMETRY + '$');

  // Every mode the text prints, in order, with its rates: the lines drawn
  // below and the device lines, which hold their reader's own numbers.
  function printedModes(text) {
    const modes = [];
    for (const line of text.split('\n')) {
      const mode = parseModeLine(line);
      const device = !mode && DEVICE_COMMENT.exec(line);
      if (mode) {
        modes.push({ name: mode.name, hRate: mode.hRate, vRate: mode.vRate, interlaced: mode.interlaced,
          doublescan: mode.doublescan, drawn: true });
      } else if (device) {
        modes.push({ name: device[1], hRate: Number(device[2]), vRate: Number(device[3]),
          interlaced: Boolean(device[4]), doublescan: false, drawn: false });
      }
    }
    return modes;
  }

  // empty: why there is nothing to draw, when the caller knows better than
  // the text (an EDID).
  function render(container, text, empty) {
    container.replaceChildren();
    text.split('\n').forEach((line, i) => {
      const mode = parseModeLine(line);
      if (mode) container.appendChild(figure(mode, i + 1));
    });
    if (container.children.length) return;
    const device = printedModes(text).length > 0;
    container.appendChild(element('p', 'hint empty', empty || (device
      ? 'These lines hold the numbers their reader takes (a Raspberry Pi, RetroArch or MiSTer mode: an ' +
        'interlaced field\'s porches, a clock in whole kHz), not the timings the pictures are drawn from: ' +
        'choose X11 modelines to see the same modes drawn. The range chart shows their rates.'
      : 'No mode line was printed, so there is nothing to draw.')));
  }

  window.TunevidPictures = { parseModeLine, printedModes, render };
})();
