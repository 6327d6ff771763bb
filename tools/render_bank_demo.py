#!/usr/bin/env python3
"""Renders the demo phrase with the first sound of every category of the
factory bank through a built plug-in, one after the other into one WAV file.

Usage:
    tools/render_bank_demo.py KIV_HOST PLUGIN OUT.wav

KIV_HOST is the project's headless host, PLUGIN the plug-in it loads (for
example the installed VST3). Only the Python 3 standard library is used.
"""

import os
import subprocess
import sys
import tempfile
import wave
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_factory_bank  # noqa: E402

SECONDS_PER_SOUND = 4


def first_sound_of_each_category(bank_path):
    seen = []
    for program in ElementTree.parse(bank_path).getroot().find("programs"):
        category = program.get("category")
        if category not in [c for c, _ in seen]:
            seen.append((category, program.get("programname")))
    return seen


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    host, plugin, output = sys.argv[1:]
    bank = make_factory_bank.OUTPUT

    with tempfile.TemporaryDirectory() as scratch:
        parts = []
        for index, (category, name) in enumerate(first_sound_of_each_category(bank)):
            preset = os.path.join(scratch, "%02d.psorvikx" % index)
            part = os.path.join(scratch, "%02d.wav" % index)
            if make_factory_bank.write_preset(bank, category + "\\" + name, preset) != 0:
                return 1
            subprocess.run([host, "render", plugin, "--phrase", "demo", "--length", str(SECONDS_PER_SOUND),
                            "--bits", "24", "--load-state", preset, "--out", part],
                           check=True, stdout=subprocess.DEVNULL)
            parts.append(part)
            print("%2d  %s\\%s" % (index + 1, category, name))

        with wave.open(parts[0], "rb") as first:
            params = first.getparams()
        with wave.open(output, "wb") as out:
            out.setparams(params)
            for part in parts:
                with wave.open(part, "rb") as source:
                    out.writeframes(source.readframes(source.getnframes()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
