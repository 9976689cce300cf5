#!/usr/bin/env python3
"""Many vetkar processes on one data directory at once.

WORKERS processes each run LINKS `link` commands with relations of their
own, interleaved with `new`, `alias` (all on one shared entity), `merge` and
read commands, while readers run `lint` and `rel` without pause. Afterwards
every relation and every change must be there, every entity file must
parse, and no reader may ever have seen half of a merge (a relation still
naming an entity that is already a tombstone).

usage: stress.py VETKAR [--workers 16] [--links 50]
"""

import argparse
import os
import shutil
import sys
import tempfile
import threading
import time

from common import VETKAR_STATUSES, load_problems, relations, vetkar


# A command that waited its 10 s for the lock and gave up did nothing, and
# says so; on a busy machine (16 writers under a sanitizer, say) that is an
# expected answer, which an agent meets by asking again. Anything else that
# fails, or a command that gives up every time, is a failure.
GIVE_UP = "vetkar: error: data dir is locked by another vetkar process: "
ATTEMPTS = 4


def gave_up(status, err):
    return status == 1 and err.startswith(GIVE_UP) and err.count("\n") == 1


def worker(binary, data_dir, index, links, failures, durations, give_ups):
    """One writer's commands, in order; failures collects what went wrong,
    durations how long each command took, waiting for the lock included."""
    def run(*words):
        for _ in range(ATTEMPTS):
            began = time.monotonic()
            status, out, err = vetkar(binary, data_dir, *words, check=False)
            durations.append(time.monotonic() - began)
            if not gave_up(status, err):
                break
            give_ups.append(1)
        if status != 0:
            failures.append(f"w{index}: {' '.join(words)} -> {status} {err.strip()}")
        return out

    for j in range(links):
        run("link", f"s{index}", "uses", f"o{j}", f"from w{index}")
        if j % 5 == 0:
            run("new", f"n{index}-{j}", "concept", f"made by w{index}")
        if j % 10 == 3:
            run("alias", "hub", f"w{index}-{j}")
        if j % 25 == 7:
            run("merge", f"m{index}-{j // 25}", f"t{index}-{j // 25}")
        if j % 6 == 2:
            run("rel", f"s{index}")
        if j % 9 == 4:
            run("find", f"o{j}")


def reader(binary, data_dir, stop, sightings, failures, counter, give_ups):
    """Reads until told to stop; a tombstone in a relation is half a merge."""
    while not stop.is_set():
        status, out, err = vetkar(binary, data_dir, "lint", check=False)
        counter.append(1)
        if gave_up(status, err):
            give_ups.append(1)
            continue
        if status not in VETKAR_STATUSES or err:
            failures.append(f"reader: lint -> {status} {err.strip()}")
        sightings.extend(line for line in out.splitlines()
                         if "merged tombstone" in line or
                         line.startswith("error:"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vetkar")
    parser.add_argument("--workers", type=int, default=16)
    parser.add_argument("--links", type=int, default=50)
    parser.add_argument("--readers", type=int, default=2)
    options = parser.parse_args()
    binary = os.path.abspath(options.vetkar)
    workers, links = options.workers, options.links

    scratch = tempfile.mkdtemp(prefix="vetkar-stress-")
    data_dir = os.path.join(scratch, "mem")
    try:
        vetkar(binary, data_dir, "init")
        # Subjects, objects, the shared alias target and the merge pairs,
        # each pair's source linked so that a merge rewrites relations.
        merges = (links + 17) // 25
        vetkar(binary, data_dir, "new", "hub", "concept")
        vetkar(binary, data_dir, "new", "hub-anchor", "concept")
        for i in range(workers):
            vetkar(binary, data_dir, "new", f"s{i}", "concept")
            for k in range(merges):
                vetkar(binary, data_dir, "new", f"m{i}-{k}", "concept")
                vetkar(binary, data_dir, "new", f"t{i}-{k}", "concept")
                vetkar(binary, data_dir, "link", f"m{i}-{k}", "depends-on", "hub-anchor")
        for j in range(links):
            vetkar(binary, data_dir, "new", f"o{j}", "concept")

        failures, sightings, reads, durations, give_ups = [], [], [], [], []
        stop = threading.Event()
        readers = [threading.Thread(target=reader, args=(
            binary, data_dir, stop, sightings, failures, reads, give_ups))
            for _ in range(options.readers)]
        writers = [threading.Thread(target=worker, args=(
            binary, data_dir, i, links, failures, durations, give_ups))
            for i in range(workers)]
        started = time.monotonic()
        for thread in readers + writers:
            thread.start()
        for thread in writers:
            thread.join()
        stop.set()
        for thread in readers:
            thread.join()
        seconds = time.monotonic() - started

        lines = set(relations(data_dir))
        wanted = {f"s{i}\tuses\to{j}\tfrom w{i}"
                  for i in range(workers) for j in range(links)}
        lost = wanted - lines
        merged_away = [f"m{i}-{k}" for i in range(workers) for k in range(merges)]
        moved = {f"t{i}-{k}\tdepends-on\thub-anchor"
                 for i in range(workers) for k in range(merges)}
        lost_moves = moved - lines
        stale = [line for line in lines
                 if line.split("\t")[0] in merged_away]
        aliases = open(os.path.join(data_dir, "entities", "hub.md"),
                       encoding="utf-8").read().split("aliases: ")[1].split("\n")[0]
        wanted_aliases = {f"w{i}-{j}" for i in range(workers)
                          for j in range(links) if j % 10 == 3}
        lost_aliases = wanted_aliases - set(aliases.split(", "))
        wanted_new = {f"n{i}-{j}.md" for i in range(workers)
                      for j in range(links) if j % 5 == 0}
        lost_new = wanted_new - set(os.listdir(os.path.join(data_dir, "entities")))
        problems = load_problems(binary, data_dir)
        leftovers = [name for name in os.listdir(data_dir) +
                     os.listdir(os.path.join(data_dir, "entities"))
                     if name.endswith(".tmp")]

        print(f"{workers} writers x {links} links, {options.readers} readers, "
              f"{seconds:.1f} s, {len(reads)} reads")
        print(f"writer commands: {len(durations)}, longest "
              f"{max(durations):.2f} s (the lock gives up after 10 s)")
        print(f"relations lost: {len(lost)} of {len(wanted)}")
        print(f"merged relations lost: {len(lost_moves)} of {len(moved)}, "
              f"left on a tombstone: {len(stale)}")
        print(f"aliases lost: {len(lost_aliases)} of {len(wanted_aliases)}")
        print(f"new entities lost: {len(lost_new)} of {len(wanted_new)}")
        print(f"half merges seen by readers: {len(sightings)}")
        print(f"failed commands: {len(failures)}, "
              f"lock give-ups asked again: {len(give_ups)}")
        print(f"load problems: {len(problems)}, temporary files left: {len(leftovers)}")
        for line in (sorted(lost)[:5] + sorted(lost_moves)[:5] + stale[:5] +
                     sorted(lost_aliases)[:5] + sorted(lost_new)[:5] +
                     sightings[:5] + failures[:10] + problems[:5] + leftovers[:5]):
            print("  " + line)
        clean = not (lost or lost_moves or stale or lost_aliases or lost_new or
                     sightings or failures or problems or leftovers)
        return 0 if clean else 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
