// The form's controls, made from the form table: the preset menu, the
// syntax choices, and one control per field. Each control that writes an
// option carries it as data-option, so scripts can find it.
(function () {
  'use strict';

  function element(tag, attributes, text) {
    const e = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      if (value === true) e.setAttribute(name, '');
      else if (value !== false && value !== undefined && value !== null) e.setAttribute(name, value);
    }
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function idOf(option) {
    return option.replace(/^[-/]+/, '');
  }

  function textInput(id, option, extra) {
    return element('input', Object.assign({ id, name: id, type: 'text', spellcheck: 'false',
      autocapitalize: 'off', 'data-option': option }, extra));
  }

  function presetMenu(select, table) {
    for (const group of table.presets) {
      if (!group.presets.length) continue;
      const optgroup = element('optgroup', { label: group.title });
      for (const record of group.presets) {
        // Named as on the command line, whole at any width; the detail under
        // the menu says what the monitor is.
        optgroup.appendChild(element('option', { value: idOf(record.name), 'data-option': record.name,
          title: record.help }, idOf(record.name)));
      }
      select.appendChild(optgroup);
    }
  }

  function syntaxChoices(fieldset, table) {
    table.syntaxGroups.forEach((group, n) => {
      const titleId = 'syntax-group-' + (n + 1);
      const box = element('div', { class: 'syntax-group', role: 'group', 'aria-labelledby': titleId });
      box.appendChild(element('p', { class: 'group-title', id: titleId }, group.title));
      for (const syntax of group.syntaxes) {
        const id = 'syntax-' + (syntax.name ? idOf(syntax.name) : 'numbered');
        const choice = element('div', { class: 'choice' });
        choice.appendChild(element('input', { type: 'radio', name: 'syntax', id, value: idOf(syntax.name),
          'data-option': syntax.name || null, checked: !syntax.name }));
        choice.appendChild(element('label', { for: id }, syntax.label));
        box.appendChild(choice);
      }
      fieldset.appendChild(box);
    });
  }

  function checkbox(id, option, label, described) {
    const choice = element('div', { class: 'choice' });
    choice.appendChild(element('input', { type: 'checkbox', id, name: id, 'data-option': option,
      'aria-describedby': described }));
    choice.appendChild(element('label', { for: id }, label));
    return choice;
  }

  // One field's control, appended to its group's fieldset.
  function fieldControl(box, field) {
    const id = idOf(field.option);
    const numeric = field.group === 'clocks' || field.group === 'limits';
    switch (field.type) {
    case 'flag':
      box.appendChild(checkbox(id, field.option, field.label, id === 'sync_vga' ? 'sync_vga-note' : null));
      if (id === 'sync_vga') box.appendChild(element('p', { id: 'sync_vga-note', class: 'hint', hidden: true },
        'Set by the preset.'));
      break;
    case 'pair': {
      const group = element('div', { id, class: 'pair', role: 'group', 'aria-labelledby': id + '-title',
        'data-option': field.option });
      group.appendChild(element('p', { class: 'group-title', id: id + '-title' }, field.label));
      ['h', 'v'].forEach((part, i) => {
        const partId = id + '-' + part;
        const cell = element('div');
        cell.appendChild(element('label', { for: partId }, field.parts[i]));
        cell.appendChild(element('input', { id: partId, type: 'number', step: '1', inputmode: 'numeric',
          placeholder: '0' }));
        group.appendChild(cell);
      });
      box.appendChild(group);
      break;
    }
    case 'number':
      box.appendChild(element('label', { for: id }, field.label));
      box.appendChild(element('input', { id, name: id, type: 'number', step: field.step, min: field.min,
        max: field.max, placeholder: field.example, 'data-option': field.option }));
      break;
    case 'width': {
      const row = element('div', { class: 'width-option' });
      row.appendChild(checkbox(id, field.option, field.label));
      const width = element('div');
      width.appendChild(element('label', { for: id + '-width' }, field.widthLabel || 'Width (pixels)'));
      width.appendChild(textInput(id + '-width', null, { inputmode: 'numeric', placeholder: field.example }));
      row.appendChild(width);
      box.appendChild(row);
      break;
    }
    case 'ranges':
      box.appendChild(element('div', { id: 'range-list' }));
      box.appendChild(element('button', { type: 'button', id: 'range-add' }, 'Add a range'));
      break;
    default:
      box.appendChild(element('label', { for: id }, field.label));
      box.appendChild(textInput(id, field.option, { inputmode: numeric ? 'decimal' : null,
        placeholder: field.example, class: field.commas ? 'mono' : null }));
    }
  }

  // The rows of the repeatable range field: as many as there are values,
  // and one empty row to type into when there is none.
  function rangeRows(list, field, values) {
    const count = Math.max(1, values.length);
    while (list.children.length > count) list.lastElementChild.remove();
    while (list.children.length < count) {
      const n = list.children.length + 1;
      const id = 'range-' + n;
      const row = element('div', { class: 'range-row' });
      row.appendChild(element('label', { for: id }, field.label + ' ' + n));
      const entry = element('div', { class: 'range-entry' });
      entry.appendChild(textInput(id, field.option, { class: 'mono', placeholder: field.example,
        'aria-describedby': 'range-hint' }));
      entry.appendChild(element('button', { type: 'button', id: 'range-remove-' + n, class: 'range-remove',
        'aria-label': 'Remove range ' + n }, 'Remove'));
      row.appendChild(entry);
      list.appendChild(row);
    }
    Array.from(list.querySelectorAll('input')).forEach((input, i) => { input.value = values[i] || ''; });
  }

  function build(table) {
    presetMenu(document.getElementById('preset'), table);
    syntaxChoices(document.getElementById('syntax'), table);
    for (const field of table.fields) {
      const box = document.getElementById(field.group);
      box.hidden = false;
      fieldControl(box, field);
    }
    for (const [option, group] of Object.entries(table.implied)) {
      document.getElementById(group).dataset.option = option;
    }
  }

  window.TunevidFormControls = { build, rangeRows, idOf };
})();
