#!/usr/bin/python3
"""The tunevid page in headless Chromium, compared with the native tunevid.

    page_test.py --page DIR --tunevid EXE --group url|form|menu|chart|page
                 [--screenshot PNG] [--chart-screenshot PNG]

url:   every preset with and without sizes in every syntax, described monitors,
       ranges, geometry, EDIDs and bad input, loaded from index.html?args=...:
       the form shows the settings, `output`, `status` and the error line are
       what tunevid prints for that command line (an EDID as a hex dump, its
       bytes behind the download link), and every mode line has its picture to
       scale, or the pictures say why there is none.
form:  the same settings typed into the form: the page writes the expected
       command line, the address follows it, and the page shows what tunevid
       prints; then 400 quick edits of the command line, after which the
       address follows within 1.5 s and a reload gives the same result.
menu:  every option of tunevid's tables on the form or on the page's list of
       those it leaves out; every preset and range preset chosen in the menu
       with three sizes, every syntax for a report and two sizes.
chart: the range chart read back against tunevid's output: ranges, modes and
       refused sizes where their rates put them on the chart's own axes.
page:  labels and tab order, the steps that write the address at once, the
       placeholders and the preset names at every width, a phone-sized screen,
       a static web server with no other origin, the copy buttons, the command
       line edited by hand and its quoting, and the screenshots for the README.

Exits with 77 (a skip for CTest) when the page, chromium, chromedriver or
selenium is missing.
"""

import argparse
import functools
import http.server
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse

SKIP = 77
# The options that take the next argument whatever it is.
VALUE_OPTIONS = {'/fh', '/fv', '/p', '/h', '/v', '/pmin', '/hmin', '/hmax', '/vmin', '/vmax', '/range'}

PRESETS = ['atari_standard', 'atari_extended', 'atari_medium', 'atari_vga', 'hp_vga',
           'vga', 'pal', 'ntsc', 'svga60', 'svga57']
SYNTAXES = ['', 'internal_vga', 'internal_vbe', 'modeline', 'xrandr', 'edid', 'edid_standard']
SIZES = '320x240 640x480 800x600'
EDID_HEADER = bytes([0, 255, 255, 255, 255, 255, 255, 0])
# How long the page may take to write the address after the last edit.
ADDRESS_DELAY_S = 1.5
TEXT_FIELDS = ['sizes', 'fh', 'fv', 'shift-h', 'shift-v', 'hsize', 'p', 'h', 'v', 'pmin', 'hmin', 'hmax', 'vmin',
               'vmax', 'super-width']
CHROMIUM_FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update',
                  '--disable-sync']


def skip(message):
    print('SKIPPED: ' + message)
    sys.exit(SKIP)


class Case:
    """One setting of the page: the command line the form writes for the form
    values, and the fields an error must mark."""

    def __init__(self, command, form=None, marked=(), holds=True, in_form=True, in_url=True):
        self.command = command
        self.form = dict(preset='', syntax='', sync_vga=False, ranges=[], super=False,
                         **{f: '' for f in TEXT_FIELDS})
        self.form.update(form or {})
        # None: the fields an EDID refusal points at, by tunevid's error line.
        self.marked = None if marked is None else sorted(marked)
        self.holds = holds
        self.in_form = in_form
        self.in_url = in_url

    def __repr__(self):
        return 'tunevid ' + self.command


def preset_cases():
    cases = []
    for preset in PRESETS:
        for sizes in ('', SIZES):
            for syntax in SYNTAXES:
                command = ' '.join(filter(None, ['/' + preset, syntax and '/' + syntax, sizes]))
                # The fields marked follow from what tunevid says (sizes a
                # preset of two clocks cannot show, EDID refusals).
                cases.append(Case(command, dict(preset=preset, syntax=syntax, sizes=sizes),
                                  marked=None, in_form=False))
    # Through the form: each preset with and without sizes, the syntaxes in turn.
    with_and_without = [c for c in cases if c.form['syntax'] == '']
    for i, case in enumerate(with_and_without):
        syntax = SYNTAXES[i % len(SYNTAXES)]
        next(c for c in cases
             if c.form['preset'] == case.form['preset'] and c.form['sizes'] == case.form['sizes']
             and c.form['syntax'] == syntax).in_form = True
    return cases


GEOMETRY_FIELDS = {'/shift': ['shift-h', 'shift-v'], '/hsize': ['hsize']}
EDID_MARKS = {
    'No size for the EDID': ['sizes'],
    'No mode fits in an EDID': ['h', 'p', 'sizes', 'v'],
}


def expected_marks(err, status):
    """The fields the page marks for a run's last error line: none for a run that
    succeeded, whatever it names; the sizes for a size it could not show."""
    last = err.rstrip('\n').split('\n')[-1]
    if status == 0:
        return []
    if last.startswith('No mode for '):
        # A geometry that leaves a mode no room: the fields of the options named.
        named = [ids for option, ids in GEOMETRY_FIELDS.items() if option in last.split(' ')]
        return sorted(sum(named, [])) if named else ['sizes']
    for line, marks in EDID_MARKS.items():
        if last.startswith(line):
            return marks
    return []

DESCRIBED = dict(fh='640,16,96,48', fv='480,10,2,33')
RANGE_15 = '15625-16200, 49.50-65.00, 2.000, 4.700, 8.000, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576'
RANGE_25 = '24960-24960, 49.50-65.00, 0.800, 4.000, 3.200, 0.080, 0.200, 1.000, 0, 0, 384, 400, 768, 800'

OTHER_CASES = [
    Case('/fh 640,16,96,48 /fv 480,10,2,33 /sync_vga /h 31.469 640x480 800x600',
         dict(DESCRIBED, sync_vga=True, h='31.469', sizes='640x480 800x600')),
    Case('/fh 52,1.65,4.7,5.65 /fv 288.5,3,3,18 /v 50 /pmin 5 /vmin 40 /vmax 100 /modeline 720x576 768x576',
         dict(fh='52,1.65,4.7,5.65', fv='288.5,3,3,18', v='50', pmin='5', vmin='40', vmax='100',
              syntax='modeline', sizes='720x576 768x576')),
    Case('/fh 640,16,96,48 /fv 480,10,2,33 /p 25.175 /xrandr', dict(DESCRIBED, p='25.175', syntax='xrandr')),
    # Blanks beside the commas of a format are dropped, not taken as another argument.
    Case('/fh 640,16,96,48 /fv 480,10,2,33 /h 31.469 640x480',
         dict(fh='640, 16, 96, 48', fv='480 ,10 , 2,33', h='31.469', sizes='640x480'), in_url=False),
    # Runs of blanks between sizes separate them as one blank does.
    Case('/vga 640x480 800x600', dict(preset='vga', sizes='  640x480   800x600 '), in_url=False),
    Case('/svga60 /c /h 35 /hmin 20 /internal_vbe',
         dict(preset='svga60', h='35', hmin='20', syntax='internal_vbe')),
    Case('/vga /c /v 72 640x480 320x200', dict(preset='vga', v='72', sizes='640x480 320x200')),
    # EDIDs: the bytes, and the refusals as error lines.
    Case('/pal /c /h 15.625 /edid 768x576', dict(preset='pal', h='15.625', syntax='edid', sizes='768x576')),
    Case('/vga /edid 640x480 800x600', dict(preset='vga', syntax='edid', sizes='640x480 800x600')),
    Case('/ntsc /c /h 15.734 /edid 640x480', dict(preset='ntsc', h='15.734', syntax='edid', sizes='640x480')),
    Case('/pal /c /h 15.625 /edid_standard 320x240',
         dict(preset='pal', h='15.625', syntax='edid_standard', sizes='320x240'),
         marked=EDID_MARKS['No mode fits in an EDID']),
    # Bad input: the error line, the status and the field to fix.
    Case('/vga 640X480', dict(preset='vga', sizes='640X480'), marked=['sizes']),
    Case('/vga 640x480 abc', dict(preset='vga', sizes='640x480 abc'), marked=['sizes']),
    Case('/pal abc', dict(preset='pal', sizes='abc'), marked=['sizes']),
    Case('/fh 640,16,96 /fv 480,10,2,33 /h 31.469 640x480',
         dict(DESCRIBED, fh='640,16,96', h='31.469', sizes='640x480'), marked=['fh']),
    # A semicolon is quoted, as a shell would need it.
    Case("/fh 640,16,96,48 /fv '480;10;2;33' /h 31.469",
         dict(DESCRIBED, fv='480;10;2;33', h='31.469'), marked=['fv']),
    Case('/fh 640,16,96,48 /h 31.469 640x480', dict(fh='640,16,96,48', h='31.469', sizes='640x480'),
         marked=['fv']),
    Case('/fv 480,10,2,33 /v 60', dict(fv='480,10,2,33', v='60'), marked=['fh']),
    Case('/fh 640,16,96,48 /fv 480,10,2,33 640x480', dict(DESCRIBED, sizes='640x480'),
         marked=['p', 'h', 'v']),
    # Command lines the form does not write: they run as written.
    Case('', in_form=False),
    Case('/VGA -modeline 640x480', dict(preset='vga', syntax='modeline', sizes='640x480'),
         holds=False, in_form=False),
    Case('/internal_vga /modeline /pal', dict(preset='pal', syntax='modeline'), holds=False, in_form=False),
    Case('/vga /foo', dict(preset='vga'), marked=['cmdline'], holds=False, in_form=False),
    # Not the form's own line: the error is the command line's, whatever field it names.
    Case('/VGA 640X480', dict(preset='vga', sizes='640X480'), marked=['cmdline'], holds=False, in_form=False),
    # A preset's own VGA sync is no box of the form's.
    Case('/vga /sync_vga 640x480', dict(preset='vga', sizes='640x480'), holds=False, in_form=False),
    Case('/pal /p', dict(preset='pal'), marked=['cmdline'], holds=False, in_form=False),
    # Range presets in the menu, with the range rules' table: a line window's
    # multiple, a size asked interlaced (refused on a 31 kHz monitor), a
    # refresh multiple, the clock floor.
    Case('/arcade_31 /modeline 256x224@59.185606 640x480@60 640x480i@59.94',
         dict(preset='arcade_31', syntax='modeline', sizes='256x224@59.185606 640x480@60 640x480i@59.94'),
         marked=['sizes']),
    Case('/pc_31_120 /xrandr 320x240@60', dict(preset='pc_31_120', syntax='xrandr', sizes='320x240@60')),
    Case('/arcade_15 /pmin 25 292x240@60 640x480i@60',
         dict(preset='arcade_15', pmin='25', sizes='292x240@60 640x480i@60')),
    # The last syntax option wins, EDID or text.
    Case('/vga /modeline /edid 640x480', dict(preset='vga', syntax='edid', sizes='640x480'),
         holds=False, in_form=False),
    Case('/vga /edid /modeline 640x480', dict(preset='vga', syntax='modeline', sizes='640x480'),
         holds=False, in_form=False),
    # Ranges typed into the form: quoted in the command line, as a shell needs them.
    Case("/range '%s' 320x240 640x480 800x600" % RANGE_15, dict(ranges=[RANGE_15], sizes='320x240 640x480 800x600'),
         marked=None),
    Case("/range '%s' /range '%s' /hmin 15.7 /mister 512x384 320x240" % (RANGE_15, RANGE_25),
         dict(ranges=[RANGE_15, RANGE_25], hmin='15.7', syntax='mister', sizes='512x384 320x240')),
    Case("/arcade_15 /range '%s' /modeline 512x384" % RANGE_25,
         dict(preset='arcade_15', ranges=[RANGE_25], syntax='modeline', sizes='512x384')),
    # Quoted otherwise, the same arguments: the form holds them.
    Case('/arcade_15 /range "%s" /modeline 512x384' % RANGE_25,
         dict(preset='arcade_15', ranges=[RANGE_25], syntax='modeline', sizes='512x384'), in_form=False),
    Case('/range %s 320x240' % RANGE_25.replace(' ', '\\ '), dict(ranges=[RANGE_25], sizes='320x240'),
         marked=None, in_form=False),
    # A range that does not read, marked.
    Case("/range '15625-16200, 49.50-65.00' 320x240", dict(ranges=['15625-16200, 49.50-65.00'], sizes='320x240'),
         marked=['range-1']),
    # Hard limits, super-resolution.
    Case('/vga /c /v 60 /hmin 30 /hmax 32 /modeline 640x480 320x240 800x600',
         dict(preset='vga', v='60', hmin='30', hmax='32', syntax='modeline', sizes='640x480 320x240 800x600'),
         marked=None),
    Case('/arcade_15 /super 2560 /hdmi_timings 320x240 384x288',
         dict(preset='arcade_15', super=True, **{'super-width': '2560'}, syntax='hdmi_timings',
              sizes='320x240 384x288')),
    Case('/arcade_15 /pmin 25 /super /retroarch 320x240',
         dict(preset='arcade_15', super=True, pmin='25', syntax='retroarch', sizes='320x240')),
    # The picture moved and sized: the pictures show the moved sync and name
    # the geometry; a geometry that leaves no room, or does not read, marked.
    Case('/pal /c /h 15.625 /shift 8,-2 /hsize 1.03 /modeline 768x576',
         dict(preset='pal', h='15.625', syntax='modeline', sizes='768x576',
              **{'shift-h': '8', 'shift-v': '-2', 'hsize': '1.03'})),
    Case('/arcade_15 /shift 8,0 /hdmi_timings 320x240 640x480',
         dict(preset='arcade_15', syntax='hdmi_timings', sizes='320x240 640x480', **{'shift-h': '8', 'shift-v': '0'})),
    Case('/vga /hsize 0.9 /internal_vbe', dict(preset='vga', hsize='0.9', syntax='internal_vbe')),
    Case('/pal /shift 16,-2 /hsize 1.03 768x576', dict(preset='pal', sizes='768x576',
         **{'shift-h': '16', 'shift-v': '-2', 'hsize': '1.03'}), marked=['hsize', 'shift-h', 'shift-v']),
    Case('/vga /hsize 2 640x480', dict(preset='vga', hsize='2', sizes='640x480'), marked=['hsize']),
    # One number is no shift the two fields can hold.
    Case('/vga /shift 1 640x480', dict(preset='vga', sizes='640x480', **{'shift-h': '1'}), marked=['cmdline'],
         holds=False, in_form=False),
    # Too narrow a width: tunevid reads it as a size (and a link, so, as one).
    Case('/arcade_15 /super 5 320x240', dict(preset='arcade_15', super=True, **{'super-width': '5'},
                                                sizes='320x240'), marked=['super-width'], in_url=False),
]

READ_PAGE = """
const $ = (id) => document.getElementById(id);
const widths = (figure, axis) => Array.from(figure.querySelectorAll('.' + axis + ' .part'))
    .map((part) => part.getBoundingClientRect().width);
const form = {preset: $('preset').value, syntax: $('settings').elements.syntax.value,
              sync_vga: $('sync_vga').checked, super: $('super').checked,
              ranges: Array.from(document.querySelectorAll('#range-list input'), (i) => i.value).filter((v) => v)};
for (const id of %s) form[id] = $(id).value;
return {
  runs: document.documentElement.dataset.runs,
  holds: document.documentElement.dataset.formHolds,
  note: $('cmdline-note').textContent,
  detail: $('preset-detail').textContent,
  presetLabel: $('preset').selectedOptions[0].textContent,
  presetGroup: $('preset').selectedOptions[0].parentElement.label || null,
  emptyPictures: Array.from(document.querySelectorAll('#pictures .empty'), (p) => p.textContent).join(''),
  syncNoteShown: !$('sync_vga-note').hidden,
  output: $('output').textContent,
  status: $('status').textContent,
  error: $('error').textContent,
  cmdline: $('cmdline').value,
  search: location.search,
  download: (() => {
    const link = $('edid-download');
    return link && {name: link.getAttribute('download'), scheme: new URL(link.href).protocol};
  })(),
  marked: Array.from(document.querySelectorAll('[aria-invalid="true"]')).map((e) => e.id).sort(),
  // The fields drawn with the mark (a ring around them), marked or not.
  ringed: Array.from(document.querySelectorAll('input, select')).filter((e) =>
      getComputedStyle(e).boxShadow !== 'none').map((e) => e.id).sort(),
  form: form,
  figures: Array.from(document.querySelectorAll('#pictures figure')).map((figure) => ({
    line: Number(figure.dataset.line),
    caption: figure.querySelector('figcaption').textContent,
    titles: Array.from(figure.querySelectorAll('.axis-title')).map((t) => t.textContent),
    items: ['horizontal', 'vertical'].map((axis) =>
        Array.from(figure.querySelectorAll('.' + axis + ' li')).map((li) => li.textContent)),
    h: widths(figure, 'horizontal'),
    v: widths(figure, 'vertical'),
  })),
};
""" % TEXT_FIELDS

# The comment before a Raspberry Pi, RetroArch or MiSTer line.
DEVICE_COMMENT = re.compile(r'^[#;] ([^:\s]+): H (\S+) \[Hz\], V (\S+) \[Hz\](, interlaced)?'
                            r'((?: /(?:shift|hsize) \S+)*)$', re.M)
# The picture moved and sized, as the comment after the rates names it.
MODE_GEOMETRY = re.compile(r'\[Hz\], V \S+ \[Hz\]((?: /(?:shift|hsize) \S+)*)')
MODE_NAME = re.compile(r'^(?:tunevid\d+ = |"|Modeline "|xrandr --newmode ")([^" ]+)')
MODE_NUMBERS = re.compile(r' ([0-9.e+-]+)((?: \d+){8}) ([+-])hsync ([+-])vsync( \w+)?')
MODE_KIND = re.compile(r' (vbeline|vgaline)\((\d+) ')
MODE_RATES = re.compile(r' H (\S+) \[Hz\], V (\S+) \[Hz\]')
MODE_KINDS = {'vbeline 0': 'VBE mode', 'vgaline 1': 'VGA 40-column text mode',
              'vgaline 3': 'VGA 80-column text mode', 'vgaline 13': 'VGA graphics mode'}
CAPTION = re.compile(r'^(\S+) (?:(.+?) · )?(\S+) MHz · line (\S+) kHz · (field|frame) (\S+) Hz · '
                     r'([+-])hsync ([+-])vsync(.*)$')
PART = re.compile(r'^(visible|front porch|sync|back porch) (\d+) (px|lines?), (\S+) (µs|ms)$')


class Failures:
    def __init__(self):
        self.count = 0
        self.checks = 0

    def check(self, ok, case, message):
        self.checks += 1
        if not ok:
            self.count += 1
            print('FAIL [%r] %s' % (case, message))
        return ok


class Native:
    def __init__(self, path):
        self.path = path

    @functools.lru_cache(maxsize=None)
    def run(self, command):
        """Standard output as bytes, as `tunevid ARGS > file` leaves them."""
        with tempfile.TemporaryFile() as out:
            done = subprocess.run([self.path] + shlex.split(command), stdout=out,
                                  stderr=subprocess.PIPE, timeout=30)
            out.seek(0)
            return out.read(), done.stderr.decode(), done.returncode

    @functools.lru_cache(maxsize=None)
    def sets_vga_sync(self, preset):
        # The report header restates the description, VGA sync included.
        return bool(preset) and '# Sync as standard VGA monitor' in \
            self.run('/' + preset)[0].decode().splitlines()

    @functools.lru_cache(maxsize=None)
    def preset_clocks(self, preset):
        # The clocks the report header names: "# Horz clock 15734", "# Vert clock min 43".
        return [float(n) for n in re.findall(r'^# (?:Horz|Vert) clock(?: min| max)? (\S+)$',
                                              self.run('/' + preset)[0].decode(), re.M)] if preset else []

    @functools.lru_cache(maxsize=None)
    def syntax_options(self):
        return set(n.lower() for n in self.help_sections()['Syntaxes (the last one given is used)'])

    def without_sizes(self, command):
        """The command line's report: without its sizes, and in numbered lines."""
        words = []
        for arg in shlex.split(command):
            if arg[:1].isdigit() and not (words and words[-1].lower() in VALUE_OPTIONS):
                break
            words.append(arg)
        return shlex.join(w for w in words if w.lower() not in self.syntax_options())

    @functools.lru_cache(maxsize=None)
    def drawn_lines(self, command):
        """The lines each mode of the command line draws (the display, twice it
        for doublescan), read from its numbered lines."""
        words = [w for w in shlex.split(command) if w.lower() not in self.syntax_options()]
        drawn = {}
        for line in self.run(shlex.join(words))[0].decode().split('\n'):
            name, numbers = MODE_NAME.match(line), MODE_NUMBERS.search(line)
            if name and numbers:
                drawn[name.group(1)] = int(numbers.group(2).split()[4]) * (2 if numbers.group(5) == ' doublescan' else 1)
        return drawn

    @functools.lru_cache(maxsize=None)
    def prefix(self, command):
        """What the monitor's mode names begin with: the first line of its
        report's header (\"# pal\")."""
        first = self.run(self.without_sizes(command))[0].decode().split('\n')[0]
        return first[2:] if first.startswith('# ') else 'tunevid'

    @functools.lru_cache(maxsize=None)
    def help_sections(self):
        """The options --help lists under each heading ("Predefinites")."""
        sections = {}
        heading = None
        for line in self.run('--help')[0].decode().split('\n'):
            if line and not line.startswith('\t') and line.endswith(':'):
                heading = line[:-1]
                sections[heading] = []
            elif heading and re.match(r'^\t[/-]\w', line):
                sections[heading].append(line.split()[0].rstrip(','))
        return sections

    @functools.lru_cache(maxsize=None)
    def help_options(self):
        """Every option --help names: /name (a letter first), --help, /?."""
        text = self.run('--help')[0].decode()
        return set(w.lower() for w in re.findall(r'(?<![\w/.-])(/[A-Za-z_]\w*|--help|/\?)(?![\w/-])', text))

    @functools.lru_cache(maxsize=None)
    def help_text(self, option):
        """What --help says of an option: its line's text after the name."""
        for line in self.run('--help')[0].decode().split('\n'):
            if line.startswith('\t' + option + ' '):
                return line[len(option) + 1:].strip()
        return None

    def expected_form(self, case):
        """The form as the page shows it: a preset's VGA sync ticks the box."""
        form = dict(case.form)
        form['sync_vga'] = form['sync_vga'] or self.sets_vga_sync(form['preset'])
        return form


def hex_dump(data):
    return ''.join(' '.join('%02x' % b for b in data[i:i + 16]) + '\n' for i in range(0, len(data), 16))


def start_browser(chromium, chromedriver, width, height):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    profile = tempfile.mkdtemp(prefix='tunevid-web-')
    for flag in CHROMIUM_FLAGS + ['--user-data-dir=' + profile, '--window-size=%d,%d' % (width, height)]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    driver = webdriver.Chrome(service=Service(chromedriver), options=options)
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(30)
    return driver, profile


class Page:
    def __init__(self, driver, base):
        self.driver = driver
        self.base = base

    def open(self, command=None):
        url = self.base
        if command is not None:
            url += '?args=' + urllib.parse.quote(command, safe='/,')
        self.driver.get(url)
        self.wait_ready()

    def wait_ready(self):
        # The pictures follow the output within a frame; runs counts the drawn ones.
        from selenium.webdriver.support.ui import WebDriverWait
        WebDriverWait(self.driver, 30, poll_frequency=0.02).until(lambda d: d.execute_script(
            'const d = document.documentElement.dataset; return d.runs && !d.busy'))

    def read(self):
        self.wait_ready()
        return self.driver.execute_script(READ_PAGE)

    def wait_address(self, seconds):
        """Whether the address comes to hold the command line within the time."""
        from selenium.common.exceptions import TimeoutException
        from selenium.webdriver.support.ui import WebDriverWait
        try:
            WebDriverWait(self.driver, seconds, poll_frequency=0.02).until(lambda d: d.execute_script(
                "return new URLSearchParams(location.search).get('args') === "
                "document.getElementById('cmdline').value"))
            return True
        except TimeoutException:
            return False

    def download(self):
        """The bytes behind the EDID link, fetched by the page itself."""
        return bytes(self.driver.execute_async_script(
            "const done = arguments[0];"
            "fetch(document.getElementById('edid-download').href).then((r) => r.arrayBuffer())"
            "  .then((b) => done(Array.from(new Uint8Array(b))), (e) => done([]));"))

    def element(self, id):
        from selenium.webdriver.common.by import By
        return self.driver.find_element(By.ID, id)

    def type_into(self, id, text):
        # Select what the field holds and type over it, as a user would.
        from selenium.webdriver.common.keys import Keys
        field = self.element(id)
        field.send_keys(Keys.CONTROL, 'a')
        field.send_keys(text if text else Keys.DELETE)

    def set_form(self, values):
        from selenium.webdriver.support.ui import Select
        shown = self.read()['form']
        if shown['preset'] != values['preset']:
            Select(self.element('preset')).select_by_value(values['preset'])
            shown = self.read()['form']  # the preset's VGA sync ticks the box, or no longer
        for id in TEXT_FIELDS:
            if shown[id] != values[id]:
                self.type_into(id, values[id])
        if shown['sync_vga'] != values['sync_vga']:
            self.element('sync_vga').click()
        if shown['super'] != values['super']:
            self.element('super').click()
        if shown['ranges'] != values['ranges']:
            self.set_ranges(values['ranges'])
        if shown['syntax'] != values['syntax']:
            self.element('syntax-' + (values['syntax'] or 'numbered')).click()


    def set_ranges(self, ranges):
        """Types the ranges into the rows, adding rows as a user would and
        removing the rows left over."""
        rows = lambda: self.driver.execute_script("return document.querySelectorAll('#range-list input').length")
        for i, text in enumerate(ranges):
            if rows() <= i:
                self.element('range-add').click()
            self.type_into('range-%d' % (i + 1), text)
        while rows() > max(1, len(ranges)):
            self.element('range-remove-%d' % rows()).click()
        if not ranges:
            self.type_into('range-1', '')


def check_against_native(f, case, native, page, seen, command):
    out, err, status = native.run(command)
    edid = out.startswith(EDID_HEADER)
    text = '' if edid else out.decode()
    shown = hex_dump(out) if edid else text
    f.check(seen['output'] == shown, case, 'output differs from tunevid %s:\n--- page\n%s--- tunevid\n%s'
            % (command, seen['output'], shown))
    f.check(seen['status'] == str(status), case, 'status %r, tunevid returns %d' % (seen['status'], status))
    f.check(seen['error'] == err.removesuffix('\n'), case, 'error line %r, tunevid writes %r'
            % (seen['error'], err))
    if edid:
        name = native.prefix(command) + '.bin'
        if f.check(seen['download'] == dict(name=name, scheme='blob:'), case,
                   'EDID download link %r, not named %s' % (seen['download'], name)):
            offered = page.download()
            f.check(offered == out, case, 'the link offers %d bytes %s, tunevid writes %s'
                    % (len(offered), offered.hex(), out.hex()))
    else:
        f.check(seen['download'] is None, case, 'EDID download link %r for text output' % seen['download'])
    check_pictures(f, case, text, seen['figures'])
    # Where nothing is drawn, the pictures say why: an EDID, lines of a
    # reader's own numbers, no mode at all.
    why = ('An EDID is bytes' if edid else 'hold the numbers their reader takes' if DEVICE_COMMENT.search(text)
           else 'No mode line was printed')
    f.check((why in seen['emptyPictures']) == (not seen['figures']) and
            (not seen['figures'] or not seen['emptyPictures']), case,
            'pictures area says %r for %d pictures, not %r' % (seen['emptyPictures'], len(seen['figures']), why))


def check_pictures(f, case, out, figures):
    lines = out.split('\n')
    # A device line's comment names its rates too: it is not drawn.
    modes = [(i + 1, line) for i, line in enumerate(lines) if ' [Hz], V ' in line and MODE_NAME.match(line)]
    if not f.check(len(figures) == len(modes), case, '%d pictures for %d mode lines'
                   % (len(figures), len(modes))):
        return
    for figure, (number, line) in zip(figures, modes):
        name = MODE_NAME.match(line)
        numbers = MODE_NUMBERS.search(line)
        rates = MODE_RATES.search(line)
        if not f.check(name and numbers and rates, case, 'the test cannot read the mode line ' + line):
            continue
        clock = float(numbers.group(1))
        t = [int(n) for n in numbers.group(2).split()]
        printed_word = (numbers.group(5) or '').strip()
        geometry = MODE_GEOMETRY.search(line).group(1)
        geometry = geometry and ' · ' + geometry.strip()
        word = printed_word.lower()
        where = 'picture of line %d (%s)' % (number, line)
        f.check(figure['line'] == number, case, where + ': drawn for line %d' % figure['line'])
        kind = MODE_KIND.search(line)
        kind = kind and MODE_KINDS.get(kind.group(1) + ' ' + kind.group(2), kind.group(1) + ' ' + kind.group(2))
        c = CAPTION.match(figure['caption'])
        f.check(c and c.group(1) == name.group(1) and c.group(2) == kind and near(c.group(3), clock)
                and near(c.group(4), float(rates.group(1)) / 1000)
                and c.group(5) == ('field' if word.startswith('interlace') else 'frame')
                and near(c.group(6), float(rates.group(2)))
                and c.groups()[6:] == (numbers.group(3), numbers.group(4), geometry + printed_word),
                case, where + ': caption %r' % figure['caption'])
        line_us = t[3] / clock
        line_ms = line_us / 1000 * (2 if word == 'doublescan' else 1)
        for axis, parts, unit, each, time_unit, items in (
                ('h', [t[0], t[1] - t[0], t[2] - t[1], t[3] - t[2]], 'px', 1 / clock, 'µs', figure['items'][0]),
                ('v', [t[4], t[5] - t[4], t[6] - t[5], t[7] - t[6]], 'lines', line_ms, 'ms', figure['items'][1])):
            widths = figure[axis]
            total = sum(widths)
            ok = len(widths) == 4 and total > 100 and all(
                abs(w - total * n / sum(parts)) <= 0.5 for w, n in zip(widths, parts))
            f.check(ok, case, '%s: %s widths %s not in the ratio %s' % (where, axis, widths, parts))
            # Each part named, counted and timed: "sync 96 px, 3.813 µs", "front porch 1 line, ...".
            read = [PART.match(item) for item in items]
            ok = len(read) == 4 and all(
                m and m.group(1) == label and int(m.group(2)) == n
                and m.group(3) == (unit.rstrip('s') if n == 1 else unit)
                and near(m.group(4), n * each) and m.group(5) == time_unit
                for m, label, n in zip(read, ['visible', 'front porch', 'sync', 'back porch'], parts))
            f.check(ok, case, '%s: %s parts %r for %s' % (where, axis, items, parts))
        frame_ms = t[7] * line_ms
        title_h, title_v = figure['titles']
        f.check(close_to(title_h, r'Line: %d pixels, (\S+) µs$' % t[3], line_us), case,
                where + ': line title %r, period %g µs' % (title_h, line_us))
        frame = r'Frame: %d lines, (\S+) ms' % t[7]
        if word.startswith('interlace'):
            m = re.match(frame + r', as two interlaced fields of (\S+) lines, (\S+) ms each$', title_v)
            ok = m and near(m.group(1), frame_ms) and near(m.group(2), t[7] / 2) and near(m.group(3), frame_ms / 2)
        elif word == 'doublescan':
            m = re.match(frame + r', each line scanned twice \((\d+) scan lines\)$', title_v)
            ok = m and near(m.group(1), frame_ms) and int(m.group(2)) == 2 * t[7]
        else:
            ok = close_to(title_v, frame + '$', frame_ms)
        f.check(ok, case, where + ': frame title %r, %g ms, scan word %r' % (title_v, frame_ms, word))


def near(text, value):
    """Whether a number shown to four digits is the value."""
    try:
        return abs(float(text) - value) <= 1e-3 * abs(value)
    except ValueError:
        return False


def close_to(text, pattern, value):
    m = re.match(pattern, text)
    return bool(m) and near(m.group(1), value)


PRESET_GROUP = 'TVs and computer monitors'
RANGE_GROUP = 'Fixed-frequency arcade and multisync monitors'
# One range under the preset menu: "15.625-16.2 kHz at 49.5-65 Hz, 192-288 lines, 448-576 interlaced".
DETAIL_RANGE = re.compile(r'^([\d.]+)(?:-([\d.]+))? kHz at ([\d.]+)(?:-([\d.]+))? Hz, (\d+)-(\d+) lines'
                          r'(?:, (\d+)-(\d+) interlaced)?$')
# The same range in the report's header.
HEADER_RANGE = re.compile(r'^# Range ([\d.]+)-([\d.]+) Hz, ([\d.]+)-([\d.]+) Hz, .* (\d+)-(\d+) lines'
                          r'(?:, (\d+)-(\d+) interlaced)?$', re.M)


def check_preset_detail(f, case, native, preset, seen):
    """The menu names the preset as the command line does, in the group of
    its kind; the detail under it is the monitor as --help describes it, then
    its clocks or its ranges as its report gives them, and its VGA sync."""
    description = native.help_text('/' + preset)
    ranges = HEADER_RANGE.findall(native.run('/' + preset)[0].decode())
    group = RANGE_GROUP if ranges else PRESET_GROUP
    f.check(seen['presetLabel'] == preset and seen['presetGroup'] == group, case,
            'preset %r listed as %r under %r' % (preset, seen['presetLabel'], seen['presetGroup']))
    detail = seen['detail']
    ok = detail.startswith(description + ': ')
    rest = detail[len(description) + 2:]
    if ranges:
        shown = [DETAIL_RANGE.match(part) for part in rest.split('; ')]
        ok = ok and len(shown) == len(ranges) and all(
            m and near(m.group(1), float(r[0]) / 1000) and near(m.group(2) or m.group(1), float(r[1]) / 1000)
            and near(m.group(3), float(r[2])) and near(m.group(4) or m.group(3), float(r[3]))
            and m.groups()[4:] == tuple(n or None for n in r[4:]) for m, r in zip(shown, ranges))
    else:
        clocks = native.preset_clocks(preset)
        rates = [float(n) * (1000 if unit == 'kHz' else 1) for n, unit in re.findall(r'([\d.]+) (kHz|Hz)\b', rest)]
        ok = ok and rates and all(any(abs(r - c) <= 1e-6 * c for c in clocks) for r in rates) and \
            ('VGA sync' in rest) == native.sets_vga_sync(preset)
    f.check(ok, case, 'preset %r described as %r (%r, ranges %r)' % (preset, detail, description, ranges))


def check_form_state(f, case, native, seen):
    form = native.expected_form(case)
    f.check(seen['form'] == form, case, 'form shows %r, expected %r' % (seen['form'], form))
    f.check(seen['holds'] == ('yes' if case.holds else 'no'), case,
            'page says the form holds the command line: %r' % seen['holds'])
    f.check(('cannot show' in seen['note']) != case.holds, case, 'the note under the command line says %r'
            % seen['note'])
    if form['preset']:
        check_preset_detail(f, case, native, form['preset'], seen)
    f.check(bool(seen['detail']) == bool(form['preset']), case, 'preset detail %r' % seen['detail'])
    f.check(seen['syncNoteShown'] == native.sets_vga_sync(form['preset']), case,
            'the note "Set by the preset" %s' % ('shown' if seen['syncNoteShown'] else 'hidden'))
    marked = case.marked
    if marked is None:
        _, err, status = native.run(case.command)
        marked = expected_marks(err, status)
    f.check(seen['marked'] == marked, case, 'marked fields %r, expected %r' % (seen['marked'], marked))
    f.check(seen['ringed'] == seen['marked'], case, 'fields %r drawn as marked' % seen['ringed'])


def args_in_url(search):
    return urllib.parse.parse_qs(search.lstrip('?'), keep_blank_values=True).get('args', [None])[0]


def url_group(page, native, f):
    for case in [c for c in preset_cases() + OTHER_CASES if c.in_url]:
        page.open(case.command)
        seen = page.read()
        f.check(seen['cmdline'] == case.command, case, 'command line shows %r' % seen['cmdline'])
        check_form_state(f, case, native, seen)
        check_against_native(f, case, native, page, seen, case.command)


# The command line edited 400 times in a burst, as fast as the page takes
# it (more than Chromium's 200 address changes in 10 s), then left alone: how
# often the page wrote the address (the most in any 10 s), and how long after the last edit it held
# the command line, in the page's clock. That clock stands while the edits
# run and moves on by `step` ms at each (a burst at 0, or edits spanning more
# than 10 s of it), then runs on from there.
QUICK_EDITS = """
const [edits, enter, step, limit, done] = arguments;
const cmdline = document.getElementById('cmdline');
const realNow = performance.now.bind(performance);
let pageTime = realNow(), resumed = null;
performance.now = () => resumed === null ? pageTime : pageTime + realNow() - resumed;
const writes = [];
const replaceState = history.replaceState;
history.replaceState = function () {
  writes.push(performance.now());
  return replaceState.apply(history, arguments);
};
for (const text of edits) {
  cmdline.value = text;
  cmdline.dispatchEvent(enter ? new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})
                              : new Event('input', {bubbles: true}));
  pageTime += step;
}
resumed = realNow();
const last = performance.now();
(function poll() {
  const args = new URLSearchParams(location.search).get('args');
  const waited = performance.now() - last;
  if (args === cmdline.value || waited > limit) {
    done({args: args, waited: waited, writes: writes.length,
          most: Math.max(0, ...writes.map((t) => writes.filter((u) => u >= t && u < t + 10000).length))});
  } else {
    setTimeout(poll, 5);
  }
})();
"""


def quick_edits(page, native, f):
    final = '/pal /c /h 15.625 /modeline 768x576 720x576'
    edits = [final[:1 + i % len(final)] for i in range(399)] + [final]
    # Where a page that writes every edit stops (the 200th), the line differs.
    assert edits[199] != final
    for enter, step, case in ((False, 0, 'typing 400 times'), (True, 0, 'pressing Enter 400 times'),
                              (True, 50, 'pressing Enter 400 times in 20 s')):
        page.open('/vga')
        result = page.driver.execute_async_script(QUICK_EDITS, edits, enter, step, 2000 * ADDRESS_DELAY_S)
        print('%s: %d address writes, the last %.0f ms after the last edit'
              % (case, result['writes'], result['waited']))
        f.check(result['args'] == final and result['waited'] <= 1000 * ADDRESS_DELAY_S, case,
                'the address holds %r %.0f ms after the last edit, not %r within %g s'
                % (result['args'], result['waited'], final, ADDRESS_DELAY_S))
        f.check(result['most'] <= 90, case, '%d address writes within 10 s' % result['most'])
        before = page.read()
        page.driver.get(page.driver.current_url)
        again = page.read()
        f.check((again['cmdline'], again['output']) == (final, before['output']), case,
                'reloading the address gives %r, not %r' % (again['cmdline'], final))
        check_against_native(f, case, native, page, again, final)


def form_group(page, native, f):
    page.open()
    for case in [c for c in preset_cases() + OTHER_CASES if c.in_form]:
        page.set_form(native.expected_form(case))
        seen = page.read()
        f.check(seen['cmdline'] == case.command, case, 'form writes %r' % seen['cmdline'])
        # Typing writes the address when it pauses.
        f.check(page.wait_address(ADDRESS_DELAY_S), case,
                'the address %r does not follow the command line %r within %g s'
                % (page.read()['search'], seen['cmdline'], ADDRESS_DELAY_S))
        check_form_state(f, case, native, seen)
        check_against_native(f, case, native, page, seen, seen['cmdline'])
    quick_edits(page, native, f)


TAB_ORDER = ['preset', 'sizes', 'syntax-edid', 'fh', 'fv', 'sync_vga', 'shift-h', 'shift-v', 'hsize', 'p', 'h', 'v',
             'pmin', 'hmin', 'hmax', 'vmin', 'vmax', 'range-1', 'range-remove-1', 'range-add', 'super',
             'super-width', 'cmdline', 'run', 'copy', 'copy-link', 'edid-download', 'output']

UNLABELLED = """
return Array.from(document.querySelectorAll('input, select, button, a, pre[tabindex]')).filter((e) =>
  !(e.labels && e.labels.length) && !e.getAttribute('aria-labelledby') && !e.textContent.trim()
).map((e) => e.id || e.outerHTML);
"""

OVERFLOW = """
const width = document.documentElement.clientWidth;
const wide = Array.from(document.querySelectorAll('body *')).filter((e) => {
  if (e.closest('pre')) return false;
  const r = e.getBoundingClientRect();
  return r.width > 0 && (r.right > width + 0.5 || r.left < -0.5);
}).map((e) => e.id || e.className || e.tagName);
return {scroll: document.documentElement.scrollWidth, width: width, wide: wide};
"""

# The preset list shows every name whole: a copy of it sized to its content
# (the longest name and the arrow) is no wider than the list itself.
PRESET_FITS = """
const select = document.getElementById('preset');
const copy = select.cloneNode(true);
copy.removeAttribute('id');
copy.style.width = 'auto';
select.parentElement.appendChild(copy);
const needed = copy.getBoundingClientRect().width;
copy.remove();
return {needed: needed, shown: select.getBoundingClientRect().width};
"""

# Edits that leave the address behind, then a step after which it must hold
# the command line at once: all in one script, so no timer of the page runs
# in between.
WRITE_AT_ONCE = """
const [edit, step] = arguments;
const $ = (id) => document.getElementById(id);
const type = (id, text) => {
  $(id).value = text;
  $(id).dispatchEvent(new Event('input', {bubbles: true}));
};
const args = () => new URLSearchParams(location.search).get('args');
eval(edit);
const before = args();
eval(step);
return {before: before, after: args(), cmdline: $('cmdline').value};
"""

ADDRESS_STEPS = [
    ('Enter', "type('cmdline', '/ntsc 640x480')",
     "$('cmdline').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}))"),
    ('Run', "type('cmdline', '/ntsc 720x480')", "$('run').click()"),
    ('a preset', "type('sizes', '640x480 800x600')",
     "$('preset').value = 'pal'; $('preset').dispatchEvent(new Event('change', {bubbles: true}))"),
    ('a syntax', "type('sizes', '320x240')", "$('syntax-modeline').click()"),
    ('the VGA sync box', "type('sizes', '320x200')", "$('sync_vga').click()"),
    ('a finished field', "type('sizes', '640x480')",
     "$('sizes').dispatchEvent(new Event('change', {bubbles: true}))"),
    ('leaving the page', "type('cmdline', '/vga 640x480')", "window.dispatchEvent(new Event('pagehide'))"),
    ('hiding the page', "type('cmdline', '/vga 800x600')",
     "document.dispatchEvent(new Event('visibilitychange'))"),
    ('the address bar', "type('cmdline', '/vga 1024x768')", "window.dispatchEvent(new Event('blur'))"),
    ('Copy link', "type('cmdline', '/svga60 800x600')", "$('copy-link').click()"),
    # Last: the burst spends the budget, and a page being left has no later.
    ('leaving the page after a burst',
     "for (let i = 0; i < 30; i++) {"
     "  type('cmdline', '/vga ' + (640 + i) + 'x480');"
     "  $('cmdline').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));"
     "}"
     "type('cmdline', '/vga 320x240')", "window.dispatchEvent(new Event('pagehide'))"),
]

# Empty fields say "as the preset" where the preset fills them: /c clears
# its clocks, not its formats and limits.
PLACEHOLDER_CASES = [
    ('/vga 640x480', set(['fh', 'fv', 'p', 'h', 'v', 'pmin', 'hmin', 'vmin', 'vmax'])),
    ('/vga /c /v 72 640x480', set(['fh', 'fv', 'pmin', 'hmin', 'vmin', 'vmax'])),
    ('/vga /c', set(['fh', 'fv', 'pmin', 'hmin', 'vmin', 'vmax'])),
    ('/fh 640,16,96,48 /fv 480,10,2,33 /h 31.469', set()),
]

# From a phone to a wide desktop, across the layout's steps.
WIDTHS = [320, 390, 639, 640, 800, 1119, 1120, 1280, 1920]

class StaticServer:
    def __init__(self, directory):
        handler = functools.partial(QuietHandler, directory=directory)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = 'http://127.0.0.1:%d/index.html' % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


# Sets one control that writes the option, from a command line the form
# holds: a preset chosen, a syntax or a box clicked, a value typed (a range,
# or "1"); an option the form writes itself (/c before the clocks given with
# a preset) by choosing a preset and filling the first field of its group.
# Returns the arguments written and whether the form holds them.
OPERATE = """
const [name, base, range] = arguments;
const $ = (id) => document.getElementById(id);
const cmdline = $('cmdline');
cmdline.value = base;
cmdline.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
const control = document.querySelector('[data-option="' + CSS.escape(name) + '"]');
const fire = (e, type) => e.dispatchEvent(new Event(type, {bubbles: true}));
const type = (input, text) => { input.value = text; fire(input, 'input'); };
if (control.tagName === 'OPTION') {
  $('preset').value = control.value;
  fire($('preset'), 'change');
} else if (control.type === 'radio' || control.type === 'checkbox') {
  control.click();
} else if (control.tagName === 'INPUT') {
  type(control, name === '/range' ? range : '1');
} else {
  if (name in window.TunevidPage.table.implied) {
    $('preset').value = $('preset').querySelector('option[value]:not([value=""])').value;
    fire($('preset'), 'change');
  }
  type(control.querySelector('input'), '1');
}
return {args: window.TunevidCommandWords.split(cmdline.value),
        holds: document.documentElement.dataset.formHolds};
"""

WALK_BASE = '/fh 640,16,96,48 /fv 480,10,2,33 /h 31.469 640x480'


def option_walk(page, native, f):
    """Every option of tunevid's tables is on the form, or on the page's one
    list of the options it does not offer; each one on the form writes its
    option into the command line, and the form holds what it wrote."""
    page.open(WALK_BASE)
    found = page.driver.execute_script(
        "const t = window.TunevidPage;"
        "return {names: t.options.map((o) => o.name), exceptions: Object.keys(t.table.notOnTheForm),"
        "  held: t.options.map((o) => o.name).filter((n) =>"
        "    document.querySelector('[data-option=\"' + CSS.escape(n) + '\"]'))};")
    names = found['names']
    documented = native.help_options()
    f.check(set(n.lower() for n in names) == documented, 'option walk',
            'the page knows %r, --help names %r' % (sorted(names), sorted(documented)))
    for name in names:
        held = name in found['held']
        excepted = name in found['exceptions']
        if not f.check(held != excepted, 'option walk', '%s is %s' % (name, 'on the form and on the list of '
                       'options it does not offer' if held else 'neither on the form nor on the list of options '
                       'it does not offer')) or not held:
            continue
        written = page.driver.execute_script(OPERATE, name, WALK_BASE, RANGE_25)
        f.check(name.lower() in [a.lower() for a in written['args']] and written['holds'] == 'yes',
                'option walk', 'its control writes %r for %s (form holds it: %s)'
                % (written['args'], name, written['holds']))


# Options tunevid's tables might grow, handed to the page as its module's
# own: a flag, a value option and a syntax the page has never heard of.
NEW_OPTIONS = [
    dict(name='/newflag', argument='none', kind='option', section='More options', metavar='',
         help='A flag added to tunevid'),
    dict(name='/newvalue', argument='value', kind='option', section='More options', metavar='TEXT',
         help='A value option added to tunevid'),
    dict(name='/newsyntax', argument='none', kind='syntax', section='Syntaxes', metavar='',
         help='Print lines for a new reader'),
]

# Run before the page's scripts: the module the page is made from lists the
# options above besides its own.
GROWN_TABLES = """
let create;
Object.defineProperty(window, 'createTunevid', {
  configurable: true,
  get() { return create; },
  set(made) {
    create = () => made().then((module) => {
      const own = module.options.bind(module);
      module.options = () => own().concat(%s);
      return module;
    });
  },
});
"""


def new_options(page, native, f):
    """An option added to tunevid appears on the page with no change there:
    a flag and a value option under More options, a syntax under Other, each
    writing its option into a command line the form holds."""
    import json
    script = page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                         dict(source=GROWN_TABLES % json.dumps(NEW_OPTIONS)))
    try:
        page.open(WALK_BASE)
        for option in NEW_OPTIONS:
            name = option['name']
            place = page.driver.execute_script(
                "const c = document.querySelector('[data-option=\"' + arguments[0] + '\"]');"
                "return c && {group: c.closest('fieldset').id, label: c.labels && c.labels[0] &&"
                "  c.labels[0].textContent, title: c.closest('[role=group]') &&"
                "  c.closest('[role=group]').querySelector('.group-title').textContent};", name)
            expected = (dict(group='syntax', label=option['help'], title='Other') if option['kind'] == 'syntax'
                        else dict(group='more', label=option['help'], title=None))
            f.check(place == expected, 'new option ' + name, 'placed as %r, not %r' % (place, expected))
            if place:
                written = page.driver.execute_script(OPERATE, name, WALK_BASE, RANGE_25)
                f.check(name in written['args'] and written['holds'] == 'yes', 'new option ' + name,
                        'its control writes %r (form holds it: %s)' % (written['args'], written['holds']))
    finally:
        page.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', script)


def menu_group(page, native, f):
    """The option walk; every preset of the menu chosen there, with three
    sizes; every syntax chosen, for a report and two sizes."""
    from selenium.webdriver.support.ui import Select
    option_walk(page, native, f)
    new_options(page, native, f)
    page.open('')
    page.type_into('sizes', SIZES)
    menu = page.driver.execute_script(
        "return Array.from(document.querySelectorAll('#preset option'), (o) => o.value).filter((v) => v)")
    sections = native.help_sections()
    presets = [n[1:] for n in sections['Predefinites'] + sections['Fixed-frequency monitors (hard ranges)']]
    f.check(sorted(menu) == sorted(presets), 'preset menu', 'the menu holds %r, --help names %r' % (menu, presets))
    for preset in menu:
        Select(page.element('preset')).select_by_value(preset)
        seen = page.read()
        case = Case('/%s %s' % (preset, SIZES), dict(preset=preset, sizes=SIZES), marked=None)
        f.check(seen['cmdline'] == case.command, case, 'choosing %s writes %r' % (preset, seen['cmdline']))
        check_form_state(f, case, native, seen)
        check_against_native(f, case, native, page, seen, case.command)

    radios = page.driver.execute_script(
        "return Array.from(document.querySelectorAll('input[name=syntax]'), (r) => r.value)")
    syntaxes = [n[1:] for n in sections['Syntaxes (the last one given is used)']]
    f.check(sorted(radios) == sorted([''] + syntaxes), 'syntaxes', 'the form offers %r, --help names %r'
            % (radios, syntaxes))
    for preset in ('pal', 'arcade_15'):
        Select(page.element('preset')).select_by_value(preset)
        for sizes in ('', '320x240 640x480'):
            page.type_into('sizes', sizes)
            for syntax in radios:
                page.element('syntax-' + (syntax or 'numbered')).click()
                seen = page.read()
                command = ' '.join(filter(None, ['/' + preset, syntax and '/' + syntax, sizes]))
                case = Case(command, dict(preset=preset, syntax=syntax, sizes=sizes), marked=None)
                f.check(seen['cmdline'] == command, case, 'the form writes %r' % seen['cmdline'])
                check_form_state(f, case, native, seen)
                check_against_native(f, case, native, page, seen, command)


# The range chart as drawn: the ticks of both axes (value, position), the
# rectangles, the modes (point or cross, class, title), the dashed lines.
READ_CHART = """
const chart = document.getElementById('range-chart');
if (!chart) return null;
const n = (e, a) => Number(e.getAttribute(a));
const ticks = (axis) => Array.from(chart.querySelectorAll('.tick.' + axis), (t) => {
  const line = t.querySelector('line');
  return [Number(t.dataset.value), n(line, axis === 'x' ? 'x1' : 'y1')];
});
return {
  width: chart.getBoundingClientRect().width,
  box: document.getElementById('chart').getBoundingClientRect().width,
  x: ticks('x'), y: ticks('y'),
  ranges: Array.from(chart.querySelectorAll('rect.range'), (r) => ({
    x: n(r, 'x'), y: n(r, 'y'), w: n(r, 'width'), h: n(r, 'height'),
    label: r.nextElementSibling ? r.nextElementSibling.textContent : ''})),
  modes: Array.from(chart.querySelectorAll('.mode'), (m) => {
    const mark = m.querySelector('circle.mark');
    return {name: m.dataset.name, classes: m.getAttribute('class').split(' ').sort(),
            title: m.querySelector('title').textContent, cross: Boolean(m.querySelector('path.cross')),
            label: m.querySelector('text').textContent,
            cx: mark ? n(mark, 'cx') : null, cy: mark ? n(mark, 'cy') : null,
            cross_at: m.querySelector('path.cross') && m.querySelector('path.cross').getAttribute('d')};
  }),
  limits: Array.from(chart.querySelectorAll('line.limit'), (l) => ({
    axis: l.dataset.axis, value: Number(l.dataset.value), dashed: getComputedStyle(l).strokeDasharray !== 'none',
    at: l.dataset.axis === 'h' ? n(l, 'x1') : n(l, 'y1')})),
};
"""

CHART_SIZES = '320x240 640x480 512x384 640x440 800x600 320x240@120'


def scale(ticks):
    """The chart's own mapping of a value to a pixel, read from its first and last tick."""
    (v0, p0), (v1, p1) = ticks[0], ticks[-1]
    return lambda value: p0 + (value - v0) * (p1 - p0) / (v1 - v0)


def printed_modes(text):
    """Name, line rate (Hz), frame rate and scan word of every mode printed:
    a mode line, or the comment line before a device line."""
    modes = []
    for line in text.split('\n'):
        name, rates, numbers = MODE_NAME.match(line), MODE_RATES.search(line), MODE_NUMBERS.search(line)
        device = DEVICE_COMMENT.match(line)
        if name and rates and numbers:
            modes.append((name.group(1), float(rates.group(1)), float(rates.group(2)),
                          (numbers.group(5) or '').strip().lower()))
        elif device:
            modes.append((device.group(1), float(device.group(2)), float(device.group(3)),
                          'interlaced' if device.group(4) else ''))
    return modes


def chart_ranges(native, command):
    """The monitor's ranges as its report's header gives them, narrowed by the
    limit options; or the box of its limits where /hmax makes them hard (no
    line window: 0 to 0)."""
    header = native.run(native.without_sizes(command))[0].decode()
    ranges = [[float(n) for n in r[:4]] + [int(r[4]), int(r[5]), int(r[6] or 0), int(r[7] or 0)]
              for r in HEADER_RANGE.findall(header)]
    args = shlex.split(command)
    given = {a.lower(): float(args[i + 1]) for i, a in enumerate(args[:-1]) if a.lower() in LIMITS}
    if not ranges:
        h = dict(re.findall(r'^# Horz clock (min|max) (\S+)$', header, re.M))
        if 'max' not in h:
            return []
        return [[float(h.get('min', 0)), float(h['max']), given.get('/vmin', 43), given.get('/vmax', 112), 0, 0, 0, 0]]
    for r in ranges:
        r[0] = max(r[0], 1000 * given.get('/hmin', 0))
        r[1] = min(r[1], 1000 * given.get('/hmax', float('inf')))
        r[2] = max(r[2], given.get('/vmin', 0))
        r[3] = min(r[3], given.get('/vmax', float('inf')))
    return ranges


# The limit options and what they narrow.
LIMITS = ('/hmin', '/hmax', '/vmin', '/vmax')


def check_chart(f, case, native, chart, command):
    """One rectangle per range of the monitor and one point per printed mode
    at its rates, inside the rectangle of the range that shows it, by the
    chart's own axes within a pixel; every size left out crossed, its reason
    its title."""
    out, err, _ = native.run(command)
    out = out.decode()
    ranges = chart_ranges(native, command)
    if not f.check(chart is not None, case, 'no range chart'):
        return
    px, py = scale(chart['x']), scale(chart['y'])
    f.check(len(chart['ranges']) == len(ranges), case, '%d rectangles for %d ranges'
            % (len(chart['ranges']), len(ranges)))
    for rect, r in zip(chart['ranges'], ranges):
        left, right, top, bottom = px(r[0] / 1000), px(r[1] / 1000), py(r[3]), py(r[2])
        # A range of one line rate is drawn 2 px wide, centred on it.
        slack = 1 + max(0, 2 - (right - left)) / 2
        f.check(abs(rect['x'] - left) <= slack and abs(rect['x'] + rect['w'] - right) <= slack
                and abs(rect['y'] - top) <= 1 and abs(rect['y'] + rect['h'] - bottom) <= 1, case,
                'range %r drawn at %r, not from (%.2f, %.2f) to (%.2f, %.2f)' % (r, rect, left, top, right, bottom))
        windows = ('%d-%d lines' % (r[4], r[5]) + (', %d-%d interlaced' % (r[6], r[7]) if r[7] else '')
                   if r[5] else 'hard limits')
        f.check(rect['label'] == windows, case, 'range %r labelled %r' % (r, rect['label']))
    shown = [m for m in chart['modes'] if 'refused' not in m['classes']]
    modes = printed_modes(out)
    f.check([m['name'] for m in shown] == [m[0] for m in modes], case, 'points %r for the modes %r'
            % ([m['name'] for m in shown], [m[0] for m in modes]))
    for point, (name, h, v, word) in zip(shown, modes):
        x, y = px(h / 1000), py(v)
        kind = {'interlace': 'interlaced', 'interlaced': 'interlaced', 'doublescan': 'doublescan'}.get(word)
        f.check(abs(point['cx'] - x) <= 1 and abs(point['cy'] - y) <= 1 and point['label'] == name
                and point['classes'] == sorted(['mode'] + ([kind] if kind else [])), case,
                '%s at %g kHz, %g Hz (%s) drawn as %r, not at (%.1f, %.1f)' % (name, h / 1000, v, word, point, x, y))
        lines = native.drawn_lines(command).get(name)
        holding = [i for i, r in enumerate(ranges) if r[0] <= h <= r[1] and r[2] <= v <= r[3] and
                   (not r[5] or (r[6] <= lines <= r[7] if kind == 'interlaced' else r[4] <= lines <= r[5]))]
        if ranges and f.check(holding, case, '%s is in no range of %r' % (name, ranges)):
            rect = chart['ranges'][holding[0]]
            f.check(rect['x'] - 1 <= point['cx'] <= rect['x'] + rect['w'] + 1 and
                    rect['y'] - 1 <= point['cy'] <= rect['y'] + rect['h'] + 1, case,
                    '%s at (%g, %g) outside its range %r' % (name, point['cx'], point['cy'], rect))
    # Those whose reason gives the rates, or which fit no line window.
    left_out = [line for line in err.split('\n') if re.match(r'^(No mode for|Not shown:) ', line)
                and ('line rate' in line or 'fit no line window' in line)]
    refused = [m for m in chart['modes'] if 'refused' in m['classes']]
    f.check([(m['name'], m['title'], m['cross']) for m in refused] ==
            [(re.match(r'^(?:No mode for|Not shown:) (\S+?):', line).group(1), line, True) for line in left_out], case,
            'crosses %r for %r' % ([(m['name'], m['title']) for m in refused], left_out))
    for m in refused:
        rates = re.search(r'line rate (?:of )?([\d.]+) kHz', m['title'])
        at = re.search(r'(?:frame rate|^No mode for \S+: at) ([\d.]+) Hz', m['title'])
        cross = re.match(r'M(\S+) (\S+)l', m['cross_at'] or '')
        if rates and at:
            f.check(cross and abs(float(cross.group(1)) + 4 - px(float(rates.group(1)))) <= 1 and
                    abs(float(cross.group(2)) + 4 - py(float(at.group(1)))) <= 1, case,
                    '%s crossed at %r, not at %s kHz, %s Hz' % (m['name'], m['cross_at'], rates.group(1), at.group(1)))


CHART_CASES = [
    # A range preset of three ranges: every mode in the range that shows it,
    # a size of no line window and one too fast crossed.
    '/arcade_15_25_31 ' + CHART_SIZES,
    '/arcade_15_25_31 /mister ' + CHART_SIZES,
    # A report, its modes left out crossed.
    '/arcade_25',
    # Ranges typed, narrowed by a limit; hard limits alone (one rectangle).
    "/range '%s' /range '%s' /hmin 15.7 /modeline 512x384 320x240 640x480" % (RANGE_15, RANGE_25),
    '/vga /c /v 60 /hmin 30 /hmax 32 /modeline 640x480 320x240 800x600',
    '/atari_standard /c /v 60 /hmin 15.5 /hmax 16 384x224 320x240',
]


def chart_group(page, native, f):
    """The range chart read back against the native program's output."""
    for command in CHART_CASES:
        page.open(command)
        check_chart(f, command, native, page.driver.execute_script(READ_CHART), command)

    # Soft limits only: dashed lines at the lowest and highest frame rate
    # (and the lowest line rate, where one is set), no rectangle.
    for command, limits in (('/vga 640x480 800x600', [('v', 43), ('v', 112)]),
                            ('/svga60 /c /v 60 /hmin 30 /vmin 50 /vmax 90 /modeline 800x600 640x480',
                             [('h', 30000), ('v', 50), ('v', 90)])):
        page.open(command)
        chart = page.driver.execute_script(READ_CHART)
        check_chart(f, command, native, chart, command)
        if chart:
            py, px = scale(chart['y']), scale(chart['x'])
            f.check([(l['axis'], l['value']) for l in chart['limits']] == limits and all(
                l['dashed'] and abs(l['at'] - (px(l['value'] / 1000) if l['axis'] == 'h' else py(l['value']))) <= 1
                for l in chart['limits']), command, 'limit lines %r, not %r' % (chart['limits'], limits))

    # No monitor, no chart: a command line tunevid refuses.
    page.open('/vga /foo')
    f.check(page.driver.execute_script("return document.getElementById('chart').hidden && "
                                       "!document.getElementById('range-chart')"), '/vga /foo', 'a chart is shown')

    # As wide as the page, from a phone up.
    for width in (320, 800, 1280):
        page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    dict(width=width, height=900, deviceScaleFactor=1, mobile=width < 640))
        page.open('/arcade_15_25_31 ' + CHART_SIZES)
        chart = page.driver.execute_script(READ_CHART)
        f.check(chart and abs(chart['width'] - chart['box']) <= 1 and chart['width'] <= width, 'width %d' % width,
                'chart %r px wide in a box of %r px' % (chart and chart['width'], chart and chart['box']))
    page.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def page_group(page, native, f, page_dir, screenshot, chart_screenshot):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    driver = page.driver

    page.open('/pal /c /h 15.625 /edid 768x576')
    unlabelled = driver.execute_script(UNLABELLED)
    f.check(unlabelled == [], 'labels', 'controls without a label: %r' % unlabelled)
    driver.execute_script('document.activeElement.blur(); window.focus();')
    order = []
    for _ in TAB_ORDER:
        ActionChains(driver).send_keys(Keys.TAB).perform()
        order.append(driver.execute_script('return document.activeElement.id'))
    f.check(order == TAB_ORDER, 'tab order', 'tab goes through %r' % order)

    # The command line typed by hand runs, and fills the form.
    command = '/ntsc /xrandr 640x480'
    page.type_into('cmdline', command)
    page.element('cmdline').send_keys(Keys.ENTER)
    seen = page.read()
    case = Case(command, dict(preset='ntsc', syntax='xrandr', sizes='640x480'))
    check_form_state(f, case, native, seen)
    check_against_native(f, case, native, page, seen, command)

    # What the form does not offer, typed: it runs as written (status 1 for
    # a live switch, which no browser has), and the note says why.
    for command, option, why in (('/vga /switch 640x480', '/switch', 'not available in a browser'),
                                 ('/pal /output VGA-1 /xrandr', '/output', 'means nothing in a browser')):
        page.type_into('cmdline', command)
        page.element('cmdline').send_keys(Keys.ENTER)
        seen = page.read()
        f.check(seen['holds'] == 'no' and option + ': ' in seen['note'] and why in seen['note']
                and seen['marked'] == ([] if seen['status'] == '0' else ['cmdline']), command,
                'the note says %r, marked %r' % (seen['note'], seen['marked']))
        if option == '/switch':
            f.check(seen['status'] == '1' and seen['error'], command, 'status %r, error %r'
                    % (seen['status'], seen['error']))
        else:
            check_against_native(f, command, native, page, seen, command)

    # The command line read as a shell reads it (a quote left open closed at
    # the end), and written so that a shell reads it back.
    for text, args in (("/range '1, 2' 3", ['/range', '1, 2', '3']),
                       ('/range "1, \\"2\\"" a\\ b', ['/range', '1, "2"', 'a b']),
                       ("'it'\\''s' '' x", ["it's", '', 'x']),
                       ('  /vga   640x480  ', ['/vga', '640x480']),
                       ("/range 'open quote", None)):
        read = driver.execute_script('return window.TunevidCommandWords.split(arguments[0])', text)
        args = args or shlex.split(text + "'")
        again = driver.execute_script('const w = window.TunevidCommandWords; return w.split(w.join(arguments[0]))',
                                      args)
        f.check(read == args and again == args and (text.endswith('quote') or shlex.split(text) == args), text,
                'read as %r, written and read back as %r, not %r' % (read, again, args))

    # A preset chosen after one that sets the VGA sync: the box it ticked and
    # locked is no choice of the user's, so it is not carried over.
    from selenium.webdriver.support.ui import Select
    page.open('/vga 640x480')
    Select(page.element('preset')).select_by_value('pal')
    seen = page.read()
    box = driver.execute_script("const b = document.getElementById('sync_vga');"
                                "return {checked: b.checked, disabled: b.disabled}")
    f.check(seen['cmdline'] == '/pal 640x480' and box == dict(checked=False, disabled=False),
            'from /vga to /pal', 'the form writes %r, the VGA sync box %r' % (seen['cmdline'], box))

    page.open('/pal 768x576')
    for name, edit, step in ADDRESS_STEPS:
        seen = driver.execute_script(WRITE_AT_ONCE, edit, step)
        f.check(seen['before'] != seen['cmdline'] and seen['after'] == seen['cmdline'], name,
                'address %r while typing, %r after the step, command line %r'
                % (seen['before'], seen['after'], seen['cmdline']))

    for command, as_preset in PLACEHOLDER_CASES:
        page.open(command)
        shown = driver.execute_script(
            "return Object.fromEntries(%s.map((id) => [id, document.getElementById(id).placeholder]))"
            % TEXT_FIELDS[1:])
        wrong = {id: text for id, text in shown.items() if (text == 'as the preset') != (id in as_preset)}
        f.check(not wrong, 'placeholders ' + command, 'wrong placeholders %r' % wrong)

    # Whole preset names at every width; on a phone, nothing but the output's
    # own scroll box is wider than the screen.
    for width in WIDTHS:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               dict(width=width, height=844, deviceScaleFactor=2, mobile=width < 640))
        for command in ('/pal /modeline', '/vga 640X480') if width < 640 else ('/pal /modeline',):
            page.open(command)
            if command == '/pal /modeline':
                fits = driver.execute_script(PRESET_FITS)
                f.check(fits['needed'] <= fits['shown'], 'width %d' % width, 'preset names need %.1f px, '
                        'the list is %.1f px wide' % (fits['needed'], fits['shown']))
            if width < 640:
                layout = driver.execute_script(OVERFLOW)
                f.check(layout['scroll'] <= layout['width'] and not layout['wide'],
                        'phone %d %s' % (width, command), 'page wider than the screen: %r' % layout)
    driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    # From a static server: the same output, and nothing loaded from elsewhere.
    server = StaticServer(page_dir)
    try:
        command = '/svga57 /internal_vga'
        page.base = server.url
        page.open(command)
        seen = page.read()
        check_against_native(f, 'served ' + command, native, page, seen, command)
        origin = urllib.parse.urlsplit(server.url)._replace(path='').geturl()
        origins = driver.execute_script(
            "return performance.getEntriesByType('resource').map((r) => new URL(r.name).origin)")
        f.check(set(origins) <= {origin}, 'served', 'resources from elsewhere: %r' % origins)
        # The copy buttons put the output text, and the link of the command
        # line, on the clipboard.
        driver.execute_cdp_cmd('Browser.grantPermissions', dict(
            origin=origin, permissions=['clipboardReadWrite', 'clipboardSanitizedWrite']))
        read_clipboard = ('const done = arguments[0];'
                          'navigator.clipboard.readText().then(done, (e) => done("error: " + e));')
        page.element('copy').click()
        copied = driver.execute_async_script(read_clipboard)
        f.check(copied == seen['output'], 'copy', 'clipboard holds %r' % copied[:200])
        page.type_into('cmdline', '/svga57 /modeline 800x600')
        page.element('copy-link').click()
        copied = driver.execute_async_script(read_clipboard)
        link = urllib.parse.urlsplit(copied)
        f.check(link._replace(query='').geturl() == server.url and args_in_url(link.query)
                == '/svga57 /modeline 800x600', 'copy link', 'clipboard holds %r' % copied[:200])
    finally:
        server.close()

    if screenshot:
        driver.set_window_size(1280, 2400)
        page.base = 'file://' + os.path.join(page_dir, 'index.html')
        page.open('/vga 640x480 320x240')
        driver.execute_script("document.getElementById('sizes').focus()")
        png = driver.get_screenshot_as_png()
        with open(screenshot, 'wb') as out:
            out.write(png)
        width, height = struct.unpack('>II', png[16:24]) if png[:8] == b'\x89PNG\r\n\x1a\n' else (0, 0)
        f.check(width >= 1000 and height >= 1000, 'screenshot', 'screenshot of %dx%d' % (width, height))
        print('screenshot: ' + screenshot)
    if chart_screenshot:
        driver.set_window_size(1100, 1000)
        page.open('/arcade_15_25_31 ' + CHART_SIZES)
        from selenium.webdriver.common.by import By
        box = driver.find_element(By.ID, 'chart')
        driver.execute_script('arguments[0].scrollIntoView()', box)
        png = box.screenshot_as_png
        with open(chart_screenshot, 'wb') as out:
            out.write(png)
        width, height = struct.unpack('>II', png[16:24]) if png[:8] == b'\x89PNG\r\n\x1a\n' else (0, 0)
        f.check(width >= 900 and height >= 240, 'chart screenshot', 'screenshot of %dx%d' % (width, height))
        print('chart screenshot: ' + chart_screenshot)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', default='', help='folder with index.html and tunevid.js')
    parser.add_argument('--tunevid', required=True, help='the native tunevid program')
    parser.add_argument('--group', required=True, choices=['url', 'form', 'menu', 'chart', 'page'])
    parser.add_argument('--screenshot', help='where the page group writes its screenshot')
    parser.add_argument('--chart-screenshot', help='where the page group writes the range chart')
    options = parser.parse_args()

    page_dir = os.path.abspath(options.page) if options.page else ''
    if not options.page or not os.path.isfile(os.path.join(page_dir, 'index.html')) \
            or not os.path.isfile(os.path.join(page_dir, 'tunevid.js')):
        skip('no built page in %r: build it with emcmake cmake -S . -B build-web && '
             'cmake --build build-web, then configure this build with -DWEB_PAGE_DIR=build-web/web'
             % options.page)
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    chromedriver = shutil.which('chromedriver')
    if not chromium or not chromedriver:
        skip('chromium or chromedriver not on PATH (Debian packages chromium, chromium-driver)')
    try:
        import selenium  # noqa: F401
    except ImportError:
        skip('no selenium for %s (Debian package python3-selenium)' % sys.executable)

    native = Native(options.tunevid)
    f = Failures()
    driver, profile = start_browser(chromium, chromedriver, 1280, 1000)
    try:
        page = Page(driver, 'file://' + os.path.join(page_dir, 'index.html'))
        if options.group == 'url':
            url_group(page, native, f)
        elif options.group == 'form':
            form_group(page, native, f)
        elif options.group == 'menu':
            menu_group(page, native, f)
        elif options.group == 'chart':
            chart_group(page, native, f)
        else:
            page_group(page, native, f, page_dir, options.screenshot, options.chart_screenshot)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    print('%d checks, %d failed' % (f.checks, f.count))
    return 1 if f.count or not f.checks else 0


if __name__ == '__main__':
    sys.exit(main())
