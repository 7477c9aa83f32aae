// The range chart: line rate (kHz, across) against frame rate (Hz, up). Each
// range of the monitor is a rectangle with its line windows written in it,
// each printed mode a point named by its mode, each mode left out a cross
// where it would have been, its reason as its title. A monitor with soft
// limits only shows them as dashed lines. Drawn from the printed output and
// the monitor the command line describes; its marks carry their names and
// rates (class range, mode, mode refused) for scripts to read.
(function () {
  'use strict';

  const SVG = 'http://www.w3.org/2000/svg';
  const { number, span, windows } = window.TunevidMonitorText;
  const MARGIN = { left: 50, right: 14, top: 14, bottom: 40 };
  const CHAR_PX = 6.2;  // the labels' average character width at their size
  const LINE_PX = 13;

  const NO_MODE = /^No mode for (\S+): (.*)$/;
  const NOT_SHOWN = /^Not shown: (\S+): (.*)$/;
  const LINE_RATE = /line rate (?:of )?([0-9.e+-]+) kHz/;
  const FRAME_RATE = /(?:frame|field) rate ([0-9.e+-]+) Hz|^at ([0-9.e+-]+) Hz/;
  const SIZE = /^\d+x(\d+)(?:@([0-9.]+))?/;

  // The modes standard error names as left out by the monitor, with the
  // rates the reason gives. A size that fits no line window of a range
  // monitor names none: it is placed at the rate it asked for (or 60 Hz)
  // and the least line rate its visible lines need.
  function refused(err) {
    const found = [];
    for (const line of err.split('\n')) {
      const m = NO_MODE.exec(line) || NOT_SHOWN.exec(line);
      if (!m) continue;
      const h = LINE_RATE.exec(m[2]);
      const v = FRAME_RATE.exec(m[2]);
      const size = SIZE.exec(m[1]);
      let vRate = v ? Number(v[1] || v[2]) : size && size[2] ? Number(size[2]) : 60;
      let hRate = h ? 1000 * Number(h[1]) : null;
      const guessed = hRate === null;
      if (guessed && size && /fit no line window/.test(m[2])) hRate = Number(size[1]) * vRate;
      if (!Number.isFinite(hRate) || !Number.isFinite(vRate)) continue;
      found.push({ name: m[1], title: line, hRate, vRate, guessed,
        interlaced: /interlaced|field rate/.test(m[2].split(';')[0]) });
    }
    return found;
  }

  function svg(tag, attributes, text) {
    const e = document.createElementNS(SVG, tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      if (value !== undefined && value !== null) e.setAttribute(name, String(value));
    }
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function round(px) {
    return Math.round(px * 100) / 100;
  }

  // A step of 1, 2 or 5 times a power of ten giving about `count` ticks.
  function ticks(min, max, count) {
    const raw = (max - min) / Math.max(1, count);
    const power = Math.pow(10, Math.floor(Math.log10(raw)));
    const step = [1, 2, 5, 10].map((k) => k * power).find((s) => s >= raw) || 10 * power;
    const values = [];
    for (let v = Math.ceil(min / step) * step; v <= max + step * 1e-9; v += step) {
      values.push(Number(v.toFixed(10)));
    }
    return values;
  }

  // The domain of one axis around its values, with some room at both ends.
  function domain(values, least) {
    let lo = Math.min(...values);
    let hi = Math.max(...values);
    if (hi - lo < least) {
      const mid = (lo + hi) / 2;
      lo = mid - least / 2;
      hi = mid + least / 2;
    }
    const pad = (hi - lo) * 0.08;
    return [Math.max(0, lo - pad), hi + pad];
  }

  // Where a label of `text` goes beside the point (x, y): the first place
  // that overlaps no label placed before and stays inside the chart.
  function placeLabel(placed, text, x, y, width, height) {
    const w = text.length * CHAR_PX;
    for (const dy of [4, -9, 17, -22, 30, -35, 43]) {
      for (const left of [false, true]) {
        const box = { x: left ? x - 7 - w : x + 7, y: y + dy - LINE_PX + 3, w, h: LINE_PX };
        const inside = box.x >= 0 && box.x + w <= width && box.y >= 0 && box.y + box.h <= height;
        const clear = placed.every((p) => box.x >= p.x + p.w || p.x >= box.x + w || box.y >= p.y + p.h ||
          p.y >= box.y + box.h);
        if (inside && clear) {
          placed.push(box);
          return { x: box.x, y: y + dy, anchor: 'start' };
        }
      }
    }
    return { x: x + 7, y: y + 4, anchor: 'start' };
  }

  function render(container, monitor, modes, refusals) {
    container.replaceChildren();
    const hard = Boolean(monitor && monitor.hard);
    const boxes = !monitor ? [] : monitor.ranges.length ? monitor.ranges : hard ? [monitor.limits] : [];
    const points = modes.concat(refusals.filter((r) => !r.guessed || (monitor && monitor.ranges.length)));
    // Soft limits: the lowest line rate where one is set, the frame rates.
    const lines = [];
    if (monitor && !hard) {
      if (monitor.limits.hMin > 0) lines.push({ axis: 'h', value: monitor.limits.hMin, label: 'lowest line rate' });
      lines.push({ axis: 'v', value: monitor.limits.vMin, label: 'lowest frame rate' });
      lines.push({ axis: 'v', value: monitor.limits.vMax, label: 'highest frame rate' });
    }
    if (!monitor || (!boxes.length && !points.length)) {
      container.hidden = true;
      return;
    }
    container.hidden = false;
    const finite = (values) => values.filter((v) => Number.isFinite(v));
    const xs = finite(boxes.flatMap((b) => [b.hMin, b.hMax]).concat(points.map((p) => p.hRate),
      lines.filter((l) => l.axis === 'h').map((l) => l.value))).map((hz) => hz / 1000);
    const ys = finite(boxes.flatMap((b) => [b.vMin, b.vMax]).concat(points.map((p) => p.vRate),
      lines.filter((l) => l.axis === 'v').map((l) => l.value)));
    const [x0, x1] = domain(xs.length ? xs : [15], 1);
    const [y0, y1] = domain(ys.length ? ys : [60], 10);

    const width = Math.max(200, Math.floor(container.clientWidth));
    const height = Math.round(Math.min(420, Math.max(240, width * 0.5)));
    const plotW = width - MARGIN.left - MARGIN.right;
    const plotH = height - MARGIN.top - MARGIN.bottom;
    const px = (khz) => round(MARGIN.left + (khz - x0) / (x1 - x0) * plotW);
    const py = (hz) => round(MARGIN.top + (y1 - hz) / (y1 - y0) * plotH);
    const clampX = (khz) => px(Math.min(x1, Math.max(x0, khz)));
    const clampY = (hz) => py(Math.min(y1, Math.max(y0, hz)));

    const chart = svg('svg', { id: 'range-chart', viewBox: '0 0 ' + width + ' ' + height, width, height,
      role: 'img', 'aria-labelledby': 'range-chart-title' });
    chart.appendChild(svg('title', { id: 'range-chart-title' },
      'Line rate against frame rate: ' + (boxes.length ? boxes.length + ' range' + (boxes.length > 1 ? 's' : '') +
      ' of the monitor, ' : '') + modes.length + ' mode' + (modes.length === 1 ? '' : 's') + ' printed' +
      (points.length > modes.length ? ', ' + (points.length - modes.length) + ' left out' : '')));

    const axes = svg('g', { class: 'axes' });
    const bottom = MARGIN.top + plotH;
    for (const value of ticks(x0, x1, plotW / 70)) {
      const tick = svg('g', { class: 'tick x', 'data-value': value });
      tick.appendChild(svg('line', { x1: px(value), x2: px(value), y1: MARGIN.top, y2: bottom }));
      tick.appendChild(svg('text', { x: px(value), y: bottom + 14, 'text-anchor': 'middle' }, number(value)));
      axes.appendChild(tick);
    }
    for (const value of ticks(y0, y1, plotH / 40)) {
      const tick = svg('g', { class: 'tick y', 'data-value': value });
      tick.appendChild(svg('line', { x1: MARGIN.left, x2: MARGIN.left + plotW, y1: py(value), y2: py(value) }));
      tick.appendChild(svg('text', { x: MARGIN.left - 5, y: py(value) + 4, 'text-anchor': 'end' }, number(value)));
      axes.appendChild(tick);
    }
    axes.appendChild(svg('rect', { class: 'frame', x: MARGIN.left, y: MARGIN.top, width: plotW, height: plotH }));
    axes.appendChild(svg('text', { class: 'axis-label', x: MARGIN.left + plotW / 2, y: height - 6,
      'text-anchor': 'middle' }, 'Line rate (kHz)'));
    axes.appendChild(svg('text', { class: 'axis-label', x: 12, y: MARGIN.top + plotH / 2, 'text-anchor': 'middle',
      transform: 'rotate(-90 12 ' + (MARGIN.top + plotH / 2) + ')' }, 'Frame rate (Hz)'));
    chart.appendChild(axes);

    const placed = [];
    const ranges = svg('g', { class: 'ranges' });
    for (const b of boxes) {
      const left = clampX(b.hMin / 1000);
      const right = Number.isFinite(b.hMax) ? clampX(b.hMax / 1000) : MARGIN.left + plotW;
      const top = Number.isFinite(b.vMax) ? clampY(b.vMax) : MARGIN.top;
      const low = clampY(b.vMin);
      // A range of one line rate is a line; drawn 2 px wide, centred on it.
      const w = Math.max(0, right - left);
      const rect = svg('rect', { class: 'range', x: w < 2 ? round(left - 1) : left, y: top, width: Math.max(2, w),
        height: Math.max(2, low - top), 'data-h-min': b.hMin, 'data-h-max': b.hMax, 'data-v-min': b.vMin,
        'data-v-max': b.vMax });
      const text = monitor.ranges.length ? windows(b) : 'hard limits';
      rect.appendChild(svg('title', {}, span(b.hMin, b.hMax, 1000) + ' kHz, ' + span(b.vMin, b.vMax, 1) +
        ' Hz: ' + text));
      ranges.appendChild(rect);
      // The windows inside the rectangle, or beside it where it is too narrow.
      const fits = text.length * CHAR_PX + 8 <= w;
      const label = { x: fits ? left + 4 : right + 4, y: top + LINE_PX, w: text.length * CHAR_PX, h: LINE_PX };
      placed.push({ x: label.x, y: label.y - LINE_PX + 3, w: label.w, h: LINE_PX });
      ranges.appendChild(svg('text', { class: 'range-label', x: round(label.x), y: round(label.y) }, text));
    }
    chart.appendChild(ranges);

    const limits = svg('g', { class: 'limits' });
    for (const line of lines) {
      const h = line.axis === 'h';
      const at = h ? px(line.value / 1000) : py(line.value);
      limits.appendChild(svg('line', { class: 'limit', 'data-axis': line.axis, 'data-value': line.value,
        x1: h ? at : MARGIN.left, x2: h ? at : MARGIN.left + plotW, y1: h ? MARGIN.top : at, y2: h ? bottom : at }));
      const text = line.label + ' ' + (h ? number(line.value / 1000) + ' kHz' : number(line.value) + ' Hz');
      limits.appendChild(svg('text', { class: 'limit-label', x: h ? at + 4 : MARGIN.left + plotW - 4,
        y: h ? MARGIN.top + LINE_PX : at - 4, 'text-anchor': h ? 'start' : 'end' }, text));
    }
    chart.appendChild(limits);

    const marks = svg('g', { class: 'modes' });
    for (const point of points) {
      const cross = modes.indexOf(point) < 0;
      const x = px(point.hRate / 1000);
      const y = py(point.vRate);
      const kind = cross ? 'refused' : point.interlaced ? 'interlaced' : point.doublescan ? 'doublescan' : '';
      const mark = svg('g', { class: 'mode' + (kind ? ' ' + kind : ''), 'data-name': point.name,
        'data-h-rate': point.hRate, 'data-v-rate': point.vRate });
      mark.appendChild(svg('title', {}, cross ? point.title : point.name + ': ' + number(point.hRate / 1000) +
        ' kHz, ' + number(point.vRate) + ' Hz' + (point.interlaced ? ', interlaced' : '') +
        (point.doublescan ? ', doublescan' : '')));
      if (cross) {
        mark.appendChild(svg('path', { class: 'cross', d: 'M' + (x - 4) + ' ' + (y - 4) + 'l8 8m0 -8l-8 8' }));
      } else {
        if (point.doublescan) mark.appendChild(svg('circle', { class: 'ring', cx: x, cy: y, r: 7 }));
        mark.appendChild(svg('circle', { class: 'mark', cx: x, cy: y, r: 4 }));
      }
      const at = placeLabel(placed, point.name, x, y, width, height);
      mark.appendChild(svg('text', { class: 'mode-label', x: round(at.x), y: round(at.y) }, point.name));
      marks.appendChild(mark);
    }
    chart.appendChild(marks);
    container.appendChild(chart);
  }

  window.TunevidRangeChart = { render, refused };
})();
