#!/usr/bin/python3
"""Prints the benchmark figures of one run as a Markdown table, each next to its baseline and
its target. Usage: report.py RESULTS_DIR"""

import json
import pathlib
import sys


def medians(path):
    """The median of each benchmark; a single run's own time when it ran once (no aggregates)."""
    data = json.loads(path.read_text())
    times = {b["run_name"]: b["real_time"] for b in data["benchmarks"]
             if b.get("run_type") == "iteration" and not b.get("error_occurred")}
    times.update({b["run_name"]: b["real_time"] for b in data["benchmarks"] if b.get("aggregate_name") == "median"})
    return times


def errors(path):
    """The message of each benchmark that failed, which has no figure."""
    data = json.loads(path.read_text())
    return {b["run_name"]: b["error_message"] for b in data["benchmarks"] if b.get("error_occurred")}


def passes(path):
    """The median of each benchmark's pass_ms counter: the baseline passes it took between its
    keystrokes."""
    data = json.loads(path.read_text())
    return {b["run_name"]: b["pass_ms"] for b in data["benchmarks"]
            if b.get("aggregate_name", "median") == "median" and "pass_ms" in b}


def counters(path, *names):
    """The median of each benchmark's counters of those names."""
    data = json.loads(path.read_text())
    return {b["run_name"]: {name: b[name] for name in names} for b in data["benchmarks"]
            if b.get("aggregate_name", "median") == "median" and all(name in b for name in names)}


def keyed_lines(path, key):
    return [line.split() for line in path.read_text().splitlines() if line.startswith(key)]


def main():
    results = pathlib.Path(sys.argv[1])
    ms = medians(results / "performance.json")
    rows = []

    def row(what, figure, baseline, target, met):
        rows.append(f"| {what} | {figure} | {baseline} | {target} | {'yes' if met else 'NO'} |")

    for count in ("100000", "1000000"):
        opened, read = ms[f"OpenFile/{count}"], ms[f"ReadWholeFile/{count}"]
        ratio = opened / read
        large = count == "1000000"
        row(f"open {int(count):,} entries", f"{opened:.1f} ms ({ratio:.1f} ×)", f"read the file: {read:.2f} ms",
            "≤ 3 ×" if large else "(for scale)", ratio <= 3 or not large)
    inflate, extract = ms["InflateInMemory/real_time"], ms["Extract/Compressed/real_time"]
    row("extract 256 MiB compressed", f"{extract:.0f} ms ({extract / inflate:.2f} ×)",
        f"zlib in memory: {inflate:.0f} ms", "≤ 1.15 ×", extract / inflate <= 1.15)
    cp, stored = ms["CopyWithCp/real_time"], ms["Extract/Stored/real_time"]
    row("extract 256 MiB stored", f"{stored:.0f} ms ({stored / cp:.2f} ×)", f"cp: {cp:.0f} ms", "≤ 2 ×",
        stored / cp <= 2)
    progress = counters(results / "performance.json", "with_ms", "without_ms", "ratio")
    for kind in ("Compressed", "Stored"):
        times = progress[f"ExtractWithProgress/{kind}/iterations:9/real_time"]
        ratio = times["ratio"]  # the median of pairs taken one right after the other
        row(f"extract 256 MiB {kind.lower()}, with Save As's progress", f"{times['with_ms']:.0f} ms ({ratio:.3f} ×)",
            f"without progress: {times['without_ms']:.0f} ms", "≤ 1.05 ×", ratio <= 1.05)

    for typing in sorted(results.glob("typing-*.json")):
        typed = medians(typing)
        passed = passes(typing)
        failed = errors(typing)
        once_name = next(name for name in typed if name.startswith("ReadNamesOnce/"))
        setting = once_name.split("/", 1)[1]  # locale/names/word
        locale, names, word = setting.split("/")
        memchr = typed.get(f"MemchrNamesOnce/{setting}")
        if memchr is not None:
            row(f"the pass over {names}, {locale}", f"{typed[once_name]:.2f} ms ({typed[once_name] / memchr:.2f} ×)",
                f"memchr over the same bytes: {memchr:.2f} ms", "(for scale)", True)

        # Each figure against the passes taken between its own keystrokes (the pass measured once,
        # at the start, where a benchmark has none).
        def against_pass(label, name):
            if name in failed:
                row(label, f"failed: {failed[name]}", "", "≤ 3 × (2 ×)", False)
                return
            value = typed[name]
            once = passed.get(name, typed[once_name])
            row(label, f"{value:.2f} ms ({value / once:.2f} ×)", f"one pass over the names' text: {once:.2f} ms",
                "≤ 3 × (2 ×)", value / once <= 3)

        against_pass(f"“{word}” into an empty box, {names}, {locale}", f"WholeWord/{setting}")
        against_pass(f"2,250 characters pasted into an empty box, {names}, {locale}", f"Pasted/{setting}")
        for letters in range(1, len(word) + 1):
            against_pass(f"“{word[:letters]}” typed after “{word[:letters - 1]}”, {names}, {locale}",
                         f"Letter/{setting}/{letters}")
        for key in ("Down", "PageDown", "End", "Home", "Letter", "HeadingClick"):
            if f"ListKey/{key}" in typed:
                against_pass(f"list key: {key}, 1,000,000 rows", f"ListKey/{key}")

    memory = results / "memory.txt"
    per_entry = float(keyed_lines(memory, "memory_per_entry_bytes")[0][1])
    row("memory per entry beyond the names' text", f"{per_entry:.1f} bytes", "", "≤ 40 bytes", per_entry <= 40)
    for fields in keyed_lines(memory, "extract_peak_kib"):
        kind, small, large, difference = fields[1], fields[3], fields[5], int(fields[7])
        row(f"extraction peak, {kind}, 1 GiB", f"{large} KiB", f"1 MiB: {small} KiB", "within 300 KiB",
            abs(difference) <= 300)

    startup = {fields[1]: float(fields[2]) for fields in keyed_lines(results / "startup.txt", "startup_ms")}
    ours, minimal, same = startup["tolvik-unpacker"], startup["minimal_window"], startup["minimal_list_window"]
    row("start-up to a visible window", f"{ours:.0f} ms ({ours / minimal:.2f} ×)",
        f"minimal window: {minimal:.0f} ms", "≤ 1.5 ×", ours / minimal <= 1.5)
    row("start-up, against the same widgets", f"{ours:.0f} ms ({ours / same:.2f} ×)",
        f"table, label and line edit alone: {same:.0f} ms", "(for scale)", True)

    print("| what | figure | baseline (same run) | target | met |")
    print("|---|---|---|---|---|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
