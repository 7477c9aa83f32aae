// The form as a table: built from tunevid's own option tables (the module's
// options()), so that an option added to tunevid appears on the page with
// no change here. This file only places what it knows (a group, a label, a
// unit) and states the options the page does not offer; anything else gets
// a control of its own from its help text.
(function () {
  'use strict';

  // The options the form does not hold, and why: the one list of them.
  const NOT_ON_THE_FORM = {
    '/output': 'an X output name means nothing in a browser',
    '/games': 'a game list is a file, which the page cannot read',
    '/horizontal': 'it goes with /games',
    '/switch': 'setting a mode on a display is not available in a browser',
    '--help': 'the help text: type --help in the command line',
    '/?': 'the help text: type /? in the command line',
  };

  // The preset menu's two groups, by the table the preset comes from.
  const PRESET_GROUPS = [
    { kind: 'preset', title: 'TVs and computer monitors' },
    { kind: 'rangePreset', title: 'Fixed-frequency arcade and multisync monitors' },
  ];

  // The syntaxes by where their lines go ('' is the numbered default), with
  // labels shorter than their help text now that the group says where.
  const SYNTAX_GROUPS = [
    { title: 'X11', syntaxes: ['/modeline', '/xrandr'] },
    { title: 'Linux kernel', syntaxes: ['/edid'] },
    { title: 'Windows', syntaxes: ['/edid_standard'] },
    { title: 'Raspberry Pi', syntaxes: ['/hdmi_timings', '/dpi_timings', '/dpi_overlay'] },
    { title: 'RetroArch', syntaxes: ['/retroarch'] },
    { title: 'MiSTer', syntaxes: ['/mister'] },
    { title: 'DOS (VBE and VGA lines)', syntaxes: ['', '/internal_vga', '/internal_vbe'] },
  ];
  const SYNTAX_LABELS = {
    '': 'Numbered lines (tunevid1 = ...)',
    '/modeline': 'Modeline entries (xorg.conf)',
    '/xrandr': 'xrandr commands',
    '/edid': 'EDID file for drm.edid_firmware (binary)',
    '/edid_standard': 'EDID file as the standard has it (binary)',
    '/hdmi_timings': 'hdmi_timings lines (config.txt, HDMI)',
    '/dpi_timings': 'dpi_timings lines (config.txt, DPI: VGA and SCART adapters)',
    '/dpi_overlay': 'vc4-kms-dpi-generic overlay lines (config.txt, DPI with KMS)',
    '/retroarch': 'crt_switch_timings lines (retroarch.cfg)',
    '/mister': 'video_mode lines (MiSTer.ini)',
    '/internal_vga': 'Internal syntax, VGA part of the report',
    '/internal_vbe': 'Internal syntax, VBE part of the report',
  };
  const OTHER_SYNTAXES = 'Other';

  // The fields in the order the form writes them, after the preset. fill:
  // what a preset fills in (its formats, its clocks, which /c clears, its
  // limits).
  const FIELDS = [
    // A range describes the monitor, as a preset does: written first.
    { option: '/range', group: 'ranges', type: 'ranges', label: 'Range',
      example: '15625-16200, 49.50-65.00, 2.000, 4.700, 8.000, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576' },
    { option: '/fh', group: 'shape', type: 'text', label: 'Horizontal format (one line)',
      example: '640,16,96,48', fill: 'format', commas: true },
    { option: '/fv', group: 'shape', type: 'text', label: 'Vertical format (one frame, in lines)',
      example: '480,10,2,33', fill: 'format', commas: true },
    { option: '/sync_vga', group: 'shape', type: 'flag', label: 'Sync polarities as a VGA monitor expects them' },
    { option: '/p', group: 'clocks', type: 'text', label: 'Pixel clock (MHz)', example: '25.175', fill: 'clock' },
    { option: '/h', group: 'clocks', type: 'text', label: 'Line rate (kHz)', example: '31.469', fill: 'clock' },
    { option: '/v', group: 'clocks', type: 'text', label: 'Frame rate (Hz)', example: '60', fill: 'clock' },
    { option: '/pmin', group: 'limits', type: 'text', label: 'Lowest pixel clock (MHz)', example: '3', fill: 'limit' },
    { option: '/hmin', group: 'limits', type: 'text', label: 'Lowest line rate (kHz)', example: '0', fill: 'limit' },
    { option: '/hmax', group: 'limits', type: 'text', label: 'Highest line rate (kHz): every limit becomes hard',
      example: '32' },
    { option: '/vmin', group: 'limits', type: 'text', label: 'Lowest frame rate (Hz)', example: '43', fill: 'limit' },
    { option: '/vmax', group: 'limits', type: 'text', label: 'Highest frame rate (Hz)', example: '112', fill: 'limit' },
    // The geometry moves and sizes every solved mode: written after what
    // solves them.
    { option: '/shift', group: 'shape', type: 'pair', label: 'Move the picture',
      parts: ['right (pixels)', 'down (lines)'] },
    { option: '/hsize', group: 'shape', type: 'number', label: 'Width of the picture (times, same line rate)',
      example: '1.00', step: '0.01', min: '0.5', max: '1.5' },
    { option: '/super', group: 'more', type: 'width', label: 'Super-resolution: draw the VBE modes wider',
      widthLabel: 'Width drawn (pixels; empty: chosen by the lowest pixel clock)', example: '2560' },
  ];
  // Written by the form itself: /c before the clocks given with a preset,
  // which replace the preset's clocks rather than add to them.
  const IMPLIED = { '/c': 'clocks' };

  // The form's table from the module's: presets, syntaxes and fields;
  // options of no place here become fields of their own.
  function build(options) {
    const records = new Map(options.map((o) => [o.name, o]));
    const presets = PRESET_GROUPS.map((group) => ({
      title: group.title,
      presets: options.filter((o) => o.kind === group.kind),
    }));
    const placed = new Set(SYNTAX_GROUPS.flatMap((g) => g.syntaxes));
    const syntaxGroups = SYNTAX_GROUPS.map((group) => ({
      title: group.title,
      syntaxes: group.syntaxes.filter((name) => name === '' || records.has(name))
        .map((name) => ({ name, label: SYNTAX_LABELS[name] || records.get(name).help })),
    }));
    const others = options.filter((o) => o.kind === 'syntax' && !placed.has(o.name) && !(o.name in NOT_ON_THE_FORM))
      .map((o) => ({ name: o.name, label: o.help || o.name }));
    if (others.length) syntaxGroups.push({ title: OTHER_SYNTAXES, syntaxes: others });

    const fields = FIELDS.filter((field) => records.has(field.option));
    const known = new Set(FIELDS.map((f) => f.option).concat(Object.keys(IMPLIED), Object.keys(NOT_ON_THE_FORM)));
    for (const record of options) {
      if (record.kind !== 'option' || known.has(record.name)) continue;
      const type = record.argument === 'none' ? 'flag' : record.argument === 'width' ? 'width' : 'text';
      fields.push({ option: record.name, group: 'more', type, label: record.help || record.name,
        example: record.metavar });
    }
    return {
      presets,
      syntaxGroups: syntaxGroups.filter((g) => g.syntaxes.length),
      // The syntaxes the form offers, by option.
      syntaxes: syntaxGroups.flatMap((g) => g.syntaxes.map((s) => s.name)).filter((name) => name),
      fields,
      implied: IMPLIED,
      notOnTheForm: NOT_ON_THE_FORM,
    };
  }

  window.TunevidFormTable = { build };
})();
