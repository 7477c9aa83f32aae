// The page: the form writes a command line, tunevid runs it, and the output,
// the status, the range chart and the pictures show what it printed. The
// command line is the one source of truth: the URL carries it, and the form
// is filled from it as far as the form can hold it.
(function () {
  'use strict';

  const DEFAULT_ARGS = '/vga 640x480 800x600';
  // Browsers cap how often a page may change its address: Chromium ignores
  // what comes after 200 changes in 10 s, Safari refuses more than 100. The
  // address is written once typing pauses, and at once on a deliberate step
  // for a burst of them, then one every ADDRESS_REFILL_MS: at most 90 in any
  // 10 s, and never more than a moment behind.
  const ADDRESS_QUIET_MS = 250;
  const ADDRESS_BURST = 20;
  const ADDRESS_REFILL_MS = 143;

  const $ = (id) => document.getElementById(id);
  const words = window.TunevidCommandWords;
  const controls = window.TunevidFormControls;
  const form = $('settings');
  const presetSelect = $('preset');
  const cmdline = $('cmdline');
  const output = $('output');
  const status = $('status');
  const error = $('error');
  const note = $('cmdline-note');
  const noteText = note.textContent;
  const pictures = $('pictures');
  const chart = $('chart');
  const outputHead = document.querySelector('.output-head');

  let tunevid = null;
  let table = null;
  let records = new Map();
  let runs = 0;

  // "/VGA", "-vga": the option's name as the tables spell it ("--help" is
  // "/-help", as the walk reads it); null for an argument that is no option.
  function optionName(arg) {
    return (arg[0] === '/' || arg[0] === '-') ? '/' + arg.slice(1).toLowerCase() : null;
  }

  function record(name) {
    return records.get(name);
  }

  // Digits only, 8 to 16384: what /super takes as its width.
  function isWidth(text) {
    return /^\d{1,5}$/.test(text) && Number(text) >= 8 && Number(text) <= 16384;
  }

  function blankSeparated(text) {
    const trimmed = text.trim();
    return trimmed ? trimmed.split(/\s+/) : [];
  }

  function emptyValue(field) {
    switch (field.type) {
    case 'flag': return false;
    case 'pair': return ['', ''];
    case 'ranges': return [];
    case 'width': return { on: false, width: '' };
    default: return '';
    }
  }

  function emptyState() {
    const fields = {};
    for (const field of table.fields) fields[field.option] = emptyValue(field);
    return { preset: '', sizes: '', syntax: '', fields };
  }

  function readField(field) {
    const id = controls.idOf(field.option);
    switch (field.type) {
    // Ticked and locked, the VGA sync box shows the preset's, not a choice.
    case 'flag': return $(id).checked && !$(id).disabled;
    case 'pair': return [$(id + '-h').value, $(id + '-v').value];
    case 'ranges': return Array.from($('range-list').querySelectorAll('input'), (input) => input.value);
    case 'width': return { on: $(id).checked, width: $(id + '-width').value };
    default: return $(id).value;
    }
  }

  function writeField(field, value) {
    const id = controls.idOf(field.option);
    switch (field.type) {
    case 'flag':
      $(id).disabled = false;
      $(id).checked = value;
      break;
    case 'pair':
      $(id + '-h').value = value[0];
      $(id + '-v').value = value[1];
      break;
    case 'ranges':
      controls.rangeRows($('range-list'), field, value);
      break;
    case 'width':
      $(id).checked = value.on;
      $(id + '-width').value = value.width;
      break;
    default:
      $(id).value = value;
    }
  }

  function readForm() {
    const state = { preset: presetSelect.value, sizes: $('sizes').value, syntax: form.elements.syntax.value,
      fields: {} };
    for (const field of table.fields) state.fields[field.option] = readField(field);
    return state;
  }

  function writeForm(state) {
    presetSelect.value = state.preset;
    $('sizes').value = state.sizes;
    $('syntax-' + (state.syntax || 'numbered')).checked = true;
    for (const field of table.fields) writeField(field, state.fields[field.option]);
  }

  // A blank beside a comma means nothing to the format reader, but would
  // split the value into two arguments.
  function fieldArgs(field, value, state) {
    const option = field.option;
    switch (field.type) {
    case 'flag':
      if (option === '/sync_vga' && presetSetsVgaSync(state.preset)) return [];
      return value ? [option] : [];
    case 'pair': {
      const [h, v] = value.map((part) => part.trim());
      return h || v ? [option, (h || '0') + ',' + (v || '0')] : [];
    }
    case 'ranges':
      return value.map((text) => text.trim()).filter((text) => text).flatMap((text) => [option, text]);
    case 'width': {
      const width = value.width.trim();
      return value.on ? (width ? [option, width] : [option]) : [];
    }
    default: {
      const text = value.trim();
      if (!text) return [];
      return [option, field.commas ? text.replace(/\s*,\s*/g, ',') : text];
    }
    }
  }

  function stateToArgs(state) {
    const args = [];
    if (state.preset) args.push('/' + state.preset);
    let cleared = false;
    for (const field of table.fields) {
      const written = fieldArgs(field, state.fields[field.option], state);
      // A clock given with a preset replaces the preset's clocks, not adds to them.
      if (written.length && field.fill === 'clock' && state.preset && !cleared) {
        args.push('/c');
        cleared = true;
      }
      args.push(...written);
    }
    if (state.syntax) args.push('/' + state.syntax);
    return args.concat(blankSeparated(state.sizes));
  }

  function fieldOf(name) {
    return table.fields.find((field) => field.option === name);
  }

  // Reads a command line into the form's fields. The form holds it when the
  // form writes back exactly the same arguments.
  function argsToState(args) {
    const state = emptyState();
    for (let i = 0; i < args.length; i++) {
      const name = optionName(args[i]);
      // The form writes the sizes last and as typed, so the first argument
      // that is no option begins them (tunevid itself wants a digit there).
      if (name === null) {
        state.sizes = args.slice(i).join(' ');
        break;
      }
      const r = record(name);
      const field = fieldOf(name);
      const hasValue = i + 1 < args.length;
      if (r && (r.kind === 'preset' || r.kind === 'rangePreset')) state.preset = name.slice(1);
      else if (r && r.kind === 'syntax' && table.syntaxes.includes(name)) state.syntax = name.slice(1);
      else if (!field) i += r && r.argument === 'value' && hasValue ? 1 : 0;
      else if (field.type === 'flag') state.fields[name] = true;
      else if (field.type === 'width') {
        state.fields[name] = { on: true, width: hasValue && isWidth(args[i + 1]) ? args[++i] : '' };
      } else if (hasValue) {
        const value = args[++i];
        if (field.type === 'ranges') state.fields[name].push(value);
        else if (field.type === 'pair') state.fields[name] = /^[^,]*,[^,]*$/.test(value) ? value.split(',') : [value, ''];
        else state.fields[name] = value;
      }
    }
    const back = stateToArgs(state);
    const holds = back.length === args.length && back.every((arg, i) => arg === args[i]);
    return { state, holds };
  }

  function presetSetsVgaSync(preset) {
    const r = preset && record('/' + preset);
    return Boolean(r && r.clocks && r.clocks.syncVga);
  }

  // Whether the clocks of a preset still count: /c after it clears them.
  function presetClocksKept(args) {
    let kept = false;
    for (let i = 0; i < args.length; i++) {
      const name = optionName(args[i]);
      if (name === null) break;
      const r = record(name);
      if (r && (r.kind === 'preset' || r.kind === 'rangePreset')) kept = true;
      else if (name === '/c') kept = false;
      else if (r && r.argument === 'value') i++;
      else if (r && r.argument === 'width' && i + 1 < args.length && isWidth(args[i + 1])) i++;
    }
    return kept;
  }

  function markFields(ids) {
    for (const element of form.querySelectorAll('[aria-invalid]')) {
      element.removeAttribute('aria-invalid');
    }
    cmdline.removeAttribute('aria-invalid');
    for (const id of ids) $(id).setAttribute('aria-invalid', 'true');
  }

  function fieldIds(filter) {
    return table.fields.filter(filter).map((field) => controls.idOf(field.option));
  }

  // The controls that hold a field's value.
  function controlIds(field) {
    const id = controls.idOf(field.option);
    return field.type === 'pair' ? [id + '-h', id + '-v'] : field.type === 'width' ? [id + '-width'] : [id];
  }

  // Which field an error line points at. Errors come in argument order, so a
  // format value is asked of tunevid on its own: the field whose value alone
  // gives the same error line is the one to fix.
  function offendingFields(errorLine, holds) {
    if (!errorLine) return [];
    if (!holds) return ['cmdline'];
    const state = readForm();
    const sizes = blankSeparated(state.sizes);
    const superField = table.fields.find((field) => field.type === 'width');
    const width = superField && state.fields[superField.option].width.trim();
    if (width && errorLine === 'Invalid size ' + width) return [controls.idOf(superField.option) + '-width'];
    if (/^Invalid size /.test(errorLine) || /^Invalid separator ./.test(errorLine)) return ['sizes'];
    if (/^Invalid (format|separator)/.test(errorLine)) {
      const fields = table.fields.filter((field) => {
        const value = field.commas && fieldArgs(field, state.fields[field.option], state);
        return value && value.length && errorLineOf(tunevid.run(value)) === errorLine;
      }).map((field) => controls.idOf(field.option));
      return fields.length ? fields : ['cmdline'];
    }
    if (errorLine.startsWith('Invalid range ')) {
      const rows = Array.from($('range-list').querySelectorAll('input'));
      const row = rows.find((input) => input.value.trim() &&
        errorLine.startsWith('Invalid range ' + input.value.trim() + ': '));
      return row ? [row.id] : ['cmdline'];
    }
    // "Invalid shift 1: ...": the field of the option named.
    const invalid = /^Invalid (\w+) /.exec(errorLine);
    const named = invalid && fieldOf('/' + invalid[1]);
    if (named) return controlIds(named);
    if (errorLine === 'No horizontal format') return ['fh'];
    if (errorLine === 'No vertical format') return ['fv'];
    const clocks = fieldIds((field) => field.fill === 'clock');
    if (errorLine === 'No clock contrains') return clocks;
    if (errorLine === 'No size for the EDID') return ['sizes'];
    // Too slow or too fast for an EDID: other sizes or other clocks.
    if (errorLine.startsWith('No mode fits in an EDID')) return ['sizes'].concat(clocks);
    // A mode the geometry leaves no room for: the fields the line names.
    const geometry = table.fields.filter((field) => errorLine.split(' ').includes(field.option));
    if (errorLine.startsWith('No mode for ') && geometry.length) return geometry.flatMap(controlIds);
    if (errorLine.startsWith('No mode for ')) return ['sizes'];
    // A mode the syntax's reader cannot take: the line says which and why.
    if (/^Not (for|in) /.test(errorLine)) return [];
    const unknown = errorLine.match(/^Unknow option (.*)$/);
    if (unknown && sizes.includes(unknown[1])) return ['sizes'];
    return ['cmdline'];
  }

  // The line that ends a run: what it left out is named on the lines before.
  function errorLineOf(result) {
    const lines = result.err.replace(/\n$/, '').split('\n');
    return lines[lines.length - 1];
  }

  // Keeps the whole settings in the address, so the address reproduces them.
  function encodeArgs(text) {
    return encodeURIComponent(text).replace(/%2F/g, '/').replace(/%2C/g, ',');
  }

  let addressTokens = ADDRESS_BURST;
  let addressTokensAt = performance.now();
  let addressTimer = 0;
  let addressRetryMs = 1000;

  // How long to wait before the next write may go (0: now, and counted).
  function addressWait() {
    const now = performance.now();
    addressTokens = Math.min(ADDRESS_BURST, addressTokens + (now - addressTokensAt) / ADDRESS_REFILL_MS);
    addressTokensAt = now;
    if (addressTokens < 1) return (1 - addressTokens) * ADDRESS_REFILL_MS;
    addressTokens -= 1;
    return 0;
  }

  function addressSearch() {
    return '?args=' + encodeArgs(cmdline.value);
  }

  // Writes the command line into the address now, or as soon as the budget
  // allows; a page being left has no later.
  function writeAddress(leaving) {
    clearTimeout(addressTimer);
    addressTimer = 0;
    const search = addressSearch();
    if (location.search === search) return;
    const wait = leaving ? 0 : addressWait();
    if (wait) {
      addressTimer = setTimeout(writeAddress, wait, false);
      return;
    }
    try {
      history.replaceState(null, '', search);
      addressRetryMs = 1000;
    } catch (e) {
      // Refused (a local file in some browsers, a budget stricter than
      // ours): try again later, less and less often.
      addressTimer = setTimeout(writeAddress, addressRetryMs, false);
      addressRetryMs = Math.min(2 * addressRetryMs, 30000);
    }
  }

  function writeAddressSoon() {
    clearTimeout(addressTimer);
    addressTimer = setTimeout(writeAddress, ADDRESS_QUIET_MS, false);
  }

  // Every byte as two hex digits, 16 to a line: what `xxd -r -p` and
  // edid-decode read back.
  function hexDump(bytes) {
    const lines = [];
    for (let i = 0; i < bytes.length; i += 16) {
      lines.push(Array.from(bytes.subarray(i, i + 16), (b) => b.toString(16).padStart(2, '0')).join(' '));
    }
    return lines.join('\n') + '\n';
  }

  function withdrawDownload() {
    const link = $('edid-download');
    if (!link) return;
    URL.revokeObjectURL(link.href);
    link.remove();
  }

  // The file is named as the EDID names the monitor: by its modes' prefix.
  function offerDownload(bytes, monitor) {
    const link = document.createElement('a');
    link.id = 'edid-download';
    link.download = (monitor ? monitor.prefix.replace(/[^A-Za-z0-9._-]/g, '_') : 'tunevid') + '.bin';
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.textContent = 'Download the EDID (' + bytes.length + ' bytes)';
    outputHead.insertBefore(link, $('copy-note'));
  }

  // Why a command line is more than the form shows: the options it names
  // that the page offers nowhere, else its order or spelling.
  function notHeldNote(args) {
    const named = new Set(args.map(optionName).filter((name) => name));
    const reasons = Object.entries(table.notOnTheForm).filter(([name]) => named.has(optionName(name)))
      .map(([name, why]) => name + ': ' + why);
    return 'The form cannot show all of this command line; it runs as written.' +
      (reasons.length ? ' ' + reasons.join('; ') + '.' : '');
  }

  // now: a deliberate step (Run, Enter, a choice in the form) writes the
  // address at once; typing writes it when it pauses.
  function run(holds, now) {
    const args = words.split(cmdline.value);
    const result = tunevid.run(args);
    const monitor = tunevid.monitor(args);
    // What was left out is named on the lines before the one that ends a
    // failed run; a run that succeeds may name some too, and marks nothing.
    const errorLine = result.status === 0 ? '' : errorLineOf(result);
    withdrawDownload();
    let text = result.out;
    if (result.edid) {
      text = hexDump(result.edid);
      offerDownload(result.edid, monitor);
    }
    output.textContent = text;
    status.textContent = String(result.status);
    error.textContent = result.err.replace(/\n$/, '');
    markFields(offendingFields(errorLine, holds));
    drawPictures({ text: result.edid ? '' : text, edid: Boolean(result.edid), err: result.err, monitor });
    showPresetEffects(args);
    document.documentElement.dataset.formHolds = holds ? 'yes' : 'no';
    note.textContent = holds ? noteText : notHeldNote(args);
    if (now) writeAddress(false);
    else writeAddressSoon();
  }

  // Typing runs tunevid at every key; the chart and the pictures of a whole
  // report are drawn once per frame, from the last output.
  let pendingFrame = 0;
  let drawn = null;
  function drawPictures(printed) {
    cancelAnimationFrame(pendingFrame);
    drawn = printed;
    document.documentElement.dataset.busy = 'yes';
    pendingFrame = requestAnimationFrame(() => {
      const modes = window.TunevidPictures.printedModes(printed.text);
      window.TunevidRangeChart.render(chart, printed.monitor, modes, window.TunevidRangeChart.refused(printed.err));
      window.TunevidPictures.render(pictures, printed.text, printed.edid
        ? 'An EDID is bytes for the kernel or Windows, not mode lines: choose X11 modelines to see the same ' +
          'modes drawn.' : null);
      delete document.documentElement.dataset.busy;
      document.documentElement.dataset.runs = String(++runs);
    });
  }

  // The chart is as wide as the page: drawn again when the page's width changes.
  function redrawChart() {
    if (drawn) drawPictures(drawn);
  }

  function rangesInEffect(preset, args) {
    const r = preset && record('/' + preset);
    return Boolean(r && r.ranges) || args.some((arg) => optionName(arg) === '/range');
  }

  // What the preset sets shows in the form: its name and clocks, its VGA
  // sync, and "as the preset" in the fields it fills (not in the clock fields
  // once /c has cleared its clocks); on a range monitor, the fields its
  // ranges set.
  function showPresetEffects(args) {
    const preset = presetSelect.value;
    const r = preset && record('/' + preset);
    $('preset-detail').textContent = r ? window.TunevidMonitorText.preset(r) : '';
    const clocksKept = presetClocksKept(args);
    const ranges = rangesInEffect(preset, args);
    for (const field of table.fields) {
      if (field.type !== 'text' && field.type !== 'number') continue;
      const input = $(controls.idOf(field.option));
      if (!input.dataset.example) input.dataset.example = input.placeholder;
      const bySet = ranges && (field.fill === 'format' || field.option === '/p' || field.option === '/h');
      const asPreset = preset && !(r && r.ranges) && field.fill && (clocksKept || field.fill !== 'clock');
      input.placeholder = bySet ? 'set by the ranges' : asPreset ? 'as the preset'
        : input.dataset.example && 'e.g. ' + input.dataset.example;
    }
    const syncVga = $('sync_vga');
    if (!syncVga) return;
    const locked = presetSetsVgaSync(preset);
    if (locked) syncVga.checked = true;
    else if (syncVga.disabled) syncVga.checked = false;
    syncVga.disabled = locked;
    $('sync_vga-note').hidden = !locked;
  }

  // Typing in a text field writes the address when it pauses; a choice (the
  // preset, the syntax, a box) or a finished field writes it at once.
  function fromForm(event) {
    cmdline.value = words.join(stateToArgs(readForm()));
    const typing = event.type === 'input' && (event.target.type === 'text' || event.target.type === 'number');
    run(true, !typing);
  }

  function fromCommandLine(now) {
    const parsed = argsToState(words.split(cmdline.value));
    writeForm(parsed.state);
    run(parsed.holds, now);
  }

  // Add a range row to type into; remove one, and the command line with it.
  function onRangeButton(event, button) {
    const field = table.fields.find((f) => f.type === 'ranges');
    const values = readField(field);
    if (button.id === 'range-add') {
      controls.rangeRows($('range-list'), field, values.concat(['']));
      $('range-' + (values.length + 1)).focus();
      return;
    }
    values.splice(Number(button.id.replace('range-remove-', '')) - 1, 1);
    controls.rangeRows($('range-list'), field, values);
    fromForm(event);
  }

  function copyText(text, copied) {
    const copyNote = $('copy-note');
    const done = () => { copyNote.textContent = copied; };
    const fallback = () => {
      const area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.className = 'offscreen';
      document.body.appendChild(area);
      area.select();
      const ok = document.execCommand('copy');
      area.remove();
      copyNote.textContent = ok ? copied : 'The browser did not let the page copy; copy it by hand';
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(done, fallback);
    } else {
      fallback();
    }
  }

  function start(module) {
    tunevid = module;
    const options = module.options();
    records = new Map(options.map((r) => [optionName(r.name), r]));
    table = window.TunevidFormTable.build(options);
    controls.build(table);
    // For scripts and tests: the form's table, and the options it was built from.
    window.TunevidPage = { table, options };
    form.addEventListener('input', fromForm);
    form.addEventListener('change', fromForm);
    form.addEventListener('click', (event) => {
      const button = event.target.closest('#range-add, .range-remove');
      if (button) onRangeButton(event, button);
    });
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      writeAddress(false);
    });
    cmdline.addEventListener('input', () => fromCommandLine(false));
    cmdline.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') fromCommandLine(true);
    });
    $('run').addEventListener('click', () => fromCommandLine(true));
    $('copy').addEventListener('click', () => copyText(output.textContent, 'Output copied'));
    $('copy-link').addEventListener('click', () => {
      writeAddress(false);
      // The link of the command line, even while the budget holds the address back.
      copyText(new URL(addressSearch(), location.href).href, 'Link copied');
    });
    // Before the page is left, hidden, or the address bar is used (the
    // window loses focus), the address catches up with the command line.
    window.addEventListener('pagehide', () => writeAddress(true));
    window.addEventListener('blur', () => writeAddress(false));
    document.addEventListener('visibilitychange', () => writeAddress(document.visibilityState === 'hidden'));
    let width = window.innerWidth;
    window.addEventListener('resize', () => {
      if (window.innerWidth !== width) redrawChart();
      width = window.innerWidth;
    });
    const params = new URLSearchParams(location.search);
    cmdline.value = (params.has('args') ? params.get('args') : DEFAULT_ARGS).trim();
    fromCommandLine(true);
  }

  createTunevid().then(start, (reason) => {
    error.textContent = 'The solver could not start in this browser: ' + reason;
  });
})();
