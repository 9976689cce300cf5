# Sourced by the Windows transcripts: the same start as tests/cli.
. "$TESTDIR/../cli/setup.sh"
