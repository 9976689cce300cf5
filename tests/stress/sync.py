#!/usr/bin/env python3
"""Many machines, one memory: clones of one bare repository, each with
several agents writing at once (new, link, unlink, label, alias, merge),
syncing in rounds, in parallel. After a last round of syncs one after the
other, every clone's data directory must be byte for byte the same, every
relation acknowledged on any clone and not removed on any must be there,
lint must find no error anywhere, and no sync may have exited 0 leaving a
conflict marker behind.

No two agents ever disagree on a value (notes follow from the relation,
labels change only on an agent's own entities, aliases are all different),
so every merge must be clean: a sync that names a conflict fails the test.
A sync may give up after its bounded retries while the others keep pushing;
the last round settles that.

usage: sync.py VETKAR [--clones 4] [--agents 3] [--rounds 4] [--steps 6]
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading

from common import snapshot, vetkar

HUBS = [f"hub-{k}" for k in range(6)]


def git(cwd, *words):
    done = subprocess.run(["git", *words], cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"git {' '.join(words)} in {cwd}: {done.stderr}")
    return done.stdout


def note_of(subject, verb, obj):
    """The one note any agent gives this relation."""
    return ["", "seen", "often"][sum(map(ord, subject + verb + obj)) % 3]


def canonical(subject, verb, obj):
    if verb == "relates-to" and obj < subject:
        subject, obj = obj, subject
    return (subject, verb, obj)


def has_markers(data_dir):
    """The first data file holding a conflict marker line, or None. Agents
    may be writing meanwhile: a file that goes away was not merged."""
    names = ["schema.md", "relations.tsv"]
    names += ["entities/" + name
              for name in os.listdir(os.path.join(data_dir, "entities"))
              if name.endswith(".md")]
    for name in names:
        try:
            with open(os.path.join(data_dir, name), encoding="utf-8",
                      errors="replace") as handle:
                lines = handle.read().splitlines()
        except FileNotFoundError:
            continue
        for line in lines:
            if line[:7] in ("<<<<<<<", ">>>>>>>") and line[7:8] in ("", " "):
                return name
    return None


class Record:
    """What every agent and sync saw, shared by the threads."""

    def __init__(self):
        self.lock = threading.Lock()
        self.linked = set()   # triples a link acknowledged
        self.removed = set()  # triples an unlink acknowledged
        self.merged = {}      # tombstone id -> the id it was merged into
        self.writes = 0
        self.syncs = 0
        self.gave_up = 0      # syncs that ran out of retries
        self.merging = 0      # syncs that merged what another clone pushed
        self.retried = 0      # syncs whose push was refused, then went on
        self.failures = []

    def fail(self, text):
        with self.lock:
            self.failures.append(text)


def agent(binary, data_dir, clone, index, round_no, steps, rng, own, record):
    """One agent's writes for one round; `own` is the agent's state across
    rounds: its entities and the relations it made."""
    def run(*words):
        status, _, err = vetkar(binary, data_dir, *words, check=False)
        if status != 0:
            # A sync holding the lock for long may turn a write away, and
            # another agent may have removed a relation first.
            if "locked by another vetkar process" not in err and \
                    "no such relation" not in err:
                record.fail(f"c{clone}a{index}: {' '.join(words)}: {err.strip()}")
            return False
        with record.lock:
            record.writes += 1
        return True

    prefix = f"c{clone}-a{index}"
    if not own["entities"]:
        home = f"{prefix}-home"
        if run("new", home, "concept", "home of " + prefix):
            own["entities"].append(home)
    for step in range(steps):
        kind = rng.choice(["new", "link", "link", "link", "unlink", "label",
                           "alias", "merge"])
        tag = f"r{round_no}s{step}"
        if kind == "new":
            entity = f"{prefix}-{tag}"
            if run("new", entity, "concept", "made by " + prefix):
                own["entities"].append(entity)
        elif kind == "link" and own["entities"]:
            subject = rng.choice(own["entities"] + HUBS)
            obj = rng.choice(HUBS)
            verb = rng.choice(["uses", "relates-to"])
            if subject == obj:
                continue
            note = note_of(*canonical(subject, verb, obj))
            if run("link", subject, verb, obj, *([note] if note else [])):
                triple = canonical(subject, verb, obj)
                own["links"].append(triple)
                with record.lock:
                    record.linked.add(triple)
        elif kind == "unlink" and own["links"]:
            triple = own["links"].pop(rng.randrange(len(own["links"])))
            if run("unlink", *triple):
                with record.lock:
                    record.removed.add(triple)
        elif kind == "label" and own["entities"]:
            run("label", rng.choice(own["entities"]), f"{prefix} {tag}")
        elif kind == "alias":
            run("alias", rng.choice(HUBS), f"{prefix} {tag}")
        elif kind == "merge" and own["entities"]:
            tombstone = f"{prefix}-{tag}-tmp"
            into = own["entities"][0]
            if not run("new", tombstone, "concept"):
                continue
            run("alias", tombstone, f"was {tombstone}")
            hub = rng.choice(HUBS)
            if run("link", hub, "uses", tombstone):
                with record.lock:
                    record.linked.add((hub, "uses", tombstone))
            if run("merge", tombstone, into):
                with record.lock:
                    record.merged[tombstone] = into


def sync(binary, data_dir, clone, record, must_succeed):
    status, out, err = vetkar(binary, data_dir, "sync", check=False)
    with record.lock:
        record.syncs += 1
        merges = ("\n" + out).count("\nmerged ")
        record.merging += merges > 0
        # A refused push is followed by another merge before the next push.
        record.retried += merges > 1
    if status == 0:
        marked = has_markers(data_dir)
        if marked:
            record.fail(f"c{clone}: sync exited 0 leaving markers in {marked}")
    elif "moved on during each of" in err and not must_succeed:
        with record.lock:
            record.gave_up += 1
    else:
        record.fail(f"c{clone}: sync -> {status} {err.strip()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vetkar")
    parser.add_argument("--clones", type=int, default=4)
    parser.add_argument("--agents", type=int, default=3)
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--steps", type=int, default=6)
    options = parser.parse_args()
    binary = os.path.abspath(options.vetkar)
    top = tempfile.mkdtemp(prefix="vetkar-sync-")
    os.makedirs(os.path.join(top, "home"))
    os.environ.update({
        "HOME": os.path.join(top, "home"), "GIT_CONFIG_NOSYSTEM": "1",
        "GIT_AUTHOR_NAME": "agent", "GIT_AUTHOR_EMAIL": "agent@example.com",
        "GIT_COMMITTER_NAME": "agent",
        "GIT_COMMITTER_EMAIL": "agent@example.com"})
    os.environ.pop("VETKAR_DIR", None)
    try:
        hub = os.path.join(top, "hub.git")
        git(top, "init", "-q", "--bare", "-b", "main", hub)
        seed = os.path.join(top, "seed")
        git(top, "clone", "-q", hub, seed)
        seed_data = os.path.join(seed, "mem")
        vetkar(binary, seed_data, "init")
        for entity in HUBS:
            vetkar(binary, seed_data, "new", entity, "concept")
        git(seed, "checkout", "-q", "-b", "main")
        vetkar(binary, seed_data, "git-setup")
        git(seed, "add", "-A")
        git(seed, "commit", "-q", "-m", "seed")
        git(seed, "push", "-q", "-u", "origin", "main")

        clones = []
        for clone in range(options.clones):
            path = os.path.join(top, f"clone-{clone}")
            git(top, "clone", "-q", hub, path)
            data_dir = os.path.join(path, "mem")
            vetkar(binary, data_dir, "git-setup")
            clones.append(data_dir)

        record = Record()
        rng = random.Random(18)
        states = [[{"entities": [], "links": []}
                   for _ in range(options.agents)] for _ in clones]
        for round_no in range(options.rounds):
            threads = []
            for clone, data_dir in enumerate(clones):
                for index in range(options.agents):
                    seeded = random.Random(rng.random())
                    threads.append(threading.Thread(target=agent, args=(
                        binary, data_dir, clone, index, round_no,
                        options.steps, seeded, states[clone][index], record)))
                # A sync while the agents write, another after them.
                threads.append(threading.Thread(target=sync, args=(
                    binary, data_dir, clone, record, False)))
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            threads = [threading.Thread(target=sync, args=(
                binary, data_dir, clone, record, False))
                for clone, data_dir in enumerate(clones)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        # The last round, one clone after the other, twice: the first pass
        # gathers everything on the remote, the second hands it out.
        for _ in range(2):
            for clone, data_dir in enumerate(clones):
                sync(binary, data_dir, clone, record, True)

        problems = list(record.failures)
        first = snapshot(clones[0])
        for clone, data_dir in enumerate(clones[1:], 1):
            if snapshot(data_dir) != first:
                problems.append(f"clone {clone} differs from clone 0")
        for clone, data_dir in enumerate(clones):
            status, out, _ = vetkar(binary, data_dir, "lint", check=False)
            errors = [line for line in out.splitlines()
                      if line.startswith("error:")]
            if status != 0 or errors:
                problems.append(f"lint on clone {clone}: {errors[:5]}")

        def resolve(entity):
            while entity in record.merged:
                entity = record.merged[entity]
            return entity

        with open(os.path.join(clones[0], "relations.tsv"),
                  encoding="utf-8") as handle:
            present = {tuple(line.split("\t")[:3])
                       for line in handle.read().splitlines()}
        removed = {canonical(resolve(s), v, resolve(o))
                   for s, v, o in record.removed}
        expected = {canonical(resolve(s), v, resolve(o))
                    for s, v, o in record.linked} - removed
        lost = sorted(expected - present)
        if lost:
            problems.append(f"lost relations: {lost[:5]}")
        print(f"clones {options.clones}, agents {options.agents} each, "
              f"writes {record.writes}, syncs {record.syncs} "
              f"({record.merging} merged, {record.retried} pushed again after "
              f"a refusal, {record.gave_up} gave up after their retries), "
              f"relations {len(present)} (expected {len(expected)}), "
              f"merges {len(record.merged)}, lost {len(lost)}")
        if not record.writes or not expected or not record.merged:
            problems.append("the agents did too little to test anything")
        for problem in problems:
            print("FAIL:", problem)
        return 1 if problems else 0
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
