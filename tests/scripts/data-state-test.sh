#!/usr/bin/env bash
# The test command's guard over the repository's data/ (scripts/data-state.sh):
# a folder left as it was lists the same, and every change to it lists
# otherwise, in a folder inside it and through links as much as in it. Each
# case plays in a scratch folder of its own; the repository's data/ is never
# touched.
#
#   tests/scripts/data-state-test.sh [path of data-state.sh]
set -u
STATE="${1:-$(dirname "$0")/../../scripts/data-state.sh}"
STATE="$(cd "$(dirname "$STATE")" && pwd)/$(basename "$STATE")"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

# A developer's data/: settings, and screenshots with a folder of older ones.
make_data() {
    mkdir -p "$1/screenshots/old"
    printf '{"fps":60}' >"$1/config.json"
    printf 'png1' >"$1/screenshots/shot-1.png"
    printf 'png0' >"$1/screenshots/old/shot-0.png"
}

# Makes data/ in the current folder as the layout names it.
layout() {
    case "$1" in
        none) ;;
        folder) make_data data ;;
        # data/ itself a link to a folder elsewhere.
        linked)
            make_data elsewhere/data
            ln -s elsewhere/data data
            ;;
        # Links in data/ to a file and to a folder elsewhere.
        inner)
            make_data data
            mkdir elsewhere
            mv data/config.json data/screenshots elsewhere/
            ln -s ../elsewhere/config.json data/config.json
            ln -s ../elsewhere/screenshots data/screenshots
            ;;
        # Links that lead round: to data/ itself, to a folder above, to each other.
        loop)
            make_data data
            ln -s . data/self
            ln -s .. data/screenshots/up
            ln -s b data/a
            ln -s a data/b
            ;;
        *)
            echo "unknown layout $1"
            return 1
            ;;
    esac
}

# Rewrites a file with other bytes of the same length and gives it back its
# time: only its content tells.
rewrite() {
    local time
    time="$(mktemp)"
    touch -r "$1" "$time"
    printf '%s' "$2" >"$1"
    touch -r "$time" "$1"
    rm -f "$time"
}

# layout | listing after the change | the change, made in the folder that holds data/
CASES='
none   | same    | :
none   | changed | mkdir data
folder | same    | :
folder | same    | cat data/config.json data/screenshots/shot-1.png >/dev/null
folder | changed | rewrite data/config.json "{\"fps\":61}"
folder | changed | chmod 600 data/config.json
folder | changed | touch data/new.json
folder | changed | rm data/config.json
folder | changed | rewrite data/screenshots/shot-1.png png2
folder | changed | chmod 700 data/screenshots
folder | changed | touch data/screenshots/shot-2.png
folder | changed | rm data/screenshots/old/shot-0.png
folder | changed | rewrite data/screenshots/old/shot-0.png png9
folder | changed | mkdir data/screenshots/old/older
folder | changed | ln -s config.json data/settings.json
linked | same    | :
linked | changed | rewrite data/config.json "{\"fps\":61}"
linked | changed | chmod 600 data/config.json
linked | changed | touch data/screenshots/shot-2.png
linked | changed | rewrite data/screenshots/old/shot-0.png png9
linked | changed | cp -a elsewhere/data copy && ln -sfn copy data
inner  | same    | :
inner  | changed | rewrite data/config.json "{\"fps\":61}"
inner  | changed | chmod 600 elsewhere/config.json
inner  | changed | rewrite data/screenshots/shot-1.png png2
inner  | changed | touch elsewhere/screenshots/shot-2.png
inner  | changed | rm elsewhere/screenshots/old/shot-0.png
inner  | changed | cp -a elsewhere/screenshots copy && ln -sfn ../copy data/screenshots
loop   | same    | :
loop   | changed | rewrite data/config.json "{\"fps\":61}"
loop   | changed | rewrite data/screenshots/old/shot-0.png png9
loop   | changed | touch data/screenshots/shot-2.png
loop   | changed | rm data/self
'

failures=0
row=0
while IFS='|' read -r layout expected change; do
    layout="${layout// /}"
    expected="${expected// /}"
    [ -n "$layout" ] || continue
    row=$((row + 1))
    case_name="$layout, ${change# }"
    dir="$SCRATCH/$row"
    mkdir "$dir"
    if ! (cd "$dir" && layout "$layout"); then
        echo "FAILED ($case_name): the layout could not be made"
        failures=$((failures + 1))
        continue
    fi
    before="$(cd "$dir" && bash "$STATE" data)"
    before_status=$?
    if ! (cd "$dir" && eval "$change"); then
        echo "FAILED ($case_name): the change could not be made"
        failures=$((failures + 1))
        continue
    fi
    after="$(cd "$dir" && bash "$STATE" data)"
    after_status=$?
    if [ "$before_status" -ne 0 ] || [ "$after_status" -ne 0 ]; then
        echo "FAILED ($case_name): the listing ended with status $before_status, then $after_status"
        failures=$((failures + 1))
    elif [ "$before" = "$after" ] && [ "$expected" = changed ]; then
        echo "FAILED ($case_name): the change leaves the listing as it was:"
        echo "$after"
        failures=$((failures + 1))
    elif [ "$before" != "$after" ] && [ "$expected" = same ]; then
        echo "FAILED ($case_name): the listing differs though nothing changed:"
        diff <(echo "$before") <(echo "$after")
        failures=$((failures + 1))
    fi
done <<<"$CASES"

echo "$((row - failures)) of $row cases held"
[ "$failures" -eq 0 ]
