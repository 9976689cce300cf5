#!/usr/bin/env python3
"""Checks of the benchmark runner's own logic: the working copy it times
writes on, the ratios and targets it prints, the growth table, how it reads
a finished run and an MCP session. CTest runs it as bench.runner."""

import contextlib
import io
import json
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run  # noqa: E402


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def append(path, text):
    with open(path, "a") as f:
        f.write(text)


class WorkingCopyTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.scratch.name, "data")
        write(os.path.join(self.data, "schema.md"), "# Schema\n")
        write(os.path.join(self.data, "relations.tsv"), "a\tuses\tb\t\n")
        for name in ("a", "b", "c"):
            write(os.path.join(self.data, "entities", name + ".md"), name)
        self.copy = run.WorkingCopy(self.data,
                                    os.path.join(self.scratch.name, "copy"))

    def tearDown(self):
        self.scratch.cleanup()

    def test_fresh_copy_equals_the_data_after_each_kind_of_change(self):
        def replace(path, text):
            write(path + ".tmp", text)
            os.replace(path + ".tmp", path)

        changes = [
            ("entity replaced", lambda d: replace(
                os.path.join(d, "entities", "a.md"), "changed")),
            ("entity removed", lambda d: os.unlink(
                os.path.join(d, "entities", "b.md"))),
            ("entity added", lambda d: write(
                os.path.join(d, "entities", "new.md"), "new")),
            ("folder in entities", lambda d: write(
                os.path.join(d, "entities", "sub", "x.md"), "x")),
            ("relations replaced", lambda d: replace(
                os.path.join(d, "relations.tsv"), "")),
            ("schema written in place", lambda d: append(
                os.path.join(d, "schema.md"), "more\n")),
            ("schema removed", lambda d: os.unlink(
                os.path.join(d, "schema.md"))),
            ("stray file", lambda d: write(os.path.join(d, "x.old"), "x")),
            ("stray folder", lambda d: write(
                os.path.join(d, "tmp", "y"), "y")),
            ("nothing", lambda d: None),
        ]
        expected = run.snapshot(self.data)
        for name, change in changes:
            with self.subTest(name):
                directory = self.copy.fresh()
                self.assertEqual(run.snapshot(directory), expected)
                change(directory)
                self.assertEqual(run.snapshot(self.copy.fresh()), expected)
        self.assertEqual(run.snapshot(self.data), expected)

    def test_entity_files_and_relations_are_links_to_the_originals(self):
        directory = self.copy.fresh()
        for name in ("entities/a.md", "entities/b.md", "entities/c.md",
                     "relations.tsv"):
            self.assertTrue(os.path.samefile(
                os.path.join(directory, name), os.path.join(self.data, name)))
        self.assertFalse(os.path.samefile(
            os.path.join(directory, "schema.md"),
            os.path.join(self.data, "schema.md")))

    def test_fingerprint_tells_a_write_into_a_linked_file(self):
        directory = self.copy.fresh()
        before = run.data_fingerprint(self.data)
        self.copy.fresh()
        self.assertEqual(run.data_fingerprint(self.data), before)
        for name in ("relations.tsv", "entities/b.md"):
            with self.subTest(name):
                fingerprint = run.data_fingerprint(self.data)
                append(os.path.join(directory, name), "x\n")
                self.assertNotEqual(run.data_fingerprint(self.data),
                                    fingerprint)


class Result:
    """A finished row as measure_rows leaves it."""

    def __init__(self, seconds, state="ok", peak_kib=0):
        self.measurement = run.Measurement()
        self.measurement.seconds = list(seconds)
        self.measurement.state = state
        self.measurement.peak_kib = peak_kib


def records_of(rows, data_bytes=1000):
    results = [({"name": name, "kind": kind}, Result(seconds, state,
                                                     peak).measurement)
               for name, kind, seconds, state, peak in rows]
    return {r["name"]: r for r in run.table_records(results, data_bytes)}


class TableRecordsTest(unittest.TestCase):
    TABLE = [
        ("cat (every file once)", None, [4.0, 4.0, 4.0], "ok", 0),
        (run.FLOOR_LIST_STAT, None, [0.2], "ok", 0),
        (run.FLOOR_ONE, None, [0.5], "ok", 0),
        (run.FLOOR_N, None, [0.3, 0.1, 0.2], "ok", 0),
        (run.FLOOR_WRITE, None, [0.25], "ok", 0),
        (run.LOAD, "load", [1.0, 3.0, 0.5], "ok", 2),
        (run.LOAD_ONE, "load one", [1.3], "ok", 1),
        ("rel hub", "read", [1.5], "ok", 0),
        ("lint", "lint", [2.0], "ok", 0),
        ("link part-of", "write", [3.0], "ok", 0),
        (run.MCP_CALL, "mcp", [0.3], "ok", 0),
        ("unlink", "write", [9.0], "failed", 0),
    ]

    def test_ratios_and_targets(self):
        records = records_of(self.TABLE)
        # (row, median, vs cat, vs floor, vs load, vs target)
        cases = [
            (run.LOAD, 1.0, 0.25, 5.0, None, 1.0 / (1.5 * 0.2)),
            (run.LOAD_ONE, 1.3, 1.3 / 4, 6.5, 1.3, 1.3 / (1.3 * 0.5)),
            ("rel hub", 1.5, 1.5 / 4, 7.5, 1.5, 1.5 / 1.2),
            ("lint", 2.0, 0.5, 10.0, 2.0, 2.0 / 1.5),
            ("link part-of", 3.0, 0.75, 15.0, 3.0, 3.0 / (1.0 + 2 * 0.25)),
            (run.MCP_CALL, 0.3, 0.075, 1.5, None, 0.3 / (1.5 * 0.2)),
            (run.FLOOR_N, 0.2, 0.05, 1.0, None, None),
        ]
        for name, median, cat, floor, load, target in cases:
            with self.subTest(name):
                record = records[name]
                self.assertAlmostEqual(record["median"], median)
                self.assertAlmostEqual(record["vsCat"], cat)
                self.assertAlmostEqual(record["vsFloor"], floor)
                for key, value in (("vsLoad", load), ("vsTarget", target)):
                    if value is None:
                        self.assertIsNone(record.get(key))
                    else:
                        self.assertAlmostEqual(record[key], value)

    def test_memory_against_the_directory_and_failed_rows(self):
        records = records_of(self.TABLE, data_bytes=1024)
        self.assertAlmostEqual(records[run.LOAD]["rssVsDir"], 2.0)
        self.assertIsNone(records[run.FLOOR_N].get("rssVsDir"))
        self.assertIsNone(records["unlink"]["median"])
        self.assertEqual(records["unlink"]["state"], "failed")

    def test_a_target_whose_reference_is_missing_is_left_blank(self):
        records = records_of([row for row in self.TABLE
                              if row[0] != run.FLOOR_WRITE])
        self.assertIn("link part-of", records)
        self.assertIsNone(records["link part-of"]["vsTarget"])
        self.assertIsNotNone(records["rel hub"]["vsTarget"])

    def test_the_targets_line_names_what_was_missed(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            run.print_targets(list(records_of(self.TABLE).values()))
        lines = output.getvalue().splitlines()
        # load 2.22x, load one 2.0x, rel 1.25x, lint 1.33x, link 1.5x over;
        # the MCP call 1.0x is met.
        self.assertEqual(lines[0], "targets: 1 of 6 rows met theirs; missed: "
                         "load; load, 1 thread, 1 core; rel hub; lint; "
                         "link part-of")
        self.assertEqual(lines[1], "peak memory (target 1.5x the directory): "
                         "load 2.05x, at most 2.05x (load): MISSED")


class GrowthTest(unittest.TestCase):
    def table(self, entities, load, lint=None):
        rows = [{"name": "load", "median": load}]
        rows.append({"name": "lint", "median": lint})
        return {"entities": entities, "bytes": entities * 700, "rows": rows,
                "commit": "abc", "cores": 15, "usable": 2, "pinned": "0,1",
                "runs": 3, "date": "2026-12-20T21:00"}

    def test_ratios_to_the_smallest_and_between_neighbours(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            run.print_growth([self.table(1000000, 12.0),
                              self.table(10000, 0.1, 0.3),
                              self.table(100000, 1.5, 2.0)])
        lines = output.getvalue().splitlines()
        self.assertEqual(lines[0], "| row | 10,000 | 100,000 | 1,000,000 | "
                         "100,000 / 10,000 | 1,000,000 / 10,000 | "
                         "1,000,000 / 100,000 |")
        self.assertIn("| entities | 10,000 | 100,000 | 1,000,000 | 10.0x | "
                      "100.0x | 10.0x |", lines)
        self.assertIn("| load | 100 ms | 1.50 s | 12.0 s | 15.0x | 120.0x | "
                      "8.0x |", lines)
        self.assertIn("| lint | 300 ms | 2.00 s | - | 6.7x | - | - |", lines)
        self.assertIn("10,000 entities: checkout abc, 15 cores (2 usable, "
                      "pinned to 0,1), up to 3 runs, 2026-12-20T21:00", lines)

    def test_saved_tables_are_read_back(self):
        with tempfile.TemporaryDirectory() as scratch:
            paths = []
            for table in (self.table(10000, 0.1), self.table(20000, 0.3)):
                paths.append(os.path.join(scratch, "%d.json" %
                                          table["entities"]))
                with open(paths[-1], "w") as f:
                    json.dump(table, f)
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                self.assertEqual(run.main(["--growth", ",".join(paths)]), 0)
        self.assertIn("| load | 100 ms | 300 ms | 3.0x |",
                      output.getvalue().splitlines())


class ReadingRunsTest(unittest.TestCase):
    def test_judge(self):
        row = {"word": "rel"}
        expecting = {"expect_error": "unknown command: no-such-command"}
        cases = [
            (row, 0, b"", ("ok", "")),
            (row, 1, b"vetkar: error: unknown command: rel (try --help)\n",
             ("not built", "")),
            (row, 1, b"vetkar: error: no entity x\n",
             ("failed", "vetkar: error: no entity x")),
            (row, -9, b"", ("failed", "killed by signal 9")),
            (row, 3, b"odd\n", ("failed", "exit status 3: odd")),
            ({"word": "lint"}, 1, b"", ("failed",
                                        "lint reported errors in the data")),
            (expecting, 1, b"vetkar: error: unknown command: "
                           b"no-such-command (try --help)\n", ("ok", "")),
            (expecting, 0, b"", ("failed", "")),
            (expecting, 1, b"vetkar: error: schema.md not found\n",
             ("failed", "vetkar: error: schema.md not found")),
        ]
        for row, status, stderr, expected in cases:
            with self.subTest(status=status, stderr=stderr):
                self.assertEqual(run.judge(row, status, stderr), expected)

    def test_mcp_session_replies(self):
        def reply(number, **result):
            return json.dumps({"jsonrpc": "2.0", "id": number,
                               "result": result})
        good = [reply(0, protocolVersion="2025-06-18"),
                reply(1, isError=False), reply(2, isError=False)]
        cases = [
            ("all answered", good, None),
            ("one missing", good[:2], "no answer to request 2"),
            ("tool error", good[:2] + [reply(2, isError=True, content=[
                {"type": "text", "text": "vetkar: error: no entity x\n"}])],
             "call 2: vetkar: error: no entity x"),
            ("protocol error", good[:2] + [json.dumps(
                {"jsonrpc": "2.0", "id": 2,
                 "error": {"code": -32602, "message": "unknown tool"}})],
             "request 2: unknown tool"),
            ("not JSON", good[:2] + ["{oops"],
             "a reply is not JSON: b'{oops\\n'"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "out")
            for name, lines, expected in cases:
                with self.subTest(name):
                    write(path, "".join(line + "\n" for line in lines))
                    self.assertEqual(run.mcp_session_problem(path, 2),
                                     expected)

    def test_a_warm_call_is_the_median_gap_after_the_first_call(self):
        # initialize at 0, the first call (a load) at 5, then three calls.
        cases = [([0, 5, 6, 8, 9], 1), ([0, 5, 5.5, 6.5], 0.75),
                 ([0.1, 0.2, 3.2], 3.0)]
        for stamps, expected in cases:
            with self.subTest(stamps=stamps):
                self.assertAlmostEqual(run.warm_call_seconds(stamps),
                                       expected)

    def test_an_mcp_session_waits_for_the_data_to_settle(self):
        wait = run.MCP_SETTLE_SECONDS
        cases = [("no write row yet", None, 100.0, 0.0),
                 ("a write row just ended", 100.0, 100.0, wait),
                 ("one second ago", 99.0, 100.0, wait - 1),
                 ("long ago", 10.0, 100.0, 0.0)]
        for name, last_write, now, expected in cases:
            with self.subTest(name):
                self.assertAlmostEqual(run.settle_wait(last_write, now),
                                       expected)

    def test_the_rounds_wait_after_a_write_row_only(self):
        slept = []
        table = [{"name": "read", "writes": False},
                 {"name": "mcp", "writes": False, "mcp": True},
                 {"name": "write", "writes": True}]
        clock = iter(range(1000))
        saved = (run.measure_once, run.measure_mcp_once, run.time.sleep,
                 run.time.monotonic, run.round_order)
        try:
            run.round_order = lambda count, attempt: list(range(count))
            run.measure_once = lambda *args: None
            run.measure_mcp_once = lambda *args: None
            run.time.sleep = slept.append
            # Each reading of the clock one second after the one before.
            run.time.monotonic = lambda: float(next(clock))
            run.measure_rows(table, "D", 2, None, "S", "O", {}, None, None,
                             {})
        finally:
            (run.measure_once, run.measure_mcp_once, run.time.sleep,
             run.time.monotonic, run.round_order) = saved
        # The first round's session follows no write; the second's is one
        # reading of the clock after the write row's end.
        self.assertEqual(slept, [0.0, run.MCP_SETTLE_SECONDS - 1])

    def test_each_round_runs_every_row_once_and_later_ones_shuffled(self):
        orders = [run.round_order(30, attempt) for attempt in range(5)]
        self.assertEqual(orders[0], list(range(30)))
        for order in orders:
            self.assertEqual(sorted(order), list(range(30)))
        # No row keeps the same neighbour before it in every later round.
        before = [{order[k]: order[k - 1] for k in range(1, 30)}
                  for order in orders[1:]]
        for row in range(30):
            self.assertGreater(len({b.get(row) for b in before}), 1)
        self.assertEqual(run.round_order(30, 3), orders[3])
        self.assertEqual(run.round_order(0, 2), [])

    def test_requests_of_a_session(self):
        lines = [json.loads(line) for line in
                 run.mcp_requests({"hub": "h"}, 3).splitlines()]
        self.assertEqual([line.get("method") for line in lines],
                         ["initialize", "notifications/initialized"] +
                         ["tools/call"] * 3)
        self.assertEqual([line.get("id") for line in lines[2:]], [1, 2, 3])
        self.assertEqual(lines[4]["params"],
                         {"name": "show", "arguments": {"id": "h"}})


def gone(pid):
    """Whether the process has ended (a zombie waiting for its parent
    counts: it runs no more)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except FileNotFoundError:
        return True


class RunnerTest(unittest.TestCase):
    @unittest.skipUnless(os.path.isdir("/proc"), "needs /proc")
    def test_a_timeout_kills_the_command_and_what_it_started(self):
        gnu_time = run.find_gnu_time()
        with tempfile.TemporaryDirectory() as scratch:
            pids = os.path.join(scratch, "pids")
            # The shell starts a child that would outlive it by ten minutes
            # and ends itself long after the timeout.
            argv = ["sh", "-c", 'sleep 600 & echo $$ $! > "$1"; sleep 30',
                    "sh", pids]
            for wrapper in [None] + ([gnu_time] if gnu_time else []):
                with self.subTest(gnu_time=wrapper):
                    runner = run.Runner(wrapper, timeout=1)
                    seconds, status, _, _ = runner.run(
                        argv, scratch, dict(os.environ),
                        os.path.join(scratch, "out"))
                    self.assertIsNone(status)
                    with open(pids) as f:
                        started = [int(word) for word in f.read().split()]
                    self.assertEqual(len(started), 2)
                    # SIGKILL is delivered at once, but the reparented
                    # children are reaped by init when it gets to them.
                    for _ in range(200):
                        if all(gone(pid) for pid in started):
                            break
                        time.sleep(0.05)
                    left = [pid for pid in started if not gone(pid)]
                    for pid in left:
                        os.kill(pid, 9)
                    self.assertEqual(left, [])

    def test_a_finished_run_reports_its_status_and_error_output(self):
        with tempfile.TemporaryDirectory() as scratch:
            out = os.path.join(scratch, "out")
            write(os.path.join(scratch, "in"), "three\nlines\nin\n")
            runner = run.Runner(None, timeout=300)
            _, status, peak, stderr = runner.run(
                ["sh", "-c", "wc -l; echo oops >&2; exit 3"], scratch,
                dict(os.environ), out, stdin_path=os.path.join(scratch, "in"))
            self.assertEqual((status, stderr), (3, b"oops\n"))
            self.assertGreater(peak, 0)
            with open(out) as f:
                self.assertEqual(f.read().strip(), "3")

    def test_lines_are_stamped_as_they_come(self):
        with tempfile.TemporaryDirectory() as scratch:
            out = os.path.join(scratch, "out")
            runner = run.Runner(run.find_gnu_time(), timeout=300)
            before = time.perf_counter()
            _, status, _, _, stamps = runner.run(
                ["sh", "-c", "echo one; echo two; echo three"], scratch,
                dict(os.environ), out, stamp_lines=True)
            after = time.perf_counter()
            self.assertEqual(status, 0)
            self.assertEqual(len(stamps), 3)
            self.assertEqual(stamps, sorted(stamps))
            self.assertTrue(before <= stamps[0] and stamps[-1] <= after)
            with open(out) as f:
                self.assertEqual(f.read(), "one\ntwo\nthree\n")


class ArgumentsTest(unittest.TestCase):
    def test_row_names_keep_a_comma_followed_by_a_space(self):
        self.assertEqual(run.row_names("load, 1 thread, 1 core,lint,rel hub"),
                         {"load, 1 thread, 1 core", "lint", "rel hub"})

    def test_sizes_and_cpus(self):
        self.assertEqual(run.size_list("10000,1000000=/d/big", "/d/data"),
                         [(10000, "/d/data-10000"), (1000000, "/d/big")])
        self.assertEqual(run.parse_cpus("0-2,5"), {0, 1, 2, 5})

    def test_runs_and_budget_by_size(self):
        cases = [([], 100000, (5, None)), ([], 1000000, (3, 60)),
                 (["--runs", "7"], 1000000, (7, 60)),
                 (["--row-budget", "10"], 10000, (5, 10)),
                 (["--smoke"], 1000, (1, None))]
        for argv, entities, expected in cases:
            with self.subTest(argv=argv, entities=entities):
                self.assertEqual(run.runs_for(run.parse_arguments(argv),
                                              entities), expected)

    def test_mcp_warm_calls_shrink_with_the_size(self):
        self.assertEqual([run.warm_calls(n) for n in
                          (1000, 100000, 400000, 1000000, 10000000)],
                         [20, 20, 10, 4, 4])


if __name__ == "__main__":
    unittest.main()
