#!/usr/bin/env python3
"""Times vetkar's commands on a large synthetic data directory.

    bench/run.sh [--smoke] [--runs N] [--entities N] [--relations M]
                 [--data DIR] [--vetkar PATH --generator PATH] [--rows A,B]
                 [--compare-with OLD_VETKAR]

Builds the tool and the generator (Release, in build-bench/), writes the data
directory when it is missing or was made by an older generator or for other
sizes, and prints one table row per command: the median wall time, its ratio
to reading every file of the directory once with cat, and the peak resident
memory. A command that this build does not have yet shows "not built".

Commands that change files run on a fresh copy of the directory each time;
the copy is made before the clock starts. Its entity files are hard links to
the originals, which is safe because vetkar never writes a file in place (it
writes a new file and renames it over the old one); the run checks at the end
that no original changed.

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
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIMEOUT_SECONDS = 300


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--smoke", action="store_true",
                        help="1,000 entities, 10,000 relations, one run each; "
                             "fails when a built command fails")
    parser.add_argument("--runs", type=int, help="runs per command (default 5)")
    parser.add_argument("--entities", type=int)
    parser.add_argument("--relations", type=int)
    parser.add_argument("--data", help="data directory (default bench/data)")
    parser.add_argument("--vetkar", help="use this vetkar binary, build nothing")
    parser.add_argument("--generator",
                        help="use this vetkar_bench_generate binary")
    parser.add_argument("--floor",
                        help="use this vetkar_bench_floor binary (default: "
                             "the one beside the generator, when there)")
    parser.add_argument("--part-of-chain", type=int, metavar="L",
                        help="time load, lint and lint --clean on a part-of "
                             "chain of L links with a side branch at each "
                             "(--entities concepts in all)")
    parser.add_argument("--rows", help="comma-separated row names to run")
    parser.add_argument("--compare-with", metavar="OLD_VETKAR",
                        help="run every row once with this binary and once "
                             "with the one under test and report differences")
    arguments = parser.parse_args()
    if (arguments.vetkar is None) != (arguments.generator is None):
        parser.error("--vetkar and --generator go together")
    if arguments.smoke:
        arguments.runs = arguments.runs or 1
        arguments.entities = arguments.entities or 1000
        arguments.relations = arguments.relations or 10000
        arguments.data = arguments.data or os.path.join(ROOT, "bench",
                                                        "data-smoke")
    arguments.runs = arguments.runs or 5
    if arguments.part_of_chain:
        arguments.entities = arguments.entities or 2 * arguments.part_of_chain
        arguments.relations = 0
    arguments.entities = arguments.entities or 100000
    if arguments.relations is None:
        arguments.relations = 1000000
    arguments.data = os.path.abspath(
        arguments.data or os.path.join(ROOT, "bench", "data"))
    return arguments


def build():
    """Builds vetkar and the generator in Release; returns their paths."""
    build_dir = os.path.join(ROOT, "build-bench")
    log_path = os.path.join(tempfile.gettempdir(), "vetkar-bench-build.log")
    with open(log_path, "w") as log:
        for command in (
            ["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja",
             "-DCMAKE_BUILD_TYPE=Release", "-DVETKAR_BUILD_TESTS=OFF"],
            ["cmake", "--build", build_dir, "--target", "vetkar",
             "vetkar_bench_generate", "vetkar_bench_floor"],
        ):
            if subprocess.call(command, stdout=log, stderr=subprocess.STDOUT):
                sys.stderr.write(open(log_path).read())
                sys.exit("bench: build failed: " + " ".join(command))
    return (os.path.join(build_dir, "vetkar"),
            os.path.join(build_dir, "vetkar_bench_generate"))


def info_path(data):
    return data.rstrip("/") + ".json"


def ensure_data(arguments, generator):
    """Generates the data directory unless an up-to-date one is there."""
    path = info_path(arguments.data)
    if os.path.isdir(arguments.data) and os.path.isfile(path):
        info = json.load(open(path))
        fresh = (info.get("requestedEntities") == arguments.entities and
                 info.get("chain") == arguments.part_of_chain and
                 (arguments.part_of_chain or
                  info.get("requestedRelations") == arguments.relations) and
                 os.path.getmtime(path) >= os.path.getmtime(generator))
        if fresh:
            return info
        print("bench: data in %s is stale; generating it again" %
              arguments.data, flush=True)
    shutil.rmtree(arguments.data, ignore_errors=True)
    print("bench: generating %d entities and %d relations in %s" %
          (arguments.entities, arguments.relations, arguments.data), flush=True)
    shape = (["--part-of-chain", str(arguments.part_of_chain)]
             if arguments.part_of_chain else
             ["--relations", str(arguments.relations)])
    subprocess.check_call(
        [generator, "--entities", str(arguments.entities)] + shape +
        ["--info", path, arguments.data], stdout=subprocess.DEVNULL)
    return json.load(open(path))


def fresh_copy(data, copy):
    """A copy of the data directory whose entity files are hard links."""
    shutil.rmtree(copy, ignore_errors=True)
    os.makedirs(os.path.join(copy, "entities"))
    for name in ("schema.md", "relations.tsv"):
        shutil.copyfile(os.path.join(data, name), os.path.join(copy, name))
    source = os.path.join(data, "entities")
    target = os.path.join(copy, "entities")
    for name in os.listdir(source):
        os.link(os.path.join(source, name), os.path.join(target, name))


def entity_fingerprint(data):
    """Sizes and modification times of the entity files: changes when a file
    is written in place, which would also change a hard-linked original."""
    total = 0
    with os.scandir(os.path.join(data, "entities")) as entries:
        for entry in entries:
            info = entry.stat()
            total = hash((total, entry.name, info.st_size, info.st_mtime_ns))
    return total


class Measurement:
    def __init__(self):
        self.seconds = []
        self.peak_kib = 0
        self.state = "ok"
        self.detail = ""
        self.lines = None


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


def run_once(argv, cwd, env, stdout_path, gnu_time):
    """Runs argv and returns (seconds, exit status, peak RSS in KiB, stderr).
    The status is negative for a signal and None for a timeout. The clock
    is this process's; GNU time, when given, only reports the memory."""
    with open(stdout_path, "wb") as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile("r") as memory:
        command = argv
        if gnu_time:
            command = [gnu_time, "-f", "%M", "-o", memory.name] + argv
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out,
                                   stderr=err, stdin=subprocess.DEVNULL)
        timer = threading.Timer(TIMEOUT_SECONDS, process.kill)
        timer.start()
        # wait4 rather than Popen.wait: it also reports the child's own
        # resource use, whose ru_maxrss is the peak resident size in KiB.
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        timer.cancel()
        process.returncode = os.waitstatus_to_exitcode(status)
        if seconds >= TIMEOUT_SECONDS:
            return seconds, None, 0, b""
        status = process.returncode
        peak = usage.ru_maxrss
        if gnu_time:
            report = memory.read().split()
            peak = int(report[-1]) if report and report[-1].isdigit() else 0
            if status > 128 and any("signal" in word for word in report):
                status = -(status - 128)
        err.seek(0)
        return seconds, status, peak, err.read()


def measure(row, data, runs, scratch, out_dir, env, gnu_time):
    """Runs one table row `runs` times."""
    result = Measurement()
    for attempt in range(runs):
        directory = data
        if row["writes"]:
            directory = os.path.join(scratch, "copy")
            fresh_copy(data, directory)
        argv = row["argv"](directory)
        stdout_path = os.path.join(out_dir, row["name"] + ".out")
        seconds, status, peak, stderr = run_once(
            argv, row.get("cwd", scratch), row.get("env", env), stdout_path,
            gnu_time)
        text = stderr.decode("utf-8", "replace")
        first_error = next((line for line in text.splitlines()
                            if line.startswith("vetkar: error: ")), "")
        if attempt == 0:
            with open(os.path.join(out_dir, row["name"] + ".err"), "w") as f:
                f.write(text)
            with open(stdout_path, "rb") as f:
                result.lines = f.read().count(b"\n")
        if status is None:
            result.state, result.detail = "timeout", ">%d s" % TIMEOUT_SECONDS
            return result
        word = row.get("word")
        if (word and status == 1 and
                first_error.startswith("vetkar: error: unknown command: " +
                                       word + " ")):
            result.state = "not built"
            return result
        expected = row.get("expect_error")
        if expected:
            if not first_error.startswith("vetkar: error: " + expected):
                result.state, result.detail = "failed", first_error or text
                return result
        elif status != 0:
            result.state = "failed"
            if status < 0:
                result.detail = "killed by signal %d" % -status
            elif first_error:
                result.detail = first_error
            elif word == "lint":
                result.detail = "lint reported errors in the data"
            else:
                result.detail = "exit status %d" % status
            return result
        result.seconds.append(seconds)
        result.peak_kib = max(result.peak_kib, peak)
    return result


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


def rows(vetkar, info, scratch, env):
    """The table: name, argv for a data directory, and whether it writes."""
    def command(*words):
        return lambda directory: [vetkar, "--dir", directory, *words]

    if info.get("shape") == "chain":
        return [
            {"name": "load", "argv": command("no-such-command"),
             "writes": False,
             "expect_error": "unknown command: no-such-command"},
            {"name": "lint", "argv": command("lint"), "writes": False,
             "word": "lint"},
            {"name": "lint --clean", "argv": command("lint", "--clean"),
             "writes": True, "word": "lint"},
        ]
    prefs_env = dict(env, MEMORY_PERSON=info["person"],
                     VETKAR_MACHINE=info["machine"])
    checkout = make_prefs_checkout(scratch, info["remote"])
    table = [
        {"name": "load", "argv": command("no-such-command"),
         "expect_error": "unknown command: no-such-command"},
        {"name": "rel hub", "argv": command("rel", info["hub"])},
        {"name": "who %s hub" % info["hubVerb"],
         "argv": command("who", info["hubVerb"], info["hub"])},
        {"name": "find common", "argv": command("find", info["commonWord"])},
        {"name": "find rare", "argv": command("find", info["rareWord"])},
        {"name": "path far 6",
         "argv": command("path", info["farA"], info["farB"], "6")},
        {"name": "path far 12",
         "argv": command("path", info["farA"], info["farB"], "12")},
        {"name": "prefs", "argv": command("prefs"), "env": prefs_env,
         "cwd": checkout},
        {"name": "lint", "argv": command("lint")},
        {"name": "lint --suggest", "argv": command("lint", "--suggest")},
        {"name": "lint --clean", "argv": command("lint", "--clean"),
         "writes": True},
        {"name": "link part-of",
         "argv": command("link", info["linkSubject"], "part-of",
                         info["linkObject"]), "writes": True},
        {"name": "unlink",
         "argv": command("unlink", info["unlinkSubject"], info["unlinkVerb"],
                         info["unlinkObject"]), "writes": True},
        {"name": "new", "argv": command("new", info["newId"], "concept",
                                        "Benchmark", "entity"),
         "writes": True},
        {"name": "label", "argv": command("label", info["editTarget"],
                                          "Renamed", "by", "the", "benchmark"),
         "writes": True},
        {"name": "alias", "argv": command("alias", info["editTarget"],
                                          "benchmark", "alias"),
         "writes": True},
        {"name": "merge", "argv": command("merge", info["mergeFrom"],
                                          info["mergeInto"]), "writes": True},
        {"name": "rm --cascade",
         "argv": command("rm", info["rmTarget"], "--cascade"), "writes": True},
    ]
    for row in table:
        row.setdefault("writes", False)
        if row["name"] != "load":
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


def outcome(row, data, scratch, env):
    """Runs the row once on a fresh copy of the data: the exit status, the
    two streams and the files left behind."""
    directory = os.path.join(scratch, "copy")
    fresh_copy(data, directory)
    result = subprocess.run(row["argv"](directory), cwd=row.get("cwd", scratch),
                            env=row.get("env", env), capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS)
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


def compare_outputs(old_vetkar, vetkar, info, data, env, wanted):
    """Runs every row with both binaries; returns the number that differ."""
    differing = 0
    with tempfile.TemporaryDirectory(prefix="vetkar-compare-") as scratch:
        old_rows = rows(old_vetkar, info, scratch, env)
        new_rows = rows(vetkar, info, scratch, env)
        print("| command | outputs |")
        print("|---|---|")
        for old_row, new_row in zip(old_rows, new_rows):
            if wanted and new_row["name"] not in wanted:
                continue
            print("bench: %s" % new_row["name"], file=sys.stderr, flush=True)
            old = outcome(old_row, data, scratch, env)
            new = outcome(new_row, data, scratch, env)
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


def cat_row(data):
    return {"name": "cat (every file once)", "writes": False,
            "argv": lambda directory: [
                "sh", "-c",
                'find "$1" -type f -exec cat {} + > /dev/null', "sh",
                directory]}


def floor_rows(floor):
    """What listing, examining and reading the files costs, parsing nothing:
    the floors under every command."""
    def command(*words):
        return lambda directory: [floor, words[0], directory, *words[1:]]
    return [
        {"name": "floor: list entities", "argv": command("list")},
        {"name": "floor: list + stat", "argv": command("stat")},
        {"name": "floor: read, 1 thread", "argv": command("read", "1")},
        {"name": FLOOR_N, "argv": command("read")},
    ]


FLOOR_N = "floor: read, N threads"


def format_seconds(seconds):
    if seconds >= 10:
        return "%.1f s" % seconds
    if seconds >= 1:
        return "%.2f s" % seconds
    return "%.0f ms" % (seconds * 1000) if seconds >= 0.1 else \
        "%.1f ms" % (seconds * 1000)


def print_table(results, cat_seconds, floor_seconds):
    print("| command | median | vs cat | vs floor | peak RSS | output lines |")
    print("|---|---:|---:|---:|---:|---:|")
    for row, result in results:
        if result.state != "ok":
            state = result.state + (" (%s)" % result.detail
                                    if result.detail else "")
            print("| %s | %s | | | | |" % (row["name"],
                                          state.replace("|", "/")))
            continue
        median = statistics.median(result.seconds)
        ratio = "%.2fx" % (median / cat_seconds) if cat_seconds else ""
        floor = "%.2fx" % (median / floor_seconds) if floor_seconds else ""
        peak = "%.0f MiB" % (result.peak_kib / 1024) if result.peak_kib else ""
        lines = "" if result.lines is None else str(result.lines)
        print("| %s | %s | %s | %s | %s | %s |" % (
            row["name"], format_seconds(median), ratio, floor, peak, lines))


def main():
    arguments = parse_arguments()
    if arguments.vetkar:
        vetkar = os.path.abspath(arguments.vetkar)
        generator = os.path.abspath(arguments.generator)
    else:
        vetkar, generator = build()
    floor = arguments.floor or os.path.join(os.path.dirname(generator),
                                            "vetkar_bench_floor")
    if not os.path.isfile(floor):
        floor = None
    info = ensure_data(arguments, generator)
    data = arguments.data
    env = {key: value for key, value in os.environ.items()
           if key not in ("VETKAR_DIR", "MEMORY_PERSON", "VETKAR_MACHINE")}
    before = entity_fingerprint(data)
    if arguments.compare_with:
        differing = compare_outputs(
            os.path.abspath(arguments.compare_with), vetkar, info, data, env,
            set(arguments.rows.split(",")) if arguments.rows else set())
        if entity_fingerprint(data) != before:
            print("bench: an entity file of %s changed during the run" % data,
                  file=sys.stderr)
            return 1
        print("%d row(s) differ between %s and %s" % (
            differing, arguments.compare_with, vetkar))
        return 1 if differing else 0

    # The smoke run stays off the package manager; its memory figures are
    # not the point.
    gnu_time = find_gnu_time() if arguments.smoke else install_gnu_time()
    out_dir = data.rstrip("/") + ".out"
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)

    with tempfile.TemporaryDirectory(prefix="vetkar-bench-") as scratch:
        table = rows(vetkar, info, scratch, env)
        if arguments.rows:
            wanted = set(arguments.rows.split(","))
            table = [row for row in table if row["name"] in wanted]

        # One untimed pass puts every file in the page cache.
        cat = cat_row(data)
        measure(cat, data, 1, scratch, out_dir, env, gnu_time)
        cat_result = measure(cat, data, arguments.runs, scratch, out_dir, env,
                             gnu_time)
        cat_seconds = (statistics.median(cat_result.seconds)
                       if cat_result.seconds else 0)
        results = [(cat, cat_result)]
        floor_seconds = 0
        for row in floor_rows(floor) if floor else []:
            row["writes"] = False
            result = measure(row, data, arguments.runs, scratch, out_dir, env,
                             gnu_time)
            results.append((row, result))
            if row["name"] == FLOOR_N and result.seconds:
                floor_seconds = statistics.median(result.seconds)
        for row in table:
            print("bench: %s" % row["name"], file=sys.stderr, flush=True)
            results.append((row, measure(row, data, arguments.runs, scratch,
                                         out_dir, env, gnu_time)))
    sys.stdout.flush()

    print()
    print("%d entities, %d relations (%d files, %.1f MB); %d run(s) each, "
          "median; %d cores (%d usable); %s" % (
              info["entities"], info["relations"], info["entities"] + 2,
              directory_bytes(data) / 1e6, arguments.runs, os.cpu_count(),
              len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity")
              else os.cpu_count(), datetime.date.today().isoformat()))
    print()
    print_table(results, cat_seconds, floor_seconds)
    print()
    load = next((r for row, r in results if row["name"] == "load"), None)
    problems = []
    if load and load.state == "ok" and cat_seconds:
        ratio = statistics.median(load.seconds) / cat_seconds
        print("load is %.2fx the cat time (target: at most 2x): %s" % (
            ratio, "met" if ratio <= 2 else "MISSED"))
        if floor_seconds:
            print("load is %.2fx the lean read on N threads (target: at most "
                  "1.5x)" % (statistics.median(load.seconds) / floor_seconds))
    elif load:
        problems.append("load did not run: " + load.state)
    print("outputs of the first run of each command: %s" % out_dir)
    if not gnu_time:
        print("peak RSS from wait4 (GNU time not found): it includes about "
              "%.0f MiB of the runner's own memory" %
              (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024))
    if entity_fingerprint(data) != before:
        problems.append("an entity file of %s changed during the run; "
                        "delete the directory and run again" % data)
    failed = [row["name"] for row, r in results
              if r.state in ("failed", "timeout")]
    if failed:
        problems.append("failed: " + ", ".join(failed))
    for problem in problems:
        print("bench: " + problem, file=sys.stderr)
    if arguments.smoke and problems:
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
