#!/usr/bin/env python3
"""Writers killed with SIGKILL at random moments.

Each round picks a command that changes the data directory, runs it to the
end on a copy to learn the new content of every file, then runs it on the
directory itself and kills it after a random delay within its usual run
time. Every data file must then hold either its old or its new content
(never empty, never partial), the directory must load without a problem,
and nothing but leftovers may appear: a temporary file (<name>.tmp) or, for
a command that changes several files, an old text kept to undo it
(<name>.old). A later write of the same file must remove such a leftover.

The run ends after --kills kills or once --seconds have gone by, whichever
comes first: every round spends most of its time copying and comparing the
directory in this script, which a busy machine slows several times over, and
a round cut short proves nothing less than a full one. Fewer than
--least-kills kills in the time is a failure: then the writes were not
tested.

usage: crash.py VETKAR [--kills 500] [--seconds 300] [--least-kills 50] [--seed N]
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from common import is_data_file, load_problems, snapshot, vetkar


def is_leftover(name):
    """What a killed write may leave beside a data file."""
    return name.endswith(".tmp") or name.endswith(".old")


class Memory:
    """The ids the commands can work on, kept in step with what they did."""

    def __init__(self, rng):
        self.rng = rng
        self.live = []
        self.serial = 0

    def fresh(self, prefix):
        self.serial += 1
        return f"{prefix}{self.serial}"


def populate(binary, data_dir, rng, entities, relations):
    """A directory big enough for writes to take a while."""
    vetkar(binary, data_dir, "init")
    ids = [f"e{i}" for i in range(entities)]
    os.makedirs(os.path.join(data_dir, "entities"), exist_ok=True)
    for entity in ids:
        with open(os.path.join(data_dir, "entities", entity + ".md"), "w") as f:
            f.write(f"---\nid: {entity}\ntype: concept\nlabel: {entity}\n"
                    f"aliases: \ncreated: 2024-01-01\n---\n"
                    + "Some notes about it.\n" * rng.randint(1, 40))
    lines = set()
    while len(lines) < relations:
        a, b = rng.sample(ids, 2)
        lines.add(f"{a}\tuses\t{b}\tnote {rng.randint(0, 999)}\n")
    with open(os.path.join(data_dir, "relations.tsv"), "w") as f:
        f.write("".join(sorted(lines)))
    return ids


def pick_command(rng, memory):
    """One command that, run to its end, changes at least one file."""
    kind = rng.choice(["link", "link", "unlink", "new", "label", "alias",
                       "unalias", "merge", "rm", "clean"])
    live = memory.live
    if kind == "link":
        a, b = rng.sample(live, 2)
        return ["link", a, "uses", b, f"note {rng.randint(0, 10**6)}"]
    if kind == "unlink":
        a, b = rng.sample(live, 2)
        return ["link", a, "depends-on", b]  # unlinked by a later round
    if kind == "new":
        entity = memory.fresh("n")
        return ["new", entity, "concept", f"new {entity}"]
    if kind == "label":
        return ["label", rng.choice(live), f"label {rng.randint(0, 10**6)}"]
    if kind == "alias":
        return ["alias", rng.choice(live), f"alias{rng.randint(0, 10**6)}"]
    if kind == "unalias":
        return ["alias", rng.choice(live), "gone"]
    if kind == "merge":
        a, b = rng.sample(live, 2)
        return ["merge", a, b]
    if kind == "rm":
        return ["rm", rng.choice(live), "--cascade"]
    return ["lint", "--clean"]


def follow_up(command, memory):
    """Keeps the id list in step after the command took effect."""
    if command[0] == "new":
        memory.live.append(command[1])
    elif command[0] in ("merge", "rm") and command[1] in memory.live:
        memory.live.remove(command[1])


def prepare(binary, data_dir, command):
    """Sets up what an unlink or unalias needs, returning the command to run."""
    if command[0] == "alias" and command[2] == "gone":
        vetkar(binary, data_dir, "alias", command[1], "gone", check=False)
        return ["unalias", command[1], "gone"]
    if command[0] == "link" and command[2] == "depends-on":
        vetkar(binary, data_dir, *command, check=False)
        return ["unlink", *command[1:4]]
    return command


def data_files(files):
    return {name: content for name, content in files.items()
            if is_data_file(name)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vetkar")
    parser.add_argument("--kills", type=int, default=500)
    parser.add_argument("--seconds", type=float, default=300)
    parser.add_argument("--least-kills", type=int, default=50)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--entities", type=int, default=300)
    parser.add_argument("--relations", type=int, default=6000)
    options = parser.parse_args()
    binary = os.path.abspath(options.vetkar)
    seed = options.seed if options.seed is not None else random.randrange(10**9)
    rng = random.Random(seed)

    scratch = tempfile.mkdtemp(prefix="vetkar-crash-")
    data_dir = os.path.join(scratch, "mem")
    reference = os.path.join(scratch, "reference")
    memory = Memory(rng)
    memory.live = populate(binary, data_dir, rng, options.entities,
                           options.relations)
    kills = finished = left_temporary = mixed = refused = corrupted_kills = 0
    corrupted = []
    load_failures = []
    started = time.monotonic()
    try:
        while (kills < options.kills and
               time.monotonic() - started < options.seconds):
            # Now and then an init of a new directory, whose schema.md and
            # relations.tsv must come out whole too.
            fresh_init = rng.random() < 0.05
            target = os.path.join(scratch, "fresh") if fresh_init else data_dir
            shutil.rmtree(reference, ignore_errors=True)
            if fresh_init:
                shutil.rmtree(target, ignore_errors=True)
                command = ["init"]
                old = {}
            else:
                command = prepare(binary, data_dir, pick_command(rng, memory))
                old = snapshot(data_dir)
                shutil.copytree(data_dir, reference, symlinks=True)
            began = time.monotonic()
            status, _, _ = vetkar(binary, reference, *command, check=False)
            duration = time.monotonic() - began
            if status != 0:
                refused += 1
                continue
            new = snapshot(reference)

            # Half the kills anywhere in the run, half near its end, where
            # the files are written.
            if rng.random() < 0.5:
                delay = rng.uniform(0, duration)
            else:
                delay = rng.uniform(0.5 * duration, 1.1 * duration)
            process = subprocess.Popen([binary, "--dir", target, *command],
                                       stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(delay)
            process.send_signal(signal.SIGKILL)
            if process.wait() != -signal.SIGKILL:
                finished += 1
            else:
                kills += 1

            now = snapshot(target) if os.path.isdir(target) else {}
            old_data, new_data, now_data = map(data_files, (old, new, now))
            names = set(old_data) | set(new_data) | set(now_data)
            broken = [name for name in names
                      if now_data.get(name) not in (old_data.get(name),
                                                    new_data.get(name))]
            broken += [f"stray {name}" for name in now
                       if name not in old and name not in new and
                       not is_leftover(name)]
            if broken:
                corrupted_kills += 1
                corrupted.extend(f"{' '.join(command)}: {name}" for name in broken)
            differing = [n for n in names if old_data.get(n) != new_data.get(n)]
            changed = [n for n in differing if now_data.get(n) != old_data.get(n)]
            if 0 < len(changed) < len(differing):
                mixed += 1
            if any(is_leftover(name) and name not in old for name in now):
                left_temporary += 1
            if fresh_init:
                # A kill before schema.md was in place leaves a directory
                # that init has to finish; one after must load.
                if "schema.md" in now_data:
                    problems = load_problems(binary, target)
                    if problems:
                        load_failures.append(f"init: {problems[0]}")
                continue
            problems = load_problems(binary, data_dir)
            if problems:
                load_failures.append(f"{' '.join(command)}: {problems[0]}")
            # Go on from what the directory now holds.
            entity_file = f"entities/{command[1]}.md" if len(command) > 1 else ""
            if now_data == new_data or (
                    command[0] in ("new", "merge", "rm") and
                    now_data.get(entity_file) != old_data.get(entity_file)):
                follow_up(command, memory)

        # Each leftover goes with the next write of its file.
        temporaries = sorted(name for name in snapshot(data_dir)
                             if is_leftover(name))
        rewritten = []
        for name in temporaries:
            written = name[:-len(".tmp")]
            entity = written[len("entities/"):-len(".md")]
            if written == "relations.tsv":
                a, b = rng.sample(memory.live, 2)
                vetkar(binary, data_dir, "link", a, "uses", b, "after the kills")
            elif written.startswith("entities/") and entity in memory.live:
                vetkar(binary, data_dir, "label", entity, "after the kills")
            else:
                continue  # a tombstone's or a removed entity's file
            rewritten.append(name)
        remaining = [name for name in rewritten
                     if os.path.exists(os.path.join(data_dir, name))]
        final_problems = load_problems(binary, data_dir)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    seconds = time.monotonic() - started
    print(f"seed {seed}: {kills} kills in {seconds:.1f} s "
          f"({finished} runs ended before their kill, {refused} refused)")
    print(f"kills survived with every file whole: {kills - corrupted_kills}, "
          f"corrupted files: {len(corrupted)}")
    print(f"kills inside a write (leftover file): {left_temporary}, "
          f"between two files of one command: {mixed}")
    print(f"directories that did not load: {len(load_failures)}")
    print(f"leftover files: {len(temporaries)}, rewritten: "
          f"{len(rewritten)}, still there after the rewrite: {len(remaining)}")
    for line in corrupted[:10] + load_failures[:10] + remaining[:5] + \
            final_problems[:5]:
        print("  " + line)
    too_few = kills < min(options.least_kills, options.kills)
    if too_few:
        print(f"only {kills} kills in {options.seconds:g} s: fewer than "
              f"{options.least_kills}, so the writes were hardly tested")
    return 0 if not (corrupted or load_failures or remaining or
                     final_problems or too_few) else 1


if __name__ == "__main__":
    sys.exit(main())
