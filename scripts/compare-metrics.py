#!/usr/bin/env python3
"""Compares kestrum's figures on a source tree with those of cloc and pmccabe.

Usage: compare-metrics.py KESTRUM TREE [c|cpp]

Prints the line totals of kestrum and cloc, and how many functions kestrum
and pmccabe find and on how many of the functions found by both (matched by
file and name, for names that occur once in the file) the complexities agree. The figures in
docs/metrics.md were made with it.
"""
import collections
import csv
import io
import os
import re
import subprocess
import sys


def kestrum_rows(kestrum, tree, lang):
    out = subprocess.run([kestrum, "-q", "-l", lang, "-x", "C;H;CC;CPP;HPP", "-f", "csv",
                          "--full-path", tree], capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def kestrum_functions(kestrum, path, lang):
    out = subprocess.run([kestrum, "-l", lang, "--functions", path],
                         capture_output=True, text=True).stdout
    found = []
    lines = out.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("FUNCTION: ") and i + 2 < len(lines):
            found.append((line[len("FUNCTION: "):].strip(), int(lines[i + 2].split("\t")[4])))
    return found


def cloc_totals(tree):
    out = subprocess.run(["cloc", "--quiet", "--csv", "--include-ext=c,h,cc,cpp,hpp", tree],
                         capture_output=True, text=True).stdout
    for row in csv.reader(io.StringIO(out)):
        if len(row) >= 5 and row[1] == "SUM":
            return int(row[0]), int(row[2]), int(row[3]), int(row[4])
    return None


def pmccabe_functions(path):
    out = subprocess.run(["pmccabe", path], capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"(\d+)\t(\d+)\t\d+\t(\d+)\t\d+\t.*\(\d+\): (.*)$", line)
        if m:
            found.append((int(m.group(3)), m.group(4).strip(), int(m.group(2))))
    found.sort()
    return [(name, cc) for _, name, cc in found]


def short(name):
    # pmccabe qualifies member functions with their class; kestrum keeps the
    # name as written before the parameter list.
    return re.sub(r"\s+", "", name.split("::")[-1])


def main():
    kestrum, tree = sys.argv[1], sys.argv[2]
    lang = sys.argv[3] if len(sys.argv) > 3 else "c"
    rows = kestrum_rows(kestrum, tree, lang)
    total = collections.Counter()
    for r in rows:
        for key in ("Lines", "Effective", "Comment", "Blank", "Func."):
            total[key] += int(r[key])
    print(f"kestrum: {len(rows)} files, {total['Lines']} lines, {total['Effective']} effective, "
          f"{total['Comment']} comment, {total['Blank']} blank, {total['Func.']} functions")
    c = cloc_totals(tree)
    if c:
        files, blank, comment, code = c
        print(f"cloc:    {files} files, {blank + comment + code} lines, {code} code, "
              f"{comment} comment, {blank} blank")
    k_total = p_total = matched = equal = 0
    kestrum_higher = 0
    for r in rows:
        path = r["Path"]
        kf = kestrum_functions(kestrum, path, lang)
        pf = pmccabe_functions(path)
        k_total += len(kf)
        p_total += len(pf)
        # Only names that occur once in the file in both lists are compared:
        # a function defined twice under #if and #else cannot be paired.
        k_names = collections.Counter(short(name) for name, _ in kf)
        p_by_name = collections.defaultdict(list)
        for name, cc in pf:
            p_by_name[short(name)].append(cc)
        for name, cc in kf:
            others = p_by_name.get(short(name))
            if others and len(others) == 1 and k_names[short(name)] == 1:
                other = others[0]
                matched += 1
                equal += cc == other
                kestrum_higher += cc > other
    print(f"pmccabe: {p_total} functions; kestrum {k_total}; found by both {matched}; "
          f"same complexity {equal} ({100.0 * equal / max(matched, 1):.1f} %); "
          f"kestrum higher {kestrum_higher}, lower {matched - equal - kestrum_higher}")


if __name__ == "__main__":
    main()
