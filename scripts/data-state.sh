#!/usr/bin/env bash
# Prints the state of a folder (scripts/test.sh gives it the repository's
# data/, the developer's own settings and screenshots) so that two listings
# differ when anything in it has changed: every entry's kind, mode, size and
# time, every file's checksum, and the links themselves with their targets.
#
#   scripts/data-state.sh data
#
# The folder may be a link, and hold links to files and folders elsewhere:
# what they lead to is listed too, for a file rewritten through a link is
# changed all the same. A link that leads round in a loop is listed once, with
# find's own word about it, and never followed again.
set -u
export LC_ALL=C
folder="${1:?usage: scripts/data-state.sh FOLDER}"

if [ ! -e "$folder" ] && [ ! -L "$folder" ]; then
    echo "no $folder"
    exit 0
fi

# find says what it could not follow (a loop, a link to nowhere, a folder it
# may not read) on standard error: kept apart, so its lines cannot break into
# the listing's, and listed after it, so a loop made or undone is a change too.
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
{
    # The entries as they are, links as links: a link given another target is a change.
    find "$folder" -printf 'entry %y %m %s %T@ %p -> %l\n'
    # What the links lead to.
    find -L "$folder" -printf 'through %y %m %s %T@ %p\n'
    find -L "$folder" -type f -exec sha256sum {} +
} 2>"$errors" | sort
sort "$errors"
exit 0
