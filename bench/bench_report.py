#!/usr/bin/env python3
"""The table scripts/bench prints: every benchmark's figures from one run, each ratio
taken between figures of that same run, each goal marked met or missed.

    python3 bench/bench_report.py build/default/bench-run
"""

import json
import pathlib
import sys

UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def google_benchmarks(path):
    """name -> entry (the median when repeated), times converted to milliseconds."""
    if not path.exists():
        return {}
    runs = {}
    for entry in json.loads(path.read_text())["benchmarks"]:
        if entry.get("error_occurred"):
            continue
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        scale = UNIT[entry.get("time_unit", "ns")]
        entry = dict(entry)
        entry["real_ms"] = entry["real_time"] * scale
        entry["cpu_ms"] = entry["cpu_time"] * scale
        runs[entry.get("run_name", entry["name"])] = entry
    return runs


def plain(path):
    return json.loads(path.read_text()) if path.exists() else {}


def ms(value):
    if value is None:
        return "-"
    if value >= 100:
        return f"{value:,.0f} ms"
    if value >= 1:
        return f"{value:.2f} ms"
    return f"{value * 1000:.1f} µs"


def main(folder):
    out = pathlib.Path(folder)
    decode = google_benchmarks(out / "kds_decode_bench.json")
    rules = google_benchmarks(out / "kds_board_rules_bench.json")
    intake = google_benchmarks(out / "kds_board_intake_bench.json")
    cards = google_benchmarks(out / "kds_ticket_card_bench.json")
    codec = google_benchmarks(out / "kds_codec_bench.json")
    screen = plain(out / "kds_dashboard_bench.json")
    display = plain(out / "kds_display_bench.json")
    pushed = plain(out / "kds_push_to_card_bench.json")
    start = plain(out / "kds_morning_start_bench.json")

    rows = []  # (section, figure, value, against, ratio, goal, verdict)

    def row(section, figure, value, against="", ratio=None, goal="", met=None):
        verdict = "" if met is None else ("met" if met else "MISSED")
        rows.append((section, figure, value, against, "" if ratio is None else f"{ratio:.3g}", goal, verdict))

    def get(runs, name):
        return runs.get(name)

    # The decode against simdjson's parse of the same bytes.
    d = get(decode, "DecodeVsParse/1000/manual_time/iterations:60") or next(
        (v for k, v in decode.items() if k.startswith("DecodeVsParse/1000")), None)
    if d:
        # The benchmark's own ratio: each repetition's median decode over its median parse.
        ratio = d.get("ratio", d["decode_ms"] / d["parse_ms"])
        row("decode", "decode of 1,000 tickets (9.9 MB), as the data source runs it", ms(d["decode_ms"]),
            f"simdjson parse {ms(d['parse_ms'])}", ratio, "< 1.5 × parse", ratio < 1.5)
    p, m = get(decode, "SimdjsonParse/1000"), get(decode, "Map/1000")
    if p and m:
        total = p["cpu_ms"] + m["cpu_ms"]
        row("decode", "parse + map of 1,000 tickets, CPU time on one thread", ms(total),
            f"simdjson parse {ms(p['cpu_ms'])}", total / p["cpu_ms"], "≤ 2 × parse", total / p["cpu_ms"] <= 2)
    # Linear in the payload: 5,000 tickets (48 MB) at most six times 1,000.
    d1, d5 = get(decode, "Decode/1000/real_time"), get(decode, "Decode/5000/real_time")
    if d1 and d5:
        row("decode", "decode of 5,000 tickets (48 MB), as the data source runs it", ms(d5["real_ms"]),
            f"1,000 tickets {ms(d1['real_ms'])}", d5["real_ms"] / d1["real_ms"], "≤ 6 × 1,000",
            d5["real_ms"] / d1["real_ms"] <= 6)
    r = get(decode, "ReleaseRetired/1000/iterations:20") or next(
        (v for k, v in decode.items() if k.startswith("ReleaseRetired/1000")), None)
    if r:
        row("decode", "a replaced 1,000-ticket board, on the UI thread", ms(r["real_ms"]), "", None, "< 1 ms",
            r["real_ms"] < 1)
    stall = next((v for k, v in decode.items() if k.startswith("UiStall/1000")), None)
    idle = next((v for k, v in decode.items() if k.startswith("UiIdle")), None)
    if stall:
        row("decode", "longest UI-thread gap while three 1,000-ticket fetches decode", ms(stall["ui_max_gap_ms"]),
            f"idle baseline {ms(idle['ui_max_gap_ms'])}" if idle else "",
            stall["ui_max_gap_ms"] / idle["ui_max_gap_ms"] if idle and idle["ui_max_gap_ms"] else None)

    # The board's rules and pagination against the decode of the same tickets.
    def against_decode(name, figure, goal_ms=None, goal=""):
        run = get(rules, name)
        n = name.rsplit("/", 1)[1]
        base = get(rules, f"Decode/{n}")
        if not run or not base:
            return
        row("rules", figure, ms(run["real_ms"]), f"decode of {int(n):,} {ms(base['real_ms'])}",
            run["real_ms"] / base["real_ms"], goal, None if goal_ms is None else run["real_ms"] < goal_ms)

    against_decode("Pipeline/current/300", "rebuild: search, order, pagination, totals, 300 current", 2, "< 2 ms")
    against_decode("Pipeline/history/2000", "the same in the history mode, 2,000 tickets, a new pagination")
    against_decode("ModeSwitch/history/2000", "switch to the history mode and its rebuild, 2,000 tickets", 1, "< 1 ms")
    against_decode("OneChanged/current/300", "rebuild with one changed card, 300 current", 0.2, "< 0.2 ms")
    against_decode("OneChanged/history/2000", "rebuild with one changed card, 2,000 in the history mode", 0.2,
                   "< 0.2 ms")
    against_decode("UnchangedRebuilt/current/300", "pagination with equal inputs in a new list, 300", 0.05,
                   "< 50 µs")
    # A keystroke searches the board's index, which the field's opening prepared; the plain search,
    # ticket by ticket, is what the index is checked against.
    base = get(rules, "Decode/3000")
    indexed = [(k, v) for k, v in rules.items() if k.startswith("SearchIndexed/")]
    if indexed and base:
        name, worst = max(indexed, key=lambda kv: kv[1]["real_ms"])
        row("rules", f"one keystroke of the search over 3,000, through the board's index (slowest: \"{name.split('/')[1]}\")",
            ms(worst["real_ms"]), f"decode of 3,000 {ms(base['real_ms'])}", worst["real_ms"] / base["real_ms"],
            "< 3 ms", worst["real_ms"] < 3)
    for name, figure in (("SearchIndexBuild/3000", "  the search field opened: the index of 3,000 prepared"),
                         ("SearchPushed/3000", "  a push changing one ticket, the field open: the search again")):
        run = get(rules, name)
        if run and base:
            row("rules", figure, ms(run["real_ms"]), f"decode of 3,000 {ms(base['real_ms'])}",
                run["real_ms"] / base["real_ms"])
    searches = [(k, v) for k, v in rules.items() if k.startswith("Search/")]
    if searches and base:
        name, worst = max(searches, key=lambda kv: kv[1]["real_ms"])
        row("rules", f"  the plain search, ticket by ticket, that the index is checked against (slowest: \"{name.split('/')[1]}\")",
            ms(worst["real_ms"]), f"decode of 3,000 {ms(base['real_ms'])}", worst["real_ms"] / base["real_ms"])

    # What a push and an offline action cost the UI thread, 300 current / 2,000 history.
    for name, figure, goal_ms in (
            ("SocketIntake/current:300/history:2000", "socket push updating an open ticket", 0.25),
            ("SocketIntakeFinishing/current:300/history:2000", "socket push finishing a ticket", 0.5)):
        run = get(intake, name)
        if run:
            row("intake", figure + ", 300 / 2,000", ms(run["real_ms"]),
                f"decode of that ticket {ms(run['decode_us'] / 1000)}", run["real_ms"] / (run["decode_us"] / 1000),
                f"< {goal_ms} ms", run["real_ms"] < goal_ms)
    for kind, figure in ((0, "a ticket marked done"), (1, "three lines of three tickets ready"),
                         (2, "a bistro group held"), (3, "a ticket marked cook"), (4, "a ticket held"),
                         (5, "a finished ticket reverted"), (6, "a line's note")):
        run = get(intake, f"OfflineAction/current:300/history:2000/kind:{kind}")
        if run:
            row("intake", f"offline action: {figure}, 300 / 2,000", ms(run["real_ms"]), "", None, "< 0.25 ms",
                run["real_ms"] < 0.25)

    # A busy shift on the shift's clock, and bad input: memory and the UI thread's longest gap.
    shift = next((v for k, v in intake.items() if k.startswith("BusyShift")), None)
    if shift:
        row("shift", "busy shift, 1,200 orders and 1,000 actions: resident growth after the first 200",
            f"{shift['rss_growth_mb']:.1f} MB", f"after 200 {shift['rss_after_200_mb']:.0f} MB", None, "< 10 MB",
            shift["rss_growth_mb"] < 10)
        row("shift", "  the longest a change kept the UI thread over the shift", ms(shift["max_gap_ms"]))
    for kind, figure in ((0, "a push of 1,000 tickets at once"), (1, "a board of 10,000 history tickets"),
                         (2, "a ticket with 500 lines")):
        run = next((v for k, v in intake.items() if k.startswith(f"BadInput/kind:{kind}")), None)
        if run:
            row("shift", f"bad input, {figure}: longest UI-thread gap", ms(run["max_gap_ms"]), "", None, "< 50 ms",
                run["max_gap_ms"] < 50)

    # The cards' presenters.
    for name, figure, goal_ms in (("Build/40", "forty cards built afresh", 16), ("Tick/40", "the one-second tick", 2),
                                  ("PushOne/40", "a push changing one card", 16),
                                  ("Selection/40", "a selection, every card again", 16)):
        run = get(cards, name)
        if run:
            row("cards", figure + " (presenters)", ms(run["real_ms"]), "", None, f"< {goal_ms} ms",
                run["real_ms"] < goal_ms)

    # The board screen drawn offscreen.
    if screen:
        push, grab = screen["push"], screen["grab"]
        row("screen", f"the frame after a push, {screen['cards']} cards (median; worst {ms(push['worst_ms'])})",
            ms(push["median_ms"]), f"grab alone {ms(grab['median_ms'])}", push["median_ms"] / grab["median_ms"],
            "< 16 ms", push["median_ms"] < 16)
        row("screen", "  the frame after a push, at its worst", ms(push["worst_ms"]), "", None, "< 8 ms",
            push["worst_ms"] < 8)
        row("screen", f"the one-second tick, to the frame (median; worst {ms(screen['tick']['worst_ms'])})",
            ms(screen["tick"]["median_ms"]))
        row("screen", "  the one-second tick's frame, at its worst", ms(screen["tick"]["worst_ms"]), "", None, "< 8 ms",
            screen["tick"]["worst_ms"] < 8)
        row("screen", "the one-second tick, the cards' work alone (median)", ms(screen["tick_alone"]["median_ms"]),
            "", None, "< 2 ms", screen["tick_alone"]["median_ms"] < 2)
        row("screen", f"idle CPU, forty cards ticking, {screen['idle_seconds']:.0f} s",
            f"{screen['idle_cpu_percent']:.2f} %", "", None, "< 2 % of a core", screen["idle_cpu_percent"] < 2)

    # The whole program.
    if display:
        row("display", f"launch to the login page's first frame (median of {display['launch_runs']}; "
            f"first {ms(display['launch_first_ms'])}, worst {ms(display['launch_worst_ms'])})",
            ms(display["launch_median_ms"]), "", None, "< 1 s", display["launch_median_ms"] < 1000)
        board, samples = display["board"], display["sample_board"]
        row("display", f"peak memory, signed in, {display['current_tickets']} current and "
            f"{display['history_tickets']:,} history tickets", f"{board['peak_rss_mb']:.0f} MB",
            f"sample board {samples['peak_rss_mb']:.0f} MB", board["peak_rss_mb"] / samples["peak_rss_mb"],
            "< 150 MB", board["peak_rss_mb"] < 150)
        row("display", f"  resident after {display['idle_seconds']:.0f} s idle: anonymous / files",
            f"{board['rss_anon_mb']:.0f} / {board['rss_file_mb']:.0f} MB",
            f"sample board {samples['rss_anon_mb']:.0f} / {samples['rss_file_mb']:.0f} MB")
        row("display", f"idle CPU of that display over {display['idle_seconds']:.0f} s",
            f"{board['idle_cpu_percent']:.2f} %", f"sample board {samples['idle_cpu_percent']:.2f} %")

    # A pushed order, from the back office's write to the frame that draws its card.
    if pushed:
        tickets = f"{pushed['current_tickets']} / {pushed['history_tickets']:,}"
        whole = pushed["push"]
        row("push", f"a pushed order to its card drawn, {tickets} (median of {pushed['pushes']})", ms(whole["median_ms"]),
            "", None, "< 16 ms", whole["median_ms"] < 16)
        row("push", f"  the same, 99th percentile (worst {ms(whole['worst_ms'])})", ms(whole["p99_ms"]), "", None,
            "< 50 ms", whole["p99_ms"] < 50)
        row("push", "  the write to the board's new state (median)", ms(pushed["to_board"]["median_ms"]))
        row("push", "  the new state to the first frame holding the card (median)", ms(pushed["to_scene"]["median_ms"]))
        row("push", "  that frame to the first that draws the card (median)", ms(pushed["to_drawn"]["median_ms"]))
        row("push", f"  the UI thread's longest gap during a push (99th percentile; worst "
            f"{ms(pushed['ui_gap']['worst_ms'])})", ms(pushed["ui_gap"]["p99_ms"]))
        for key, page in (("bad_input_first_page", "first"), ("bad_input_last_page", "last")):
            bad = pushed[key]
            row("push", f"bad input, a push of {bad['tickets']:,} orders, the {page} page shown: longest UI-thread gap",
                ms(bad["max_gap_ms"]), "board shown" if bad["board_shown"] else "BOARD NOT SHOWN", None, "< 50 ms",
                bad["max_gap_ms"] < 50 and bad["board_shown"])

    # A morning start: the display as a program, from its start to the first card drawn.
    if start:
        runs = start["runs"]
        for key, figure in (("answering", "back office answering"), ("down", "back office down, the saved board")):
            f = start[key]
            row("start", f"morning start to the first card, {figure} (median of {runs}; first {ms(f['first_ms'])}, "
                f"worst {ms(f['worst_ms'])})", ms(f["median_ms"]), f"UI-thread gap {ms(f['max_gap_ms'])}", None,
                "< 1 s", f["median_ms"] < 1000)
        history = f"{start['bad_input_history_tickets']:,}"
        for key, figure in (("large_answering", "back office answering"), ("large_down", "back office down")):
            f = start[key]
            row("start", f"bad input, a board of {history} history tickets, {figure}: longest UI-thread gap",
                ms(f["max_gap_ms"]), f"first card {ms(f['median_ms'])}", None, "< 50 ms", f["max_gap_ms"] < 50)

    # The method codec: no goal of its own beyond staying linear in the entries.
    for name, figure in (("DecodeMap/1000", "decode, map of 1,000 keys"), ("DecodeMap/10000", "decode, map of 10,000 keys"),
                         ("DecodeMap/100000", "decode, map of 100,000 keys"),
                         ("DecodeList/100000", "decode, list of 100,000 integers"),
                         ("EncodeMap/100000", "encode, map of 100,000 keys")):
        run = get(codec, name)
        if run:
            row("codec", figure, ms(run["real_ms"]))
    small, large = get(codec, "DecodeMap/10000"), get(codec, "DecodeMap/100000")
    if small and large:
        row("codec", "decode, 10 times the keys (10,000 to 100,000): time ×",
            f"{large['real_ms'] / small['real_ms']:.1f}", "", None, "≈ 10 (linear; 100 when quadratic)",
            large["real_ms"] / small["real_ms"] < 30)

    # The machine and its load.
    for line in (out / "machine.txt").read_text().splitlines():
        key, _, value = line.partition(" ")
        print(f"{key + ':':10} {value}")
    loads = [line.split() for line in (out / "load.txt").read_text().splitlines()] if (out / "load.txt").exists() else []
    if loads:
        ones = [float(parts[1]) for parts in loads]
        print(f"{'load:':10} 1-minute load average {min(ones):.1f} to {max(ones):.1f} over the run "
              f"(at the start {loads[0][1]} {loads[0][2]} {loads[0][3]})")
    print()

    headers = ("", "figure", "value", "against (same run)", "ratio", "goal", "")
    widths = [max(len(str(r[i])) for r in rows + [headers]) for i in range(len(headers))]
    line = "  ".join(h.ljust(w) for h, w in zip(headers, widths))
    print(line.rstrip())
    print("-" * len(line.rstrip()))
    for r in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
    missed = [r for r in rows if r[6] == "MISSED"]
    print()
    print(f"{len(rows)} figures, {sum(1 for r in rows if r[6])} with a goal, {len(missed)} missed.")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/default/bench-run")
