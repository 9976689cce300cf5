#!/usr/bin/env bash
# Builds vetkar in Release, generates bench/data when it is missing, and
# prints the timing table; see bench/README.md. Arguments go to run.py.
exec python3 "$(dirname "$0")/run.py" "$@"
