#!/usr/bin/env python3
"""Times vetkar's commands on a large synthetic data directory.

    bench/run.sh [--smoke] [--runs N] [--entities N] [--relations M]
                 [--data DIR] [--out DIR] [--vetkar PATH --generator PATH]
                 [--floor PATH] [--mcp PATH] [--rows A,B] [--pin CPUS]
                 [--timeout S] [--row-budget S] [--save FILE]
                 [--sizes N[=DIR],...] [--growth A.json,B.json,...]
                 [--compare-with OLD_VETKAR]

Builds the tool, its MCP server, the generator and the floor program
(Release, in build-bench/), writes the data directory when it is missing or
was made by another generator or for other sizes, and prints one table row
per command: the median wall time, its ratios to reading every file with
cat, to the lean read on N threads and to load, the target the row is held
to and how far it is from it, and the peak resident memory. A command that
this build does not have yet shows "not built".

Commands that change files run on a copy of the directory that is made
fresh before the clock starts. Its entity files and relations.tsv are hard
links to the originals, which is safe because vetkar never writes a file in
place (it writes a new file and renames it over the old one); the run checks
at the end that no original changed.

With --compare-with, nothing is timed: every row runs once with each of the
two binaries, each time on a fresh copy of the data at the same path, and any
difference in standard output, standard error, exit status or the files left
in the directory is reported.

Only the Python standard library is used.
"""

import argparse
import datetime
import hashlib
import json
import os
import random
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GENERATOR_SOURCE = os.path.join(ROOT, "bench", "generate.cpp")
# Above this many entities a row runs fewer times by default, so that the
# 1,000,000-entity table finishes in well under half an hour.
LARGE = 500000


def parse_arguments(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--smoke", action="store_true",
                        help="1,000 entities, 10,000 relations, one run each; "
                             "fails when a built command fails")
    parser.add_argument("--runs", type=int,
                        help="runs per command (default 5; 3 above %d "
                             "entities)" % LARGE)
    parser.add_argument("--entities", type=int)
    parser.add_argument("--relations", type=int)
    parser.add_argument("--data", help="data directory (default bench/data)")
    parser.add_argument("--out", help="where the first run of each row "
                                      "leaves its output (default DATA.out)")
    parser.add_argument("--vetkar", help="use this vetkar binary, build nothing")
    parser.add_argument("--generator",
                        help="use this vetkar_bench_generate binary")
    parser.add_argument("--floor",
                        help="use this vetkar_bench_floor binary (default: "
                             "the one beside the generator, when there)")
    parser.add_argument("--mcp",
                        help="use this vetkar-mcp binary (default: the one "
                             "beside vetkar, when there)")
    parser.add_argument("--part-of-chain", type=int, metavar="L",
                        help="time load, lint and lint --clean on a part-of "
                             "chain of L links with a side branch at each "
                             "(--entities concepts in all)")
    parser.add_argument("--rows", help="comma-separated row names to run")
    parser.add_argument("--pin", metavar="CPUS",
                        help="run everything on these processors only, as "
                             "taskset -c would (e.g. 0,1 or 0-1)")
    parser.add_argument("--timeout", type=float, default=300, metavar="S",
                        help="a run that takes longer is killed and its row "
                             "marked (default 300)")
    parser.add_argument("--row-budget", type=float, metavar="S",
                        help="stop repeating a row once its runs took this "
                             "long (default: none; 60 above %d entities)" %
                             LARGE)
    parser.add_argument("--save", metavar="FILE",
                        help="also write the table as JSON, for --growth")
    parser.add_argument("--sizes", metavar="N[=DIR],...",
                        help="run the table at each of these entity counts "
                             "(ten relations an entity; data in DIR or "
                             "DATA-N) and print the growth between them")
    parser.add_argument("--growth", metavar="A.json,B.json,...",
                        help="time nothing: print the growth table of tables "
                             "saved with --save")
    parser.add_argument("--compare-with", metavar="OLD_VETKAR",
                        help="run every row once with this binary and once "
                             "with the one under test and report differences")
    arguments = parser.parse_args(argv)
    if (arguments.vetkar is None) != (arguments.generator is None):
        parser.error("--vetkar and --generator go together")
    if arguments.smoke:
        arguments.runs = arguments.runs or 1
        arguments.entities = arguments.entities or 1000
        arguments.relations = arguments.relations or 10000
        arguments.data = arguments.data or os.path.join(ROOT, "bench",
                                                        "data-smoke")
    if arguments.part_of_chain:
        arguments.entities = arguments.entities or 2 * arguments.part_of_chain
        arguments.relations = 0
    arguments.entities = arguments.entities or 100000
    if arguments.relations is None:
        arguments.relations = 10 * arguments.entities
    arguments.data = os.path.abspath(
        arguments.data or os.path.join(ROOT, "bench", "data"))
    return arguments


def runs_for(arguments, entities):
    """Runs a row gets and the time after which it stops repeating."""
    large = entities > LARGE
    runs = arguments.runs or (3 if large else 5)
    budget = arguments.row_budget
    if budget is None and large:
        budget = 60
    return runs, budget


def usable_cpus():
    """The processors this process may run on."""
    if hasattr(os, "sched_getaffinity"):
        return os.sched_getaffinity(0)
    return set(range(os.cpu_count() or 1))


def parse_cpus(text):
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def build():
    """Builds vetkar, vetkar-mcp (when its JSON library is there), the
    generator and the floor program in Release; returns the first two
    paths."""
    build_dir = os.path.join(ROOT, "build-bench")
    log_path = os.path.join(tempfile.gettempdir(), "vetkar-bench-build.log")
    with open(log_path, "w") as log:
        for command in (
            ["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja",
             "-DCMAKE_BUILD_TYPE=Release", "-DVETKAR_BUILD_TESTS=OFF"],
            ["cmake", "--build", build_dir],
        ):
            if subprocess.call(command, stdout=log, stderr=subprocess.STDOUT):
                sys.stderr.write(open(log_path).read())
                sys.exit("bench: build failed: " + " ".join(command))
    return (os.path.join(build_dir, "vetkar"),
            os.path.join(build_dir, "vetkar_bench_generate"))


def info_path(data):
    return data.rstrip("/") + ".json"


def load_json(path):
    with open(path) as f:
        return json.load(f)


def generator_source_digest():
    with open(GENERATOR_SOURCE, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def ensure_data(data, entities, relations, chain, generator):
    """Generates the data directory unless an up-to-date one is there. A
    directory is up to date when it was made for the same sizes by the same
    generator source; one made before the runner noted the source is taken
    as it is."""
    path = info_path(data)
    if os.path.isdir(data) and os.path.isfile(path):
        info = load_json(path)
        made_by = info.get("generatorSource")
        fresh = (info.get("requestedEntities") == entities and
                 info.get("chain") == chain and
                 (chain or info.get("requestedRelations") == relations) and
                 made_by in (None, generator_source_digest()))
        if fresh:
            return info
        print("bench: data in %s is stale; generating it again" % data,
              flush=True)
    elif os.path.isdir(data) and os.listdir(data):
        sys.exit("bench: %s holds files but no %s: not a generated "
                 "directory, left alone" % (data, path))
    shutil.rmtree(data, ignore_errors=True)
    print("bench: generating %d entities and %d relations in %s" %
          (entities, relations, data), flush=True)
    shape = (["--part-of-chain", str(chain)] if chain else
             ["--relations", str(relations)])
    subprocess.check_call(
        [generator, "--entities", str(entities)] + shape +
        ["--info", path, data], stdout=subprocess.DEVNULL)
    info = load_json(path)
    info["generatorSource"] = generator_source_digest()
    with open(path, "w") as f:
        json.dump(info, f, indent=2)
        f.write("\n")
    return info


class WorkingCopy:
    """A copy of the data directory for the rows that write. Entity files
    and relations.tsv are hard links, schema.md a copy. Since vetkar
    replaces a file rather than writing into it, a changed file is a new
    inode in the copy, so the copy is made fresh again by relinking just
    those: at 1,000,000 entities that is a listing instead of a million
    links. A linked relations.tsv also spares each write row the disk
    writing back a fresh copy of half a gigabyte while it is timed.
    `data_fingerprint` checks that nothing wrote into a linked file."""

    def __init__(self, data, copy):
        self.data, self.copy = data, copy
        self.originals = None
        self.copied = {}

    def _original_inodes(self):
        if self.originals is None:
            with os.scandir(os.path.join(self.data, "entities")) as entries:
                self.originals = {e.name: e.inode() for e in entries}
        return self.originals

    def fresh(self):
        originals = self._original_inodes()
        source = os.path.join(self.data, "entities")
        target = os.path.join(self.copy, "entities")
        if not os.path.isdir(target) or os.path.islink(target):
            shutil.rmtree(self.copy, ignore_errors=True)
            os.makedirs(target)
            self.copied = {}
        with os.scandir(self.copy) as entries:
            for entry in entries:
                if entry.name in ("entities", "schema.md", "relations.tsv"):
                    continue
                if entry.is_dir(follow_symlinks=False):
                    shutil.rmtree(entry.path)
                else:
                    os.unlink(entry.path)
        for name in ("schema.md", "relations.tsv"):
            path = os.path.join(self.copy, name)
            now = stamp(path)
            if now is None or self.copied.get(name) != now:
                if os.path.lexists(path):
                    os.unlink(path)
                original = os.path.join(self.data, name)
                if name == "relations.tsv":
                    os.link(original, path)
                else:
                    shutil.copyfile(original, path)
                    # As old as the original: the rows time commands on
                    # the directory as it rests.
                    info = os.stat(original)
                    os.utime(path, ns=(info.st_atime_ns, info.st_mtime_ns))
                self.copied[name] = stamp(path)
        present = set()
        with os.scandir(target) as entries:
            for entry in entries:
                if (originals.get(entry.name) == entry.inode() and
                        entry.is_file(follow_symlinks=False)):
                    present.add(entry.name)
                elif entry.is_dir(follow_symlinks=False):
                    shutil.rmtree(entry.path)
                else:
                    os.unlink(entry.path)
        for name in originals:
            if name not in present:
                os.link(os.path.join(source, name), os.path.join(target, name))
        return self.copy


def stamp(path):
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return None
    return (info.st_ino, info.st_size, info.st_mtime_ns, info.st_ctime_ns)


def data_fingerprint(data):
    """Sizes and modification times of the files the working copy links to:
    changes when one is written in place, which would also change the
    hard-linked original."""
    total = 0
    with os.scandir(os.path.join(data, "entities")) as entries:
        for entry in entries:
            info = entry.stat()
            total = hash((total, entry.name, info.st_size, info.st_mtime_ns))
    info = os.stat(os.path.join(data, "relations.tsv"))
    return hash((total, info.st_size, info.st_mtime_ns))


class Measurement:
    def __init__(self):
        self.seconds = []
        self.peak_kib = 0
        self.state = "ok"
        self.detail = ""
        self.lines = None
        self.spent = 0.0

    def median(self):
        return statistics.median(self.seconds) if self.ok() else None

    def ok(self):
        return self.state == "ok" and bool(self.seconds)


def find_gnu_time():
    """GNU time, which reports the peak resident size of exactly the command
    it runs. Without it the peak comes from wait4, whose figure includes the
    memory of this Python process at the fork (about 10 to 20 MiB)."""
    path = shutil.which("time") or "/usr/bin/time"
    if os.path.isfile(path) and os.access(path, os.X_OK):
        probe = subprocess.run([path, "-f", "%M", "true"],
                               capture_output=True, text=True)
        if probe.returncode == 0 and probe.stderr.strip().isdigit():
            return path
    return None


def install_gnu_time():
    """Installs Debian's time package when possible; returns its path."""
    if find_gnu_time() is None and hasattr(os, "geteuid") and \
            os.geteuid() == 0 and shutil.which("apt-get"):
        print("bench: installing GNU time (Debian package time)",
              file=sys.stderr, flush=True)
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        if subprocess.call(["apt-get", "install", "-y", "-qq", "time"],
                           env=env, **quiet) != 0:
            subprocess.call(["apt-get", "update", "-qq"], env=env, **quiet)
            subprocess.call(["apt-get", "install", "-y", "-qq", "time"],
                            env=env, **quiet)
    return find_gnu_time()


class Runner:
    """Starts the measured programs: the clock, the timeout, the memory."""

    def __init__(self, gnu_time, timeout):
        self.gnu_time, self.timeout = gnu_time, timeout

    def run(self, argv, cwd, env, stdout_path, stdin_path=None, cpus=None,
            stamp_lines=False):
        """Runs argv; returns (seconds, exit status, peak RSS in KiB,
        stderr), and with `stamp_lines` also the moment each line of its
        standard output came. The status is negative for a signal and None
        for a timeout. The clock is this process's; GNU time, when given,
        only reports the memory. With `cpus` the program runs on those
        processors only."""
        with open(stdout_path, "wb") as out, tempfile.TemporaryFile() as err, \
                tempfile.NamedTemporaryFile("r") as memory, \
                open(stdin_path or os.devnull, "rb") as stdin:
            command = argv
            if self.gnu_time:
                command = [self.gnu_time, "-f", "%M", "-o", memory.name] + argv
            # The child takes the affinity it is forked with; setting ours
            # around the start costs the measured program no extra exec.
            cpus = cpus if hasattr(os, "sched_setaffinity") else None
            allowed = os.sched_getaffinity(0) if cpus else None
            if cpus:
                os.sched_setaffinity(0, cpus)
            try:
                start = time.perf_counter()
                # Its own session, so that a timeout kills the command and
                # not only the GNU time around it.
                process = subprocess.Popen(
                    command, cwd=cwd, env=env,
                    stdout=subprocess.PIPE if stamp_lines else out,
                    stderr=err, stdin=stdin, start_new_session=True)
            finally:
                if cpus:
                    os.sched_setaffinity(0, allowed)
            expired = threading.Event()

            def kill():
                expired.set()
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            timer = threading.Timer(self.timeout, kill)
            timer.start()
            stamps = []
            if stamp_lines:
                for line in process.stdout:
                    stamps.append(time.perf_counter())
                    out.write(line)
                process.stdout.close()
            # wait4 rather than Popen.wait: it also reports the child's own
            # resource use, whose ru_maxrss is the peak resident size in KiB.
            _, status, usage = os.wait4(process.pid, 0)
            seconds = time.perf_counter() - start
            timer.cancel()
            process.returncode = os.waitstatus_to_exitcode(status)
            if expired.is_set():
                return (seconds, None, 0, b"") + ((stamps,) if stamp_lines
                                                  else ())
            status = process.returncode
            peak = usage.ru_maxrss
            if self.gnu_time:
                report = memory.read().split()
                peak = int(report[-1]) if report and report[-1].isdigit() else 0
                if status > 128 and any("signal" in word for word in report):
                    status = -(status - 128)
            err.seek(0)
            return (seconds, status, peak, err.read()) + (
                (stamps,) if stamp_lines else ())


def judge(row, status, stderr):
    """Whether a finished run did what the row expects: (state, detail)."""
    text = stderr.decode("utf-8", "replace")
    first_error = next((line for line in text.splitlines()
                        if line.startswith("vetkar: error: ")), "")
    word = row.get("word")
    if (word and status == 1 and
            first_error.startswith("vetkar: error: unknown command: " +
                                   word + " ")):
        return "not built", ""
    expected = row.get("expect_error")
    if expected:
        if not first_error.startswith("vetkar: error: " + expected):
            return "failed", first_error or text
        return "ok", ""
    if status != 0:
        if status < 0:
            return "failed", "killed by signal %d" % -status
        if first_error:
            return "failed", first_error
        if word == "lint":
            return "failed", "lint reported errors in the data"
        first_line = text.strip().splitlines()[:1]
        return "failed", "exit status %d%s" % (
            status, (": " + first_line[0]) if first_line else "")
    return "ok", ""


def measure_once(row, attempt, result, data, scratch, out_dir, env, runner,
                 copy):
    """One run of a table row, added to its result; a run that fails or
    times out ends the row."""
    directory = copy.fresh() if row["writes"] else data
    stdout_path = os.path.join(out_dir, row["name"] + ".out")
    seconds, status, peak, stderr = runner.run(
        row["argv"](directory), row.get("cwd", scratch),
        row.get("env", env), stdout_path, stdin_path=row.get("stdin"),
        cpus=row.get("cpus"))
    result.spent += seconds
    if attempt == 0:
        with open(os.path.join(out_dir, row["name"] + ".err"), "wb") as f:
            f.write(stderr)
        with open(stdout_path, "rb") as f:
            result.lines = f.read().count(b"\n")
    if status is None:
        result.state = "timeout"
        result.detail = "killed after %g s" % runner.timeout
        return
    result.state, result.detail = judge(row, status, stderr)
    if result.state == "ok":
        result.seconds.append(seconds)
        result.peak_kib = max(result.peak_kib, peak)


def measure(row, data, runs, budget, scratch, out_dir, env, runner, copy):
    """Runs one table row up to `runs` times (fewer once `budget` seconds
    have gone into it)."""
    return measure_rows([row], data, runs, budget, scratch, out_dir, env,
                        runner, copy, None)[0][1]


def round_order(count, attempt):
    """The order of the rows in round `attempt`: the table's in the first,
    a shuffle of it, the same in every bench run, in each later one. A row
    that always followed the same one would carry what that one leaves
    behind (dirty pages of a write, a page cache just thinned, memory just
    handed back) into every one of its runs."""
    order = list(range(count))
    if attempt > 0:
        random.Random(attempt).shuffle(order)
    return order


def measure_rows(table, data, runs, budget, scratch, out_dir, env, runner,
                 copy, info):
    """Runs the rows in rounds, each row once a round, so that a change in
    the machine's load between rounds moves every row alike and the ratios
    within the table stay fair. A row leaves the rounds when it fails, times
    out or has used up `budget` seconds."""
    results = [(row, Measurement()) for row in table]
    last_write = None
    for attempt in range(runs):
        for at in round_order(len(results), attempt):
            row, result = results[at]
            if result.state != "ok" or (attempt > 0 and budget is not None and
                                        result.spent >= budget):
                continue
            print("bench: %s %s (run %d of %d)" % (
                time.strftime("%H:%M:%S"), row["name"], attempt + 1, runs),
                file=sys.stderr, flush=True)
            if row.get("mcp"):
                time.sleep(settle_wait(last_write, time.monotonic()))
                measure_mcp_once(row, attempt, result, data, scratch, out_dir,
                                 env, runner, info)
            else:
                measure_once(row, attempt, result, data, scratch, out_dir,
                             env, runner, copy)
                if row["writes"]:
                    last_write = time.monotonic()
    return results


# The working copy's entity files and relations.tsv are links to the data's:
# linking one again, or a write in the copy dropping one, gives the original
# file a new status change time. vetkar-mcp does not keep a Store whose files changed within
# the last 2 seconds (their time stamps might not show a change made at
# once after), so a session started sooner after a write row would load at
# every call although nobody changed the data.
MCP_SETTLE_SECONDS = 2.5


def settle_wait(last_write, now):
    """How long to wait before an mcp session so that no data file was
    touched by the working copy within MCP_SETTLE_SECONDS: `last_write` is
    when the last write row ended (None: none ran yet), on the clock of
    `now`."""
    if last_write is None:
        return 0.0
    return max(0.0, last_write + MCP_SETTLE_SECONDS - now)


def mcp_requests(info, calls):
    """A session: initialize, then `calls` show calls of one entity."""
    lines = [
        {"jsonrpc": "2.0", "id": 0, "method": "initialize",
         "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                    "clientInfo": {"name": "vetkar-bench", "version": "1"}}},
        {"jsonrpc": "2.0", "method": "notifications/initialized"},
    ]
    for number in range(1, calls + 1):
        lines.append({"jsonrpc": "2.0", "id": number, "method": "tools/call",
                      "params": {"name": "show",
                                 "arguments": {"id": info["hub"]}}})
    return "".join(json.dumps(line) + "\n" for line in lines)


def mcp_session_problem(stdout_path, calls):
    """What is wrong with a session's replies, or None: every call must have
    its own successful answer."""
    answered = set()
    with open(stdout_path, "rb") as f:
        for line in f:
            try:
                reply = json.loads(line)
            except ValueError:
                return "a reply is not JSON: %r" % line[:80]
            if "error" in reply:
                return "request %s: %s" % (reply.get("id"),
                                           reply["error"].get("message"))
            result = reply.get("result", {})
            if result.get("isError"):
                text = result.get("content", [{}])[0].get("text", "")
                return "call %s: %s" % (reply.get("id"), text.strip())
            answered.add(reply.get("id"))
    missing = set(range(calls + 1)) - answered
    if missing:
        return "no answer to request %d" % min(missing)
    return None


def warm_calls(entities):
    """How many calls a session makes beyond its first: enough for a steady
    median, few enough at 1,000,000 entities."""
    return max(4, min(20, 4000000 // max(entities, 1)))


def warm_call_seconds(stamps):
    """The time of one call on the warm store, from the moments the replies
    came: the initialize reply, the first call's (which loaded the Store),
    then the warm calls', each the gap after the reply before it."""
    gaps = [after - before for before, after in zip(stamps[1:], stamps[2:])]
    return statistics.median(gaps)


def measure_mcp_once(row, attempt, result, data, scratch, out_dir, env,
                     runner, info):
    """One session of vetkar-mcp: initialize, then 1 + W show calls all sent
    at once. The server answers them in turn, so the gap between two replies
    is what one call cost; the first call loads the Store and the W after it
    find the files unchanged. The run's figure is the median of those W
    gaps (the row's median is the median over the runs)."""
    calls = 1 + row["warm calls"]
    session = os.path.join(scratch, "mcp-%d.jsonl" % calls)
    if not os.path.exists(session):
        with open(session, "w") as f:
            f.write(mcp_requests(info, calls))
    stdout_path = os.path.join(out_dir, row["name"] + ".out")
    seconds, status, peak, stderr, stamps = runner.run(
        row["argv"](data), scratch, env, stdout_path, stdin_path=session,
        stamp_lines=True)
    result.spent += seconds
    if status is None:
        result.state = "timeout"
        result.detail = "killed after %g s" % runner.timeout
        return
    problem = mcp_session_problem(stdout_path, calls)
    if status != 0 or problem:
        text = stderr.decode("utf-8", "replace").strip()
        result.state = "failed"
        result.detail = problem or "exit status %d: %s" % (status, text)
        return
    if attempt == 0:
        result.lines = len(stamps)
    result.peak_kib = max(result.peak_kib, peak)
    result.seconds.append(warm_call_seconds(stamps))


def make_prefs_checkout(scratch, remote):
    """A git checkout whose origin is the generated context project."""
    checkout = os.path.join(scratch, "checkout")
    os.makedirs(checkout, exist_ok=True)
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    try:
        subprocess.check_call(["git", "init", "-q", checkout], **quiet)
        subprocess.check_call(["git", "-C", checkout, "remote", "add", "origin",
                               remote], **quiet)
    except (OSError, subprocess.CalledProcessError):
        pass  # prefs then runs without a project, which still times it
    return checkout


LOAD = "load"
LOAD_ONE = "load, 1 thread, 1 core"
FLOOR_LIST_STAT = "floor: list + stat"
FLOOR_ONE = "floor: read, 1 thread, 1 core"
FLOOR_N = "floor: read, N threads"
FLOOR_WRITE = "floor: write + fsync"
MCP_CALL = "mcp call, warm store (show)"


def times(factor, reference, short):
    return ("%gx %s" % (factor, short),
            lambda medians: factor * medians[reference])


# The target each kind of row is held to, as a label and the time it
# allows given the medians of the table.
TARGETS = {
    "load": times(1.5, FLOOR_N, "read N"),
    "load one": times(1.3, FLOOR_ONE, "read 1"),
    "read": times(1.2, LOAD, "load"),
    "lint": times(1.5, LOAD, "load"),
    "write": ("load + 2x write", lambda medians: medians[LOAD] +
              2 * medians[FLOOR_WRITE]),
    "mcp": times(1.5, FLOOR_LIST_STAT, "list + stat"),
}


def rows(vetkar, info, scratch, env, one_cpu, mcp=None):
    """The table: name, argv for a data directory, whether it writes, and
    the kind of target it is held to."""
    def command(*words):
        return lambda directory: [vetkar, "--dir", directory, *words]

    one_thread = dict(env, VETKAR_THREADS="1")
    loads = [
        {"name": LOAD, "argv": command("no-such-command"), "kind": "load",
         "expect_error": "unknown command: no-such-command"},
        {"name": LOAD_ONE, "argv": command("no-such-command"),
         "kind": "load one", "env": one_thread, "cpus": {one_cpu},
         "expect_error": "unknown command: no-such-command"},
    ]
    if info.get("shape") == "chain":
        table = loads + [
            {"name": "lint", "argv": command("lint"), "kind": "lint"},
            {"name": "lint --clean", "argv": command("lint", "--clean"),
             "writes": True, "kind": "lint"},
        ]
    else:
        context_env = dict(env, MEMORY_PERSON=info["person"],
                           VETKAR_MACHINE=info["machine"])
        checkout = make_prefs_checkout(scratch, info["remote"])
        in_context = {"env": context_env, "cwd": checkout}
        body = os.path.join(scratch, "body.md")
        with open(body, "w") as f:
            f.write("Written by the benchmark.\n\n- One line of a list.\n")
        reads = [
            {"name": "rel hub", "argv": command("rel", info["hub"])},
            {"name": "who %s hub" % info["hubVerb"],
             "argv": command("who", info["hubVerb"], info["hub"])},
            {"name": "find common",
             "argv": command("find", info["commonWord"])},
            {"name": "find rare", "argv": command("find", info["rareWord"])},
            {"name": "path far 6",
             "argv": command("path", info["farA"], info["farB"], "6")},
            {"name": "path far 12",
             "argv": command("path", info["farA"], info["farB"], "12")},
            dict(in_context, name="prefs", argv=command("prefs")),
            dict(in_context, name="context", argv=command("context")),
            {"name": "show hub", "argv": command("show", info["hub"])},
            {"name": "list", "argv": command("list")},
        ]
        lints = [
            {"name": "lint", "argv": command("lint")},
            {"name": "lint --suggest", "argv": command("lint", "--suggest")},
            {"name": "lint --clean", "argv": command("lint", "--clean"),
             "writes": True},
        ]
        writes = [
            {"name": "link part-of",
             "argv": command("link", info["linkSubject"], "part-of",
                             info["linkObject"])},
            {"name": "unlink",
             "argv": command("unlink", info["unlinkSubject"],
                             info["unlinkVerb"], info["unlinkObject"])},
            {"name": "new", "argv": command("new", info["newId"], "concept",
                                            "Benchmark", "entity")},
            {"name": "label",
             "argv": command("label", info["editTarget"], "Renamed", "by",
                             "the", "benchmark")},
            {"name": "alias", "argv": command("alias", info["editTarget"],
                                              "benchmark", "alias")},
            {"name": "unalias",
             "argv": command("unalias", info["project"],
                             "acme/" + info["project"])},
            {"name": "body", "argv": command("body", info["editTarget"]),
             "stdin": body},
            {"name": "merge",
             "argv": command("merge", info["mergeFrom"], info["mergeInto"])},
            {"name": "rm --cascade",
             "argv": command("rm", info["rmTarget"], "--cascade")},
        ]
        for kind, group in (("read", reads), ("lint", lints),
                            ("write", writes)):
            for row in group:
                row.setdefault("kind", kind)
                row.setdefault("writes", kind == "write")
        table = loads + reads + lints + writes
        if mcp:
            table.append({
                "name": MCP_CALL, "kind": "mcp", "mcp": True,
                "argv": lambda directory: [mcp, "--dir", directory],
                "warm calls": warm_calls(info["entities"])})
    for row in table:
        row.setdefault("writes", False)
        if row["kind"] not in ("load", "load one", "mcp"):
            row["word"] = row["argv"]("D")[3]
    return table


def snapshot(directory):
    """Every file under the directory: its path inside it and a digest."""
    files = {}
    for parent, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(parent, name)
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            files[os.path.relpath(path, directory)] = digest
    return files


def outcome(row, copy, scratch, env, timeout):
    """Runs the row once on a fresh copy of the data: the exit status, the
    two streams and the files left behind."""
    directory = copy.fresh()
    with open(row.get("stdin") or os.devnull, "rb") as stdin:
        result = subprocess.run(row["argv"](directory),
                                cwd=row.get("cwd", scratch),
                                env=row.get("env", env), capture_output=True,
                                stdin=stdin, timeout=timeout)
    return {"exit status": result.returncode, "stdout": result.stdout,
            "stderr": result.stderr, "files": snapshot(directory)}


def first_difference(old, new):
    """Where two outputs part, as the first differing line of each."""
    if isinstance(old, dict):
        names = sorted(set(old) | set(new))
        changed = [n for n in names if old.get(n) != new.get(n)]
        return "%d file(s) differ, first %s" % (len(changed), changed[0])
    if isinstance(old, int):
        return "%d before, %d after" % (old, new)
    old_lines, new_lines = old.splitlines(), new.splitlines()
    for number in range(max(len(old_lines), len(new_lines))):
        a = old_lines[number] if number < len(old_lines) else b"(end)"
        b = new_lines[number] if number < len(new_lines) else b"(end)"
        if a != b:
            return "line %d: %r before, %r after" % (number + 1, a, b)
    return "line breaks differ"


def compare_outputs(old_vetkar, vetkar, info, data, env, wanted, timeout):
    """Runs every row with both binaries; returns the number that differ."""
    differing = 0
    with tempfile.TemporaryDirectory(prefix="vetkar-compare-") as scratch:
        cpu = min(usable_cpus())
        old_rows = rows(old_vetkar, info, scratch, env, cpu)
        new_rows = rows(vetkar, info, scratch, env, cpu)
        copy = WorkingCopy(data, os.path.join(scratch, "copy"))
        print("| command | outputs |")
        print("|---|---|")
        for old_row, new_row in zip(old_rows, new_rows):
            if wanted and new_row["name"] not in wanted:
                continue
            print("bench: %s" % new_row["name"], file=sys.stderr, flush=True)
            old = outcome(old_row, copy, scratch, env, timeout)
            new = outcome(new_row, copy, scratch, env, timeout)
            differences = ["%s: %s" % (part, first_difference(old[part],
                                                              new[part]))
                           for part in old if old[part] != new[part]]
            differing += bool(differences)
            verdict = "; ".join(differences) or \
                "same (exit status %d, %d stdout lines, %d files)" % (
                    new["exit status"], new["stdout"].count(b"\n"),
                    len(new["files"]))
            print("| %s | %s |" % (new_row["name"], verdict.replace("|", "/")),
                  flush=True)
    return differing


def cat_row():
    return {"name": "cat (every file once)", "writes": False,
            "argv": lambda directory: [
                "sh", "-c",
                'find "$1" -type f -exec cat {} + > /dev/null', "sh",
                directory]}


def write_floor_path(data, scratch):
    """A scratch file on the data's file system but outside the data
    directory: the scratch folder when it is on the same device, else
    beside the data directory."""
    if os.stat(scratch).st_dev == os.stat(data).st_dev:
        return os.path.join(scratch, "write-floor.tmp")
    return data.rstrip("/") + ".write-floor-%d.tmp" % os.getpid()


def floor_rows(floor, data, scratch, one_cpu):
    """What listing, examining, reading and writing the files costs,
    parsing nothing: the floors under every command."""
    def command(*words):
        return lambda directory: [floor, words[0], directory, *words[1:]]
    relations_size = os.path.getsize(os.path.join(data, "relations.tsv"))
    scratch_file = write_floor_path(data, scratch)
    return [
        {"name": "floor: list entities", "argv": command("list")},
        {"name": FLOOR_LIST_STAT, "argv": command("stat")},
        {"name": FLOOR_ONE, "argv": command("read", "1"), "cpus": {one_cpu}},
        {"name": FLOOR_N, "argv": command("read")},
        {"name": FLOOR_WRITE,
         "argv": lambda directory: [floor, "write", scratch_file,
                                    str(relations_size)]},
    ]


def format_seconds(seconds):
    if seconds >= 10:
        return "%.1f s" % seconds
    if seconds >= 1:
        return "%.2f s" % seconds
    return "%.0f ms" % (seconds * 1000) if seconds >= 0.1 else \
        "%.1f ms" % (seconds * 1000)


def table_records(results, data_bytes):
    """The rows as plain records, with every ratio worked out: what is
    printed and what --save writes."""
    medians = {row["name"]: result.median() for row, result in results
               if result.ok()}
    cat = medians.get("cat (every file once)")
    floor, load = medians.get(FLOOR_N), medians.get(LOAD)
    records = []
    for row, result in results:
        record = {"name": row["name"], "state": result.state,
                  "detail": result.detail, "runs": len(result.seconds),
                  "lines": result.lines, "peakKiB": result.peak_kib or None,
                  "median": result.median(), "kind": row.get("kind")}
        median = record["median"]
        if median is not None:
            record["vsCat"] = median / cat if cat else None
            record["vsFloor"] = median / floor if floor else None
            record["vsLoad"] = (median / load if load and row.get("kind")
                                not in (None, "load", "mcp") else None)
            if row.get("kind") in TARGETS:
                label, allowed = TARGETS[row["kind"]]
                record["target"] = label
                try:
                    record["vsTarget"] = median / allowed(medians)
                except (KeyError, TypeError):
                    record["vsTarget"] = None
            if row.get("kind") and result.peak_kib and data_bytes:
                record["rssVsDir"] = result.peak_kib * 1024 / data_bytes
        records.append(record)
    return records


def ratio(value):
    return "" if value is None else "%.2fx" % value


def print_table(records):
    print("| command | runs | median | vs cat | vs floor | vs load | target "
          "| vs target | peak RSS | RSS / dir | output lines |")
    print("|---|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|")
    for record in records:
        if record["median"] is None:
            state = record["state"] + (" (%s)" % record["detail"]
                                       if record["detail"] else "")
            print("| %s | | %s | | | | | | | | |" % (
                record["name"], state.replace("|", "/")))
            continue
        verdict = ""
        if record.get("vsTarget") is not None:
            verdict = "%.2fx %s" % (record["vsTarget"],
                                    "met" if record["vsTarget"] <= 1
                                    else "MISSED")
        peak = ("%.0f MiB" % (record["peakKiB"] / 1024)
                if record["peakKiB"] else "")
        rss = record.get("rssVsDir")
        lines = "" if record["lines"] is None else str(record["lines"])
        print("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            record["name"], record["runs"], format_seconds(record["median"]),
            ratio(record.get("vsCat")), ratio(record.get("vsFloor")),
            ratio(record.get("vsLoad")), record.get("target", ""), verdict,
            peak, ratio(rss), lines))


def print_targets(records):
    """One line on the targets: how many rows meet theirs, and which not."""
    judged = [r for r in records if r.get("vsTarget") is not None]
    missed = [r["name"] for r in judged if r["vsTarget"] > 1]
    print("targets: %d of %d rows met theirs%s" % (
        len(judged) - len(missed), len(judged),
        "; missed: " + "; ".join(missed) if missed else ""))
    memory = [r for r in records if r.get("rssVsDir") is not None]
    load = next((r for r in memory if r["name"] == LOAD), None)
    if memory:
        worst = max(memory, key=lambda r: r["rssVsDir"])
        print("peak memory (target 1.5x the directory): load %s, at most "
              "%.2fx (%s): %s" % (
                  ratio(load["rssVsDir"]) if load else "-", worst["rssVsDir"],
                  worst["name"],
                  "met" if worst["rssVsDir"] <= 1.5 else "MISSED"))


def commit_of_tree():
    try:
        return subprocess.run(["git", "-C", ROOT, "describe", "--always",
                               "--dirty"], capture_output=True, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return ""


def run_table(arguments, vetkar, generator, floor, mcp, data, entities,
              relations, out_dir):
    """Times every row at one size, prints the table and returns it as a
    record (what --save writes), or None when it could not run."""
    started = time.monotonic()
    info = ensure_data(data, entities, relations, arguments.part_of_chain,
                       generator)
    runs, budget = runs_for(arguments, info["entities"])
    env = {key: value for key, value in os.environ.items()
           if key not in ("VETKAR_DIR", "MEMORY_PERSON", "VETKAR_MACHINE",
                          "VETKAR_THREADS")}
    before = data_fingerprint(data)
    data_bytes = directory_bytes(data)
    # The smoke run stays off the package manager; its memory figures are
    # not the point.
    gnu_time = find_gnu_time() if arguments.smoke else install_gnu_time()
    runner = Runner(gnu_time, arguments.timeout)
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    one_cpu = min(usable_cpus())

    with tempfile.TemporaryDirectory(prefix="vetkar-bench-") as scratch:
        copy = WorkingCopy(data, os.path.join(scratch, "copy"))
        table = rows(vetkar, info, scratch, env, one_cpu, mcp)
        if arguments.rows:
            wanted = row_names(arguments.rows)
            table = [row for row in table if row["name"] in wanted]

        # One untimed pass puts every file in the page cache: the N-thread
        # read when there is a floor program (seconds rather than a minute
        # at 1,000,000 entities), else cat.
        cat = cat_row()
        floors = floor_rows(floor, data, scratch, one_cpu) if floor else []
        for row in floors:
            row["writes"] = False
        warm = next((row for row in floors if row["name"] == FLOOR_N), cat)
        measure(warm, data, 1, None, scratch, out_dir, env, runner, copy)
        results = measure_rows([cat] + floors + table, data, runs, budget,
                               scratch, out_dir, env, runner, copy, info)
    sys.stdout.flush()

    usable = len(usable_cpus())
    saved = {
        "entities": info["entities"], "relations": info["relations"],
        "files": info["entities"] + 2, "bytes": data_bytes,
        "cores": os.cpu_count(), "usable": usable,
        "pinned": arguments.pin or "", "runs": runs, "rowBudget": budget,
        "date": datetime.datetime.now().isoformat(timespec="minutes"),
        "commit": commit_of_tree(), "vetkar": vetkar,
        "rows": table_records(results, data_bytes),
    }
    print()
    print("%d entities, %d relations (%d files, %.1f MB); up to %d run(s) "
          "each%s, median; %d cores (%d usable%s); %s, checkout %s" % (
              saved["entities"], saved["relations"], saved["files"],
              data_bytes / 1e6, runs,
              " (fewer after %g s)" % budget if budget else "",
              saved["cores"], usable,
              ", pinned to %s" % arguments.pin if arguments.pin else "",
              saved["date"], saved["commit"]))
    print()
    print_table(saved["rows"])
    print()
    print_targets(saved["rows"])
    mcp_row = next((row for row, _ in results if row.get("mcp")), None)
    if mcp_row:
        print("mcp: sessions of %d show calls sent at once; a call is the "
              "median gap between the replies after the first" % (
                  1 + mcp_row["warm calls"]))
    print("outputs of the first run of each command: %s" % out_dir)
    saved["minutes"] = (time.monotonic() - started) / 60
    print("the table took %.1f minutes" % saved["minutes"])
    if not gnu_time:
        print("peak RSS from wait4 (GNU time not found): it includes about "
              "%.0f MiB of the runner's own memory" %
              (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024))
    problems = []
    if data_fingerprint(data) != before:
        problems.append("a data file of %s changed during the run; "
                        "delete the directory and run again" % data)
    failed = [r["name"] for r in saved["rows"]
              if r["state"] in ("failed", "timeout")]
    if failed:
        problems.append("failed: " + ", ".join(failed))
    saved["problems"] = problems
    for problem in problems:
        print("bench: " + problem, file=sys.stderr)
    return saved


def entity_count(text):
    return "{:,}".format(text)


def print_growth(tables):
    """Per row, the median at each size and how much it grew from the
    smallest (and from one size to the next), beside how much the data
    grew: linear growth shows as equal ratios."""
    tables = sorted(tables, key=lambda t: t["entities"])
    base = tables[0]
    steps = [(t, base) for t in tables[1:]]
    if len(tables) > 2:
        steps += list(zip(tables[2:], tables[1:-1]))
    heads = [entity_count(t["entities"]) for t in tables]
    heads += ["%s / %s" % (entity_count(a["entities"]),
                           entity_count(b["entities"])) for a, b in steps]
    print("| row | " + " | ".join(heads) + " |")
    print("|---|" + "---:|" * len(heads))

    def line(name, values, growth):
        print("| %s | %s |" % (name, " | ".join(values + growth)))

    line("entities", [entity_count(t["entities"]) for t in tables],
         ["%.1fx" % (a["entities"] / b["entities"]) for a, b in steps])
    line("directory bytes", ["%.1f MB" % (t["bytes"] / 1e6) for t in tables],
         ["%.1fx" % (a["bytes"] / b["bytes"]) for a, b in steps])
    names = []
    for table in tables:
        for record in table["rows"]:
            if record["name"] not in names:
                names.append(record["name"])
    for name in names:
        medians = []
        for table in tables:
            record = next((r for r in table["rows"] if r["name"] == name),
                          None)
            medians.append(record["median"] if record else None)
        values = [format_seconds(m) if m is not None else "-"
                  for m in medians]
        by_table = dict(zip((id(t) for t in tables), medians))
        growth = []
        for a, b in steps:
            after, before = by_table[id(a)], by_table[id(b)]
            growth.append("%.1fx" % (after / before)
                          if after is not None and before else "-")
        line(name, values, growth)
    print()
    for table in tables:
        print("%s entities: checkout %s, %d cores (%d usable%s), up to %d "
              "runs, %s" % (
            entity_count(table["entities"]), table["commit"] or "?",
            table["cores"], table["usable"],
            ", pinned to %s" % table["pinned"] if table["pinned"] else "",
            table["runs"], table["date"]))


def row_names(text):
    """--rows: names split at commas, except a comma followed by a space,
    which belongs to a name ("load, 1 thread, 1 core")."""
    return set(re.split(r",(?! )", text))


def size_list(text, data):
    """--sizes: (entities, data directory) pairs."""
    sizes = []
    for part in text.split(","):
        count, _, directory = part.partition("=")
        count = int(count)
        sizes.append((count, os.path.abspath(directory) if directory else
                      "%s-%d" % (data.rstrip("/"), count)))
    return sizes


def main(argv=None):
    arguments = parse_arguments(argv)
    if arguments.growth:
        tables = [load_json(path) for path in arguments.growth.split(",")]
        print_growth(tables)
        return 0
    if arguments.vetkar:
        vetkar = os.path.abspath(arguments.vetkar)
        generator = os.path.abspath(arguments.generator)
    else:
        vetkar, generator = build()
    if arguments.pin:
        # After the build, which should not be slowed by the pinning.
        os.sched_setaffinity(0, parse_cpus(arguments.pin))
    floor = arguments.floor or os.path.join(os.path.dirname(generator),
                                            "vetkar_bench_floor")
    if not os.path.isfile(floor):
        floor = None
    mcp = arguments.mcp or os.path.join(os.path.dirname(vetkar), "vetkar-mcp")
    if not os.path.isfile(mcp):
        mcp = None

    if arguments.compare_with:
        data = arguments.data
        info = ensure_data(data, arguments.entities, arguments.relations,
                           arguments.part_of_chain, generator)
        env = {key: value for key, value in os.environ.items()
               if key not in ("VETKAR_DIR", "MEMORY_PERSON", "VETKAR_MACHINE",
                              "VETKAR_THREADS")}
        before = data_fingerprint(data)
        differing = compare_outputs(
            os.path.abspath(arguments.compare_with), vetkar, info, data, env,
            row_names(arguments.rows) if arguments.rows else set(),
            arguments.timeout)
        if data_fingerprint(data) != before:
            print("bench: a data file of %s changed during the run" % data,
                  file=sys.stderr)
            return 1
        print("%d row(s) differ between %s and %s" % (
            differing, arguments.compare_with, vetkar))
        return 1 if differing else 0

    if arguments.sizes:
        sizes = size_list(arguments.sizes, arguments.data)
    else:
        sizes = [(arguments.entities, arguments.data)]
    tables = []
    for entities, data in sizes:
        relations = (arguments.relations if not arguments.sizes
                     else 10 * entities)
        out_dir = arguments.out or data.rstrip("/") + ".out"
        if arguments.out and len(sizes) > 1:
            out_dir = os.path.join(arguments.out, str(entities))
        table = run_table(arguments, vetkar, generator, floor, mcp, data,
                          entities, relations, out_dir)
        tables.append(table)
        if arguments.save:
            path = arguments.save
            if len(sizes) > 1:
                stem, extension = os.path.splitext(path)
                path = "%s-%d%s" % (stem, entities, extension or ".json")
            with open(path, "w") as f:
                json.dump(table, f, indent=1)
                f.write("\n")
        print()
    if len(tables) > 1:
        print_growth(tables)
    if arguments.smoke and any(t["problems"] for t in tables):
        return 1
    return 0


def directory_bytes(data):
    total = 0
    for parent, _, names in os.walk(data):
        for name in names:
            total += os.path.getsize(os.path.join(parent, name))
    return total


if __name__ == "__main__":
    sys.exit(main())
