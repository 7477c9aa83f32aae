// The command line as a shell reads it: blanks separate the arguments,
// single quotes keep everything up to the next one, double quotes keep all
// but a backslash before ", \, $ or `, and a backslash outside quotes keeps
// the character after it. A quote left open runs to the end of the text.
(function () {
  'use strict';

  const BLANK = /[ \t\n\r]/;
  const ESCAPED_IN_DOUBLE = '"\\$`';
  // Arguments written without quotes: what no shell changes.
  const PLAIN = /^[A-Za-z0-9_\/.,:=@%+-]+$/;

  function split(text) {
    const words = [];
    let word = null;
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (BLANK.test(c)) {
        if (word !== null) words.push(word);
        word = null;
        continue;
      }
      if (word === null) word = '';
      if (c === "'") {
        const end = text.indexOf("'", i + 1);
        const stop = end < 0 ? text.length : end;
        word += text.slice(i + 1, stop);
        i = stop;
      } else if (c === '"') {
        for (i++; i < text.length && text[i] !== '"'; i++) {
          if (text[i] === '\\' && i + 1 < text.length && ESCAPED_IN_DOUBLE.includes(text[i + 1])) i++;
          word += text[i];
        }
      } else if (c === '\\' && i + 1 < text.length) {
        // A backslash before a line end joins the lines.
        if (text[++i] !== '\n') word += text[i];
      } else {
        word += c;
      }
    }
    if (word !== null) words.push(word);
    return words;
  }

  // The arguments as a shell command line that split() reads back.
  function join(words) {
    return words.map((w) => (PLAIN.test(w) ? w : "'" + w.replace(/'/g, "'\\''") + "'")).join(' ');
  }

  window.TunevidCommandWords = { split, join };
})();
