#!/usr/bin/env python3
"""Writers among readers that never pause.

READERS processes run `lint` in a loop on a directory of ENTITIES entities,
so that at almost every moment one of them holds the data directory's lock.
Meanwhile WRITES `link` commands run one after another. Each must succeed:
a writer waits for the readers already in, never for those that come after
it, so it is in well within the 10 s a command waits for the lock. Readers
must go on succeeding too.

usage: starved.py VETKAR [--entities 20000] [--readers 6] [--writes 10]
"""

import argparse
import os
import shutil
import sys
import tempfile
import threading
import time

from common import VETKAR_STATUSES, relations, vetkar


def populate(binary, data_dir, entities):
    vetkar(binary, data_dir, "init")
    folder = os.path.join(data_dir, "entities")
    for i in range(entities):
        with open(os.path.join(folder, f"e{i}.md"), "w") as f:
            f.write(f"---\nid: e{i}\ntype: concept\nlabel: Entity {i}\n"
                    f"aliases: \ncreated: 2024-01-01\n---\nNotes on {i}.\n")


def reader(binary, data_dir, stop, runs, failures):
    while not stop.is_set():
        status, _, err = vetkar(binary, data_dir, "lint", check=False)
        runs.append(1)
        if status not in VETKAR_STATUSES or err:
            failures.append(f"reader: lint -> {status} {err.strip()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vetkar")
    parser.add_argument("--entities", type=int, default=20000)
    parser.add_argument("--readers", type=int, default=6)
    parser.add_argument("--writes", type=int, default=10)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="vetkar-starved-")
    try:
        data_dir = os.path.join(scratch, "mem")
        populate(args.vetkar, data_dir, args.entities)
        stop = threading.Event()
        runs, failures = [], []
        readers = [threading.Thread(target=reader,
                                    args=(args.vetkar, data_dir, stop, runs,
                                          failures))
                   for _ in range(args.readers)]
        for thread in readers:
            thread.start()
        # The readers are all going before the first write.
        while len(runs) < args.readers:
            time.sleep(0.05)
        waits = []
        for i in range(args.writes):
            began = time.monotonic()
            status, _, err = vetkar(args.vetkar, data_dir, "link", "e0",
                                    "uses", f"e{i + 1}", check=False)
            waits.append(time.monotonic() - began)
            if status != 0:
                failures.append(f"writer: link e0 uses e{i + 1} -> {status} "
                                f"{err.strip()}")
        reads_during_writes = len(runs)
        stop.set()
        for thread in readers:
            thread.join()
        written = [line for line in relations(data_dir)
                   if line.startswith("e0\tuses\t")]
        if len(written) != args.writes:
            failures.append(f"{len(written)} of {args.writes} relations written")
        # Figures for the log only; the test passes or fails on the above.
        print(f"{args.readers} readers, {args.entities} entities: "
              f"{args.writes} writes took {min(waits):.2f}-{max(waits):.2f} s "
              f"each, {reads_during_writes} lint runs meanwhile")
        for line in failures[:10]:
            print("  " + line)
        return 1 if failures else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
