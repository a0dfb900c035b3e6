#!/usr/bin/env python3
"""Reads torvex-cli history --json, history --csv and report --json with Python's own parsers, checks that
the two history forms hold the same runs, and counts the report's figures again from the records.
Usage: check_history.py HISTORY.json HISTORY.csv REPORT.json; prints what differs and exits 1, else 0."""
import csv
import json
import sys
from collections import defaultdict

RUN_KEYS = {"id", "command", "started", "ended", "host", "operator", "port", "version", "setup",
            "setup_sha256", "serial", "board_id", "status", "code", "result", "board_ms", "rows"}
ROW_KEYS = {"position", "device", "operation", "file", "file_sha256", "status", "checksum", "code", "result"}


def board(run):
    if run["serial"] is not None:
        return "serial %d" % run["serial"]
    if run["board_id"] is not None:
        return "board " + run["board_id"]
    return "run %d" % run["id"]


def expected_report(runs):
    groups = {}
    for run in runs:  # oldest first
        key = (run["setup"], run["started"][:10])
        g = groups.setdefault(key, {"runs": 0, "boards": set(), "first_pass": 0, "failures": defaultdict(int),
                                    "ms": [], })
        g["runs"] += 1
        b = board(run)
        if b not in g["boards"]:
            g["boards"].add(b)
            if run["status"] == "pass":
                g["first_pass"] += 1
        if run["status"] != "pass":
            cause = "no-outcome" if run["status"] == "started" else (
                "none" if run["code"] is None else str(run["code"]))
            g["failures"][cause] += 1
        if run["board_ms"] is not None:
            g["ms"].append(run["board_ms"])
    return groups


def main(history_json, history_csv, report_json):
    problems = []
    with open(history_json) as f:
        runs = json.load(f)["runs"]
    for run in runs:
        if set(run) != RUN_KEYS:
            problems.append("run %s has keys %s" % (run.get("id"), sorted(set(run) ^ RUN_KEYS)))
        for row in run["rows"]:
            if set(row) != ROW_KEYS:
                problems.append("a row of run %s has keys %s" % (run["id"], sorted(set(row) ^ ROW_KEYS)))
    with open(history_csv, newline="") as f:
        lines = list(csv.DictReader(f))
    by_run = defaultdict(list)
    for line in lines:
        by_run[int(line["run"])].append(line)
    if sorted(by_run) != [run["id"] for run in runs]:
        problems.append("csv runs %s, json runs %s" % (sorted(by_run), [run["id"] for run in runs]))
    for run in runs:
        lines_of_run = by_run.get(run["id"], [])
        if len(lines_of_run) != max(1, len(run["rows"])):
            problems.append("run %d: %d csv lines for %d rows" % (run["id"], len(lines_of_run), len(run["rows"])))
        for line in lines_of_run:
            serial = "" if run["serial"] is None else str(run["serial"])
            if line["status"] != run["status"] or line["serial"] != serial or line["setup"] != run["setup"]:
                problems.append("run %d: csv %s differs from json" % (run["id"], line))
        for line, row in zip(lines_of_run, run["rows"]):
            result = "" if row["result"] is None else row["result"]
            if int(line["position"]) != row["position"] or line["row_status"] != row["status"] or \
                    line["file"] != row["file"] or line["row_result"] != result:
                problems.append("run %d row %d: csv differs" % (run["id"], row["position"]))
    with open(report_json) as f:
        report = json.load(f)["report"]
    expected = expected_report(runs)
    if len(report) != len(expected):
        problems.append("report has %d lines, the records make %d" % (len(report), len(expected)))
    for line in report:
        g = expected.get((line["setup"], line["day"]))
        if g is None:
            problems.append("report line %s has no records" % line)
            continue
        want = {"runs": g["runs"], "boards": len(g["boards"]), "first_pass": g["first_pass"],
                "failures": dict(g["failures"])}
        got = {k: line[k] for k in want}
        if got != want:
            problems.append("report %s %s: %s, counted %s" % (line["setup"], line["day"], got, want))
        if abs(line["first_pass_yield"] - g["first_pass"] / len(g["boards"])) > 1e-9:
            problems.append("yield %s" % line["first_pass_yield"])
        mean = sum(g["ms"]) / len(g["ms"]) if g["ms"] else 0
        if abs(line["mean_board_ms"] - mean) > 1e-6:
            problems.append("mean board time %s, counted %s" % (line["mean_board_ms"], mean))
    for p in problems:
        print(p)
    print("%d runs, %d csv lines, %d report lines checked" % (len(runs), len(lines), len(report)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
