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
  const SYNTAXES = ['internal_vga', 'internal_vbe', 'modeline', 'xrandr'];
  const DEFAULT_ARGS = '/vga 640x480 800x600';

  const $ = (id) => document.getElementById(id);
  const form = $('settings');
  const presetSelect = $('preset');
  const PRESETS = Array.from(presetSelect.options).map((o) => o.value).filter((v) => v);
  const cmdline = $('cmdline');
  const output = $('output');
  const status = $('status');
  const error = $('error');
  const note = $('cmdline-note');
  const noteText = note.textContent;
  const pictures = $('pictures');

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
      sync_vga: $('sync_vga').checked,
      syntax: form.elements.syntax.value,
    };
    for (const name of VALUE_FIELDS) state[name] = $(name).value;
    return state;
  }

  function writeForm(state) {
    presetSelect.value = state.preset;
    $('sizes').value = state.sizes;
    $('sync_vga').checked = state.sync_vga;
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
    if (state.sync_vga) args.push('/sync_vga');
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
    const unknown = errorLine.match(/^Unknow option (.*)$/);
    if (unknown && sizes.includes(unknown[1])) return ['sizes'];
    return ['cmdline'];
  }

  function runArgs(args) {
    return tunevid.run(args);
  }

  function errorLineOf(result) {
    return result.err.replace(/\n$/, '');
  }

  // Keeps the whole settings in the address, so the address reproduces them.
  function encodeArgs(text) {
    return encodeURIComponent(text).replace(/%2F/g, '/').replace(/%2C/g, ',');
  }

  function updateUrl(text) {
    try {
      history.replaceState(null, '', '?args=' + encodeArgs(text));
    } catch (e) {
      // Some browsers refuse to change the address of a local file.
    }
  }

  function run(holds) {
    const args = splitArgs(cmdline.value);
    const result = runArgs(args);
    const errorLine = errorLineOf(result);
    output.textContent = result.out;
    status.textContent = String(result.status);
    error.textContent = errorLine;
    markFields(offendingFields(errorLine, args, holds));
    drawPictures(result.out);
    showPlaceholders();
    document.documentElement.dataset.formHolds = holds ? 'yes' : 'no';
    note.textContent = holds ? noteText
      : 'The form cannot show all of this command line; it runs as written.';
    updateUrl(cmdline.value);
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

  // With a preset the fields change its values, so an empty one says so.
  function showPlaceholders() {
    for (const name of VALUE_FIELDS) {
      const input = $(name);
      if (!input.dataset.example) input.dataset.example = input.placeholder;
      input.placeholder = presetSelect.value ? 'as the preset' : 'e.g. ' + input.dataset.example;
    }
  }

  function fromForm() {
    cmdline.value = stateToArgs(readForm()).join(' ');
    run(true);
  }

  function fromCommandLine() {
    const parsed = argsToState(splitArgs(cmdline.value));
    writeForm(parsed.state);
    run(parsed.holds);
  }

  function copyOutput() {
    const text = output.textContent;
    const copyNote = $('copy-note');
    const done = () => { copyNote.textContent = 'Copied'; };
    const fallback = () => {
      const area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.className = 'offscreen';
      document.body.appendChild(area);
      area.select();
      const ok = document.execCommand('copy');
      area.remove();
      copyNote.textContent = ok ? 'Copied' : 'Select the output and copy it by hand';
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
    form.addEventListener('submit', (event) => event.preventDefault());
    cmdline.addEventListener('input', fromCommandLine);
    cmdline.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') fromCommandLine();
    });
    $('run').addEventListener('click', fromCommandLine);
    $('copy').addEventListener('click', copyOutput);
    const params = new URLSearchParams(location.search);
    cmdline.value = splitArgs(params.has('args') ? params.get('args') : DEFAULT_ARGS).join(' ');
    fromCommandLine();
  }

  createTunevid().then(start, (reason) => {
    error.textContent = 'The solver could not start in this browser: ' + reason;
  });
})();
