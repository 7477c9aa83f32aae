// A monitor's rates and line windows as the page writes them, under the
// preset menu and in the range chart: "15.625-16.2 kHz at 49.5-65 Hz,
// 192-288 lines, 448-576 interlaced".
(function () {
  'use strict';

  // Six digits at most, no trailing zeros: 15.625, 24.96, 59.94.
  function number(value) {
    return String(Number(value.toPrecision(6)));
  }

  // "15.625-16.2", or one number for a range of one rate; values / scale.
  function span(min, max, scale) {
    const a = number(min / scale);
    const b = number(max / scale);
    return a === b ? a : a + '-' + b;
  }

  function windows(b) {
    return b.progressive[0] + '-' + b.progressive[1] + ' lines' +
      (b.interlaced ? ', ' + b.interlaced[0] + '-' + b.interlaced[1] + ' interlaced' : '');
  }

  function range(b) {
    return span(b.hMin, b.hMax, 1000) + ' kHz at ' + span(b.vMin, b.vMax, 1) + ' Hz, ' + windows(b);
  }

  // What a preset sets: its clocks, or its ranges, after its description.
  function preset(r) {
    if (r.ranges) return r.help + ': ' + r.ranges.map(range).join('; ');
    const c = r.clocks;
    const clocks = [c.horz && number(c.horz / 1000) + ' kHz', c.vert && number(c.vert) + ' Hz']
      .filter((t) => t).join(' and ');
    const more = [c.syncVga && 'VGA sync', c.horzMin && 'line rate at least ' + number(c.horzMin / 1000) + ' kHz'];
    return r.help + ': ' + [clocks].concat(more).filter((t) => t).join(', ');
  }

  window.TunevidMonitorText = { number, span, windows, range, preset };
})();
