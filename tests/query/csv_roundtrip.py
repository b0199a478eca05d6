#!/usr/bin/env python3
"""Reads the query's CSV files as a spreadsheet import would (csv.reader over Latin-1 text
opened with newline='') and matches every field with the cell the pane showed.

Usage: csv_roundtrip.py <vxquery_tests binary>. For several seeds the binary writes random
panes (part numbers and file names with commas, quotes, CR, LF, formula starts and characters
beyond Latin-1) and the cells they show; each file must read back field for field, with the
two changes the files make on purpose: a character beyond Latin-1 becomes '?', and a field that
is not a number and starts with =, +, - or @ gets a leading apostrophe."""

import csv
import json
import os
import re
import subprocess
import sys
import tempfile

NUMBER = re.compile(r" *[+-]?(?=\.?[0-9])[0-9]*\.?[0-9]* *")


def as_written(cell):
    text = "".join(c if ord(c) <= 0xFF else "?" for c in cell)
    if text[:1] in ("=", "+", "-", "@") and not NUMBER.fullmatch(text):
        text = "'" + text
    return text


def check(csv_path, json_path):
    with open(json_path, encoding="utf-8") as f:
        expected = [[as_written(cell) for cell in line] for line in json.load(f)]
    with open(csv_path, "rb") as f:
        raw = f.read()
    # Every line ends in CR LF; bare line breaks occur only inside quoted fields.
    if expected and not raw.endswith(b"\r\n"):
        return f"{csv_path}: the file does not end in CR LF"
    with open(csv_path, newline="", encoding="latin-1") as f:
        read = list(csv.reader(f))
    if len(read) != len(expected):
        return f"{csv_path}: {len(read)} lines read, {len(expected)} expected"
    fields = 0
    for number, (got, want) in enumerate(zip(read, expected), start=1):
        if got != want:
            return f"{csv_path} line {number}: read {got!r}, expected {want!r}"
        fields += len(got)
    if expected and fields < 100:
        return f"{csv_path}: only {fields} fields compared"
    return None


def main():
    binary = sys.argv[1]
    failures = []
    for seed in range(1, 6):
        with tempfile.TemporaryDirectory() as out:
            env = dict(os.environ, LUMORA_CSV_ROUNDTRIP_DIR=out, LUMORA_CSV_ROUNDTRIP_SEED=str(seed))
            run = subprocess.run(
                [binary, "--gtest_also_run_disabled_tests", "--gtest_filter=QueryCsvRoundTrip.DISABLED_WriteFiles"],
                env=env, capture_output=True, text=True)
            if run.returncode != 0:
                print(run.stdout, run.stderr)
                return 1
            for name in ("parts", "panels", "pads"):
                problem = check(os.path.join(out, name + ".csv"), os.path.join(out, name + ".json"))
                if problem:
                    failures.append(f"seed {seed}: {problem}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
