#!/usr/bin/env python3
"""Writes resources/FactoryBank.xml from the design tables in resources/bank/.

The bank is authored in small tables, one per category (resources/bank/*.csv),
listed in order by resources/bank/categories.csv. Every sound starts from the
global base below, then takes its category's base settings, then the cells of
its own row. A cell that is left empty keeps the value from the bases.

Settings are written with the short keys of KEYS below. Values are knob
positions from 0 to 1 unless the key says otherwise; switches and lists take
words (on/off, saw+sub, updown, 1/16 ...).

Usage:
    tools/make_factory_bank.py            rewrite resources/FactoryBank.xml
    tools/make_factory_bank.py --check    exit 1 if the file is not up to date
    tools/make_factory_bank.py --list     print the sounds with their categories
    tools/make_factory_bank.py --tidy     line up the columns of the design tables

Only the Python 3 standard library is used; the output depends on nothing but
the tables, so it is the same on every machine.
"""

import argparse
import csv
import math
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BANK_DIR = os.path.join(ROOT, "resources", "bank")
OUTPUT = os.path.join(ROOT, "resources", "FactoryBank.xml")
PARAMETER_LIST = os.path.join(ROOT, "engine", "ParameterList.h")

EXPECTED_PROGRAMS = 358
EXPECTED_CATEGORIES = 26
EXPECTED_TOP_FOLDERS = 4

# One row of the plug-in's parameter list: identifier, display name, kind,
# positions, start-up value, document order, ...
PARAMETER_ROW = re.compile(r'^\s*KIV_PARAMETER \((\w+),\s*"[^"]*",\s*(\w+),\s*(\d+),\s*[^,]+,\s*(\d+),')

# Saved parameters that the bank leaves out: loading a bank program sets them to 0.
NOT_IN_BANK = {"arpsyncmode", "arpspecialmode", "lfoinverted", "portamentopoly"}


def read_parameter_list(path=PARAMETER_LIST):
    """The plug-in's parameters as {identifier: (positions, document order)}, read
    from the list that the code is built from."""
    parameters = {}
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            match = PARAMETER_ROW.match(line)
            if match:
                identifier, kind, positions, order = match.groups()
                parameters[identifier] = (int(positions) if kind in ("lever", "list") else None, int(order))
    if len(parameters) != 56:
        raise SystemExit("make_factory_bank: read %d parameters from %s, expected 56" % (len(parameters), path))
    return parameters


PARAMETERS = read_parameter_list()

# The "program" attributes of a bank program, in the order the state document
# writes them.
ATTRIBUTES = [
    identifier
    for identifier, (_, order) in sorted(PARAMETERS.items(), key=lambda item: item[1][1])
    if order > 0 and identifier not in NOT_IN_BANK
]

# What every sound starts from: one sawtooth through a half-open filter, full
# sustain, six voices, bender +-2 semitones, free-running sine LFO at about 3 Hz
# doing nothing until a depth is set. Keys as in KEYS.
GLOBAL_BASE = {
    "osc": "saw",
    "subvol": "0",
    "noise": "0",
    "pwm": "0",
    "pwmsrc": "env",
    "vib": "0",
    "hpf": "0",
    "cut": "0.6",
    "res": "0",
    "env": "0",
    "lfoflt": "0",
    "keytrk": "0.5",
    "vol": "0.6",
    "tune": "0.5",
    "oct": "0",
    "vca": "env",
    "a": "0",
    "d": "0.5",
    "s": "1",
    "r": "0.3",
    "lforate": "0.5",
    "lfodelay": "0",
    "lfotrig": "free",
    "lfowave": "sine",
    "chorus": "off",
    "velvol": "0.3",
    "velenv": "0",
    "bendflt": "0",
    "bend": "2",
    "glide": "0",
    "glidemode": "off",
    "arp": "off",
    "arpsync": "off",
    "arpmode": "up",
    "arprange": "1",
    "arprate": "0.5",
    "hold": "off",
    "trig16": "off",
    "midiclock": "off",
    "hostsync": "off",
    "voices": "6",
    "transpose": "0",
    "manual": "off",
}

# Columns of a design table that are not settings.
NAME_COLUMN = "name"
MORE_COLUMN = "more"  # further settings as key=value pairs separated by spaces
CHECK_COLUMN = "check"  # test exception, e.g. "listen=4" (seconds of audibility window)
NOTES_COLUMN = "notes"  # free text for the reader


class BankError(Exception):
    pass


def knob(text):
    value = float(text)
    if not 0.0 <= value <= 1.0:
        raise ValueError("knob values run from 0 to 1")
    return value


def switch(text):
    words = {"on": 1.0, "off": 0.0, "1": 1.0, "0": 0.0, "yes": 1.0, "no": 0.0}
    if text.lower() not in words:
        raise ValueError("expected on or off")
    return words[text.lower()]


def choice(*items):
    """A list setting: the n-th word of items is the knob position n/(count-1)."""

    def parse(text):
        if text.lower() not in items:
            raise ValueError("expected one of " + ", ".join(items))
        return items.index(text.lower()) / (len(items) - 1)

    parse.positions = len(items)
    return parse


def semitones(low, high):
    """A list of whole semitones from low to high, one knob step each."""

    def parse(text):
        value = int(text)
        if not low <= value <= high:
            raise ValueError("expected %d to %d" % (low, high))
        return (value - low) / (high - low)

    parse.positions = high - low + 1
    return parse


def voices(text):
    value = int(text)
    if not 1 <= value <= 12:
        raise ValueError("expected 1 to 12 voices")
    return (value - 1) / 11.0


voices.positions = 12


def bend_range(text):
    value = int(text)
    if not 0 <= value <= 12:
        raise ValueError("expected 0 to 12 semitones")
    return value / 12.0


# The LFO's synced note values, in the order of its rate knob.
LFO_NOTE_VALUES = ["1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "1/16t", "1/8t", "1/4t", "1/2t", "1/16.", "1/8.", "1/4."]


def lfo_rate(text):
    """Knob position, a free rate such as 5.5hz, or a synced note value such as 1/4."""
    lowered = text.lower()
    if lowered in LFO_NOTE_VALUES:
        return (LFO_NOTE_VALUES.index(lowered) + 0.5) / 13.0
    if lowered.endswith("hz"):
        hertz = float(lowered[:-2])
        if not 0.001 <= hertz <= 20.0:
            raise ValueError("free LFO rates run from 0.001 to 20 Hz")
        return math.log((hertz - 0.001) * 29.0 / 19.999 + 1.0) / math.log(30.0)
    return knob(text)


# The arpeggiator's synced step lengths, in the order of its rate knob.
ARP_STEP_VALUES = ["1/8", "1/16", "1/32", "1/64"]


def arp_rate(text):
    """Knob position, or a synced step length such as 1/16."""
    if text.lower() in ARP_STEP_VALUES:
        return ARP_STEP_VALUES.index(text.lower()) / 3.0
    return knob(text)


def oscillators(text):
    """Which of saw, pulse and sub sound, as saw+pulse+sub (or none)."""
    parts = set(text.lower().split("+"))
    if parts == {"none"}:
        parts = set()
    unknown = parts - {"saw", "pulse", "sub"}
    if unknown:
        raise ValueError("unknown oscillator " + ", ".join(sorted(unknown)))
    return {
        "dcosawenabled": 1.0 if "saw" in parts else 0.0,
        "dcopulseenabled": 1.0 if "pulse" in parts else 0.0,
        "dcosuboscenabled": 1.0 if "sub" in parts else 0.0,
    }


def filter_envelope(text):
    """Signed amount: a minus sign turns the envelope upside down."""
    value = float(text)
    if not -1.0 <= value <= 1.0:
        raise ValueError("expected -1 to 1")
    return {"filterenvelopemode": 0.0 if value < 0.0 else 1.0, "filterenvelopevalue": abs(value)}


def chorus(text):
    modes = {"off": (0.0, 0.0), "1": (1.0, 0.0), "2": (0.0, 1.0), "both": (1.0, 1.0)}
    if text.lower() not in modes:
        raise ValueError("expected off, 1, 2 or both")
    one, two = modes[text.lower()]
    return {"chorus1enable": one, "chorus2enable": two}


# key: (attribute, parser) for one value, or (None, parser) when the parser
# returns several attributes at once.
KEYS = {
    "osc": (None, oscillators),  # saw, pulse, sub joined by +
    "subvol": ("dcosuboscvolume", knob),
    "noise": ("dconoisevolume", knob),
    "pwm": ("dcopwmvalue", knob),  # pulse width modulation depth
    "pwmsrc": ("dcopwmmode", choice("env", "fixed", "lfo")),
    "vib": ("dcolfovalue", knob),  # LFO to pitch
    "hpf": ("hpfvalue", knob),
    "cut": ("filtercutoff", knob),
    "res": ("filterresonance", knob),
    "env": (None, filter_envelope),  # -1 to 1
    "lfoflt": ("filtermodulationvalue", knob),  # LFO to cutoff
    "keytrk": ("filterkeyboardvalue", knob),
    "vol": ("volume", knob),
    "tune": ("masterfinetune", knob),
    "oct": ("octavetranspose", semitones(-1, 1)),  # octaves -1, 0, +1
    "vca": ("vcamode", choice("gate", "env")),
    "a": ("adsrattack", knob),
    "d": ("adsrdecay", knob),
    "s": ("adsrsustain", knob),
    "r": ("adsrrelease", knob),
    "lforate": ("lforate", lfo_rate),
    "lfodelay": ("lfodelaytime", knob),
    "lfotrig": ("lfotriggermode", choice("sync", "free", "retrig")),
    "lfowave": ("lfowaveform", choice("sine", "tri", "saw", "square", "random")),
    "chorus": (None, chorus),
    "velvol": ("controlvelocityvolume", knob),
    "velenv": ("controlvelocityenvelope", knob),
    "bendflt": ("controlbenderfilter", knob),
    "bend": ("controlbenderdco", bend_range),  # semitones
    "glide": ("portamentointensity", knob),
    "glidemode": ("portamentomode", choice("off", "legato", "always")),
    "arp": ("arpenabled", switch),
    "arpsync": ("arpsyncenabled", switch),
    "arpmode": ("arpmode", choice("down", "updown", "up")),
    "arprange": ("arprange", semitones(1, 3)),  # octaves 1 to 3
    "arprate": ("arprate", arp_rate),
    "hold": ("voicehold", switch),
    "trig16": ("miditriggerarp16sync", switch),
    "midiclock": ("midiclocksync", switch),
    "hostsync": ("hostsync", switch),
    "voices": ("maxpoly", voices),
    "transpose": ("keytranspose", semitones(-12, 12)),
    "manual": ("lfomanualtriggerenabled", switch),
}

CHECK_KEYS = {"listen"}

# Characters that no file name may hold on any platform.
ILLEGAL_NAME_CHARACTERS = set('/\\:*?"<>|')
RESERVED_NAMES = {"con", "prn", "aux", "nul"} | {"com%d" % i for i in range(1, 10)} | {"lpt%d" % i for i in range(1, 10)}


def check_keys():
    """Every key names a parameter of the plug-in, and a word or number for a
    lever or list has as many choices as the plug-in tells apart."""
    for key, (attribute, parse) in KEYS.items():
        if attribute is None:
            continue
        if attribute not in PARAMETERS:
            raise BankError("setting %r names no parameter %r" % (key, attribute))
        positions = PARAMETERS[attribute][0]
        if positions is not None and getattr(parse, "positions", None) != positions:
            raise BankError("setting %r has %s choices; %s has %d positions"
                            % (key, getattr(parse, "positions", "any number of"), attribute, positions))


def apply_settings(values, settings, where):
    for key, text in settings:
        if key not in KEYS:
            raise BankError("%s: unknown setting %r" % (where, key))
        attribute, parse = KEYS[key]
        try:
            parsed = parse(text)
        except ValueError as error:
            raise BankError("%s: %s=%s: %s" % (where, key, text, error))
        if attribute is None:
            values.update(parsed)
        else:
            values[attribute] = parsed


def parse_pairs(text, where):
    pairs = []
    for item in text.split():
        if "=" not in item:
            raise BankError("%s: %r is not key=value" % (where, item))
        key, value = item.split("=", 1)
        pairs.append((key.strip().lower(), value.strip()))
    return pairs


def check_name(name, where):
    if not name or name != name.strip():
        raise BankError("%s: name %r is empty or padded" % (where, name))
    if any(c in ILLEGAL_NAME_CHARACTERS or ord(c) < 32 or ord(c) > 126 for c in name):
        raise BankError("%s: name %r holds a character not allowed in file names" % (where, name))
    if name.startswith(".") or name.endswith("."):
        raise BankError("%s: name %r starts or ends with a dot" % (where, name))
    if name.split(".")[0].lower() in RESERVED_NAMES:
        raise BankError("%s: name %r is reserved on some systems" % (where, name))


def read_table(path):
    with open(path, newline="", encoding="utf-8") as handle:
        rows = [row for row in csv.reader(handle) if row and not row[0].startswith("#")]
    if not rows:
        raise BankError("%s is empty" % path)
    header = [cell.strip().lower() for cell in rows[0]]
    return header, [[cell.strip() for cell in row] for row in rows[1:]]


def load_bank():
    """Returns the list of programs as (category, name, values, checks)."""
    header, rows = read_table(os.path.join(BANK_DIR, "categories.csv"))
    if not {"table", "category", "base"} <= set(header):
        raise BankError("categories.csv: expected the columns table, category and base")
    check_keys()
    global_values = {}
    apply_settings(global_values, GLOBAL_BASE.items(), "global base")
    missing = set(ATTRIBUTES) - set(global_values)
    if missing:
        raise BankError("global base leaves out " + ", ".join(sorted(missing)))

    programs = []
    for row in rows:
        cells = dict(zip(header, row))
        table, category, base = cells["table"], cells["category"], cells.get("base", "")
        check_category(category)
        category_values = dict(global_values)
        apply_settings(category_values, parse_pairs(base, category), category + " base")
        programs.extend(load_category(table, category, category_values))
    return programs


def check_category(category):
    parts = category.split("\\")
    if not 1 <= len(parts) <= 2:
        raise BankError("category %r must have one or two levels" % category)
    for part in parts:
        check_name(part, "category " + category)


def load_category(table, category, base_values):
    path = os.path.join(BANK_DIR, table)
    header, rows = read_table(path)
    if header[0] != NAME_COLUMN:
        raise BankError("%s: the first column must be %r" % (table, NAME_COLUMN))
    for column in header[1:]:
        if column not in KEYS and column not in (MORE_COLUMN, CHECK_COLUMN, NOTES_COLUMN):
            raise BankError("%s: unknown column %r" % (table, column))
    programs = []
    for number, row in enumerate(rows, start=1):
        if len(row) > len(header):
            raise BankError("%s row %d: more cells than columns" % (table, number))
        cells = dict(zip(header, row))
        name = cells[NAME_COLUMN]
        where = "%s: %s" % (table, name)
        check_name(name, where)
        values = dict(base_values)
        settings = [(column, cells[column]) for column in header[1:] if column in KEYS and cells.get(column)]
        settings += parse_pairs(cells.get(MORE_COLUMN, ""), where)
        apply_settings(values, settings, where)
        checks = dict(parse_pairs(cells.get(CHECK_COLUMN, ""), where))
        for key, text in checks.items():
            if key not in CHECK_KEYS:
                raise BankError("%s: unknown check %r" % (where, key))
            try:
                if float(text) <= 0.0:
                    raise ValueError
            except ValueError:
                raise BankError("%s: %s=%s must be a number of seconds above 0" % (where, key, text))
        programs.append((category, name, values, checks))
    return programs


def validate(programs):
    if len(programs) != EXPECTED_PROGRAMS:
        raise BankError("the bank holds %d sounds, not %d" % (len(programs), EXPECTED_PROGRAMS))
    categories = []
    for category, _, _, _ in programs:
        if category not in categories:
            categories.append(category)
    if len(categories) != EXPECTED_CATEGORIES:
        raise BankError("the bank has %d categories, not %d" % (len(categories), EXPECTED_CATEGORIES))
    tops = {category.split("\\")[0] for category in categories}
    if len(tops) != EXPECTED_TOP_FOLDERS:
        raise BankError("the bank has %d top-level folders, not %d" % (len(tops), EXPECTED_TOP_FOLDERS))
    seen = {}
    sounds = {}
    for category, name, values, _ in programs:
        key = (category, name.lower())
        if key in seen:
            raise BankError("%s\\%s appears twice" % (category, name))
        seen[key] = True
        sound = tuple(as_float32(values[a]) for a in ATTRIBUTES)
        if sound in sounds:
            raise BankError("%s\\%s sounds exactly like %s" % (category, name, sounds[sound]))
        sounds[sound] = category + "\\" + name
        for attribute in ATTRIBUTES:
            if not 0.0 <= values[attribute] <= 1.0:
                raise BankError("%s\\%s: %s out of range" % (category, name, attribute))


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def format_value(value):
    """The single-precision value with nine significant digits, as the plug-in stores it."""
    text = "%.9g" % as_float32(value)
    if "e" in text:
        raise BankError("%r is too small to write as a plain decimal" % value)
    return text


def escape(text):
    return (
        text.replace("&", "&amp;")
        .replace('"', "&quot;")
        .replace("'", "&apos;")
        .replace("<", "&lt;")
        .replace(">", "&gt;")
    )


def render(programs):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<kiv curprogram="0" version="1">', "  <programs>"]
    for category, name, values, _ in programs:
        attributes = ['programname="%s"' % escape(name), 'category="%s"' % escape(category)]
        attributes += ['%s="%s"' % (a, format_value(values[a])) for a in ATTRIBUTES]
        lines.append("    <program " + " ".join(attributes) + "/>")
    lines += ["  </programs>", "  <midimap>", '    <map param="10" controllernumber="20"/>', "  </midimap>", "</kiv>", ""]
    return "\n".join(lines)


def tidy_table(path):
    """Rewrites a design table with its columns lined up; comments stay where they are."""
    with open(path, newline="", encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    rows = []
    for line in lines:
        if not line.strip() or line.startswith("#"):
            rows.append(line)
        else:
            rows.append([cell.strip() for cell in next(csv.reader([line]))])
    tables = [row for row in rows if isinstance(row, list)]
    count = max(len(row) for row in tables)
    cells = [[quote(cell) for cell in row + [""] * (count - len(row))] for row in tables]
    widths = [max(len(row[i]) for row in cells) for i in range(count)]
    out = []
    for row in rows:
        if isinstance(row, list):
            padded = [cell.ljust(widths[i]) for i, cell in enumerate(cells.pop(0))]
            out.append(", ".join(padded).rstrip())
        else:
            out.append(row)
    with open(path, "w", encoding="utf-8", newline="\n") as handle:
        handle.write("\n".join(out) + "\n")


def quote(cell):
    if any(c in cell for c in ',"'):
        return '"' + cell.replace('"', '""') + '"'
    return cell


def write_preset(bank_path, sound, path):
    """Writes one program of the bank as the plug-in writes its factory presets:
    the bank's root and controller map, then the program on its own."""
    import xml.etree.ElementTree as ElementTree

    root = ElementTree.parse(bank_path).getroot()
    programs = root.find("programs")
    category, _, name = sound.rpartition("\\")
    for program in programs:
        if program.get("category") == category and program.get("programname") == name:
            root.remove(programs)
            single = ElementTree.SubElement(root, "programs")
            single.append(program)
            ElementTree.ElementTree(root).write(path, encoding="UTF-8", xml_declaration=True)
            return 0
    print("make_factory_bank: no sound %s in %s" % (sound, bank_path), file=sys.stderr)
    return 2


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="only compare with the file on disk")
    parser.add_argument("--list", action="store_true", help="print the sounds")
    parser.add_argument("--tidy", action="store_true", help="line up the columns of the design tables")
    parser.add_argument("--output", default=OUTPUT, help="where to write the bank")
    parser.add_argument("--preset", nargs=2, metavar=("CATEGORY\\NAME", "FILE"),
                        help="write one sound of the bank as a preset file, as the plug-in exports it")
    args = parser.parse_args()
    if args.preset:
        return write_preset(args.output, *args.preset)
    if args.tidy:
        for name in sorted(os.listdir(BANK_DIR)):
            if name.endswith(".csv"):
                tidy_table(os.path.join(BANK_DIR, name))
        return 0
    try:
        programs = load_bank()
        validate(programs)
    except BankError as error:
        print("make_factory_bank: " + str(error), file=sys.stderr)
        return 2

    if args.list:
        for category, name, _, checks in programs:
            extra = " ".join("%s=%s" % item for item in sorted(checks.items()))
            print("%s\\%s%s" % (category, name, "  [" + extra + "]" if extra else ""))
        return 0

    text = render(programs)
    if args.check:
        try:
            with open(args.output, encoding="utf-8", newline="") as handle:
                current = handle.read()
        except OSError:
            current = None
        if current != text:
            print("make_factory_bank: %s is not up to date" % args.output, file=sys.stderr)
            return 1
        return 0

    with open(args.output, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(text)
    print("wrote %d sounds in %d categories to %s" % (len(programs), len({p[0] for p in programs}), args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())
