"""What the stress and crash tests share: running vetkar and reading a data
directory back."""

import os
import subprocess

# Statuses a vetkar run may end with; a sanitizer report ends with 86.
VETKAR_STATUSES = (0, 1)


def vetkar(binary, data_dir, *words, check=True):
    """Runs one command; returns (status, stdout, stderr) as text."""
    done = subprocess.run([binary, "--dir", data_dir, *words],
                          stdin=subprocess.DEVNULL, capture_output=True)
    result = (done.returncode, done.stdout.decode("utf-8", "replace"),
              done.stderr.decode("utf-8", "replace"))
    if check and done.returncode != 0:
        raise RuntimeError(f"vetkar {' '.join(words)} failed: {result}")
    return result


def is_data_file(name):
    """The files loading reads, by their name inside the data directory."""
    if name in ("schema.md", "relations.tsv"):
        return True
    return name.startswith("entities/") and name.endswith(".md") and \
        name.count("/") == 1


def snapshot(data_dir):
    """Every file under data_dir by relative name, with its bytes."""
    files = {}
    for root, _, names in os.walk(data_dir):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as handle:
                files[os.path.relpath(path, data_dir)] = handle.read()
    return files


def load_problems(binary, data_dir):
    """What a full load of data_dir reports as broken: lint's error lines for
    files it could not read, and any failure of the run itself. Empty when
    the directory loads cleanly."""
    status, out, err = vetkar(binary, data_dir, "lint", check=False)
    if status not in VETKAR_STATUSES or err:
        return [f"lint ended with {status}: {err.strip()}"]
    return [line for line in out.splitlines()
            if line.startswith("error: entities/") or
            line.startswith("error: schema.md") or
            line.startswith("error: relations.tsv")]


def relations(data_dir):
    """The lines of relations.tsv."""
    with open(os.path.join(data_dir, "relations.tsv"), encoding="utf-8") as f:
        return f.read().splitlines()
