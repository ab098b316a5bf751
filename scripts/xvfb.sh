# Sourced by run.sh and test.sh: starts a private Xvfb with a 1920x1080 screen
# when no display is set, and stops it when the calling script exits.
if [ -z "${DISPLAY:-}" ]; then
    _xvfb_fd_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$_xvfb_fd_file" >/dev/null 2>&1 &
    _xvfb_pid=$!
    trap 'kill "$_xvfb_pid" 2>/dev/null || true; rm -f "$_xvfb_fd_file"' EXIT
    for _ in $(seq 1 100); do
        if [ -s "$_xvfb_fd_file" ]; then break; fi
        sleep 0.1
    done
    if [ ! -s "$_xvfb_fd_file" ]; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$_xvfb_fd_file")"
fi
