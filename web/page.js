// The page: the form writes a command line, tunevid runs it, and the output,
// the status and the pictures show what it printed. The command line is the one
// source of truth: the URL carries it, and the form is filled from it as far
// as the form can hold it.
(function () {
  'use strict';

  // Value options in the order the form writes them.
  const FORMAT_FIELDS = ['fh', 'fv'];
  const CLOCK_FIELDS = ['p', 'h', 'v'];
  const LIMIT_FIELDS = ['pmin', 'hmin', 'vmin', 'vmax'];
  const VALUE_FIELDS = FORMAT_FIELDS.concat(CLOCK_FIELDS, LIMIT_FIELDS);
  const SYNTAXES = ['internal_vga', 'internal_vbe', 'modeline', 'xrandr', 'edid', 'edid_standard'];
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
  const form = $('settings');
  const presetSelect = $('preset');
  const PRESETS = Array.from(presetSelect.options).map((o) => o.value).filter((v) => v);
  const syncVga = $('sync_vga');
  const cmdline = $('cmdline');
  const output = $('output');
  const status = $('status');
  const error = $('error');
  const note = $('cmdline-note');
  const noteText = note.textContent;
  const pictures = $('pictures');
  const outputHead = document.querySelector('.output-head');

  let tunevid = null;
  let runs = 0;

  // Blanks separate arguments, as on a command line; there is no quoting.
  function splitArgs(text) {
    const trimmed = text.trim();
    return trimmed ? trimmed.split(/\s+/) : [];
  }

  function optionName(arg) {
    return (arg[0] === '/' || arg[0] === '-') ? arg.slice(1).toLowerCase() : null;
  }

  function readForm() {
    const state = {
      preset: presetSelect.value,
      sizes: $('sizes').value,
      // Ticked and locked, the box shows the preset's VGA sync, not a choice.
      sync_vga: syncVga.checked && !syncVga.disabled,
      syntax: form.elements.syntax.value,
    };
    for (const name of VALUE_FIELDS) state[name] = $(name).value;
    return state;
  }

  function writeForm(state) {
    presetSelect.value = state.preset;
    $('sizes').value = state.sizes;
    syncVga.disabled = false;
    syncVga.checked = state.sync_vga;
    $('syntax-' + (state.syntax || 'numbered')).checked = true;
    for (const name of VALUE_FIELDS) $(name).value = state[name];
  }

  function emptyState() {
    const state = { preset: '', sizes: '', sync_vga: false, syntax: '' };
    for (const name of VALUE_FIELDS) state[name] = '';
    return state;
  }

  // A blank beside a comma means nothing to the format reader, but would
  // split the value into two arguments.
  function fieldValue(state, name) {
    const value = state[name].trim();
    return FORMAT_FIELDS.includes(name) ? value.replace(/\s*,\s*/g, ',') : value;
  }

  function stateToArgs(state) {
    const args = [];
    if (state.preset) args.push('/' + state.preset);
    for (const name of FORMAT_FIELDS) {
      const value = fieldValue(state, name);
      if (value) args.push('/' + name, value);
    }
    if (state.sync_vga && !presetSetsVgaSync(state.preset)) args.push('/sync_vga');
    const clocks = CLOCK_FIELDS.filter((name) => fieldValue(state, name));
    // A clock given with a preset replaces the preset's clocks, not adds to them.
    if (state.preset && clocks.length) args.push('/c');
    for (const name of CLOCK_FIELDS.concat(LIMIT_FIELDS)) {
      const value = fieldValue(state, name);
      if (value) args.push('/' + name, value);
    }
    if (state.syntax) args.push('/' + state.syntax);
    return args.concat(splitArgs(state.sizes));
  }

  // Reads a command line into the form's fields. The form holds it when the
  // form writes back exactly the same arguments.
  function argsToState(args) {
    const state = emptyState();
    for (let i = 0; i < args.length; i++) {
      const arg = args[i];
      const name = optionName(arg);
      // The form writes the sizes last and as typed, so the first argument
      // that is no option begins them (tunevid itself wants a digit there).
      if (name === null) {
        state.sizes = args.slice(i).join(' ');
        break;
      }
      if (PRESETS.includes(name)) state.preset = name;
      else if (VALUE_FIELDS.includes(name) && i + 1 < args.length) state[name] = args[++i];
      else if (name === 'sync_vga') state.sync_vga = true;
      else if (SYNTAXES.includes(name)) state.syntax = name;
    }
    const back = stateToArgs(state);
    const holds = back.length === args.length && back.every((arg, i) => arg === args[i]);
    return { state, holds };
  }

  function presetOption(name) {
    return Array.from(presetSelect.options).find((o) => o.value === name);
  }

  function presetSetsVgaSync(name) {
    const option = name && presetOption(name);
    return Boolean(option && 'syncVga' in option.dataset);
  }

  // Whether the clocks of a preset still count: /c after it clears them.
  function presetClocksKept(args) {
    let kept = false;
    for (let i = 0; i < args.length; i++) {
      const name = optionName(args[i]);
      if (name === null) break;
      if (PRESETS.includes(name)) kept = true;
      else if (name === 'c') kept = false;
      else if (VALUE_FIELDS.includes(name)) i++;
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

  // Which field an error line points at. Errors come in argument order, so a
  // format value is asked of tunevid on its own: the field whose value alone
  // gives the same error line is the one to fix.
  function offendingFields(errorLine, args, holds) {
    if (!errorLine) return [];
    if (!holds) return ['cmdline'];
    const state = readForm();
    const sizes = splitArgs(state.sizes);
    if (/^Invalid size /.test(errorLine) || /^Invalid separator ./.test(errorLine)) return ['sizes'];
    if (/^Invalid (format|separator)/.test(errorLine)) {
      const fields = FORMAT_FIELDS.filter((name) => {
        const value = fieldValue(state, name);
        return value && errorLineOf(runArgs(['/' + name, value])) === errorLine;
      });
      return fields.length ? fields : ['cmdline'];
    }
    if (errorLine === 'No horizontal format') return ['fh'];
    if (errorLine === 'No vertical format') return ['fv'];
    if (errorLine === 'No clock contrains') return CLOCK_FIELDS.slice();
    if (errorLine === 'No size for the EDID') return ['sizes'];
    // Too slow or too fast for an EDID: other sizes or other clocks.
    if (errorLine.startsWith('No mode fits in an EDID')) return ['sizes'].concat(CLOCK_FIELDS);
    if (errorLine.startsWith('No mode for ')) return ['sizes'];
    const unknown = errorLine.match(/^Unknow option (.*)$/);
    if (unknown && sizes.includes(unknown[1])) return ['sizes'];
    return ['cmdline'];
  }

  function runArgs(args) {
    return tunevid.run(args);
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

  function offerDownload(bytes) {
    const link = document.createElement('a');
    link.id = 'edid-download';
    link.download = 'tunevid.bin';
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.textContent = 'Download the EDID (' + bytes.length + ' bytes)';
    outputHead.insertBefore(link, $('copy-note'));
  }

  // now: a deliberate step (Run, Enter, a choice in the form) writes the
  // address at once; typing writes it when it pauses.
  function run(holds, now) {
    const args = splitArgs(cmdline.value);
    const result = runArgs(args);
    // What was left out is named on the lines before the one that ends a
    // failed run; a run that succeeds may name some too, and marks nothing.
    const errorLine = result.status === 0 ? '' : errorLineOf(result);
    withdrawDownload();
    let text = result.out;
    if (result.edid) {
      text = hexDump(result.edid);
      offerDownload(result.edid);
    }
    output.textContent = text;
    status.textContent = String(result.status);
    error.textContent = result.err.replace(/\n$/, '');
    markFields(offendingFields(errorLine, args, holds));
    drawPictures(text);
    showPresetEffects(args);
    document.documentElement.dataset.formHolds = holds ? 'yes' : 'no';
    note.textContent = holds ? noteText
      : 'The form cannot show all of this command line; it runs as written.';
    if (now) writeAddress(false);
    else writeAddressSoon();
  }

  // Typing runs tunevid at every key; the pictures of a whole report are
  // drawn once per frame, from the last output.
  let pendingFrame = 0;
  function drawPictures(text) {
    cancelAnimationFrame(pendingFrame);
    document.documentElement.dataset.busy = 'yes';
    pendingFrame = requestAnimationFrame(() => {
      window.TunevidPictures.render(pictures, text);
      delete document.documentElement.dataset.busy;
      document.documentElement.dataset.runs = String(++runs);
    });
  }

  // What the preset sets shows in the form: its name and clocks, its VGA
  // sync, and "as the preset" in the fields it fills (not in the clock fields
  // once /c has cleared its clocks).
  function showPresetEffects(args) {
    const preset = presetSelect.value;
    const option = preset && presetOption(preset);
    $('preset-detail').textContent = option ? option.dataset.detail : '';
    const clocksKept = presetClocksKept(args);
    for (const name of VALUE_FIELDS) {
      const input = $(name);
      if (!input.dataset.example) input.dataset.example = input.placeholder;
      const asPreset = preset && (clocksKept || !CLOCK_FIELDS.includes(name));
      input.placeholder = asPreset ? 'as the preset' : 'e.g. ' + input.dataset.example;
    }
    const locked = presetSetsVgaSync(preset);
    if (locked) syncVga.checked = true;
    else if (syncVga.disabled) syncVga.checked = false;
    syncVga.disabled = locked;
    $('sync_vga-note').hidden = !locked;
  }

  // Typing in a text field writes the address when it pauses; a choice (the
  // preset, the syntax, a box) or a finished field writes it at once.
  function fromForm(event) {
    cmdline.value = stateToArgs(readForm()).join(' ');
    const typing = event.type === 'input' && event.target.type === 'text';
    run(true, !typing);
  }

  function fromCommandLine(now) {
    const parsed = argsToState(splitArgs(cmdline.value));
    writeForm(parsed.state);
    run(parsed.holds, now);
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
    form.addEventListener('input', fromForm);
    form.addEventListener('change', fromForm);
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
    const params = new URLSearchParams(location.search);
    cmdline.value = splitArgs(params.has('args') ? params.get('args') : DEFAULT_ARGS).join(' ');
    fromCommandLine(true);
  }

  createTunevid().then(start, (reason) => {
    error.textContent = 'The solver could not start in this browser: ' + reason;
  });
})();
