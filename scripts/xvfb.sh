# Sourced by the scripts that need a display; gives them a private Xvfb with a
# 1920x1080x24 screen (or the size asked for) and stops it when the calling
# script ends, however it ends (a script that sets an EXIT trap of its own
# calls stop_private_xvfb from it).
#
#   source scripts/xvfb.sh           # only when no display is set (run.sh)
#   source scripts/xvfb.sh private   # always (test.sh, e2e.sh, the benchmarks)
#   source scripts/xvfb.sh private 1280x800   # always, on a screen of that size
#
# The tests always take their own server: no window opens on the desktop, and
# every run sees the same screen, whatever monitor the machine has.

stop_private_xvfb() {
    if [ -n "${_xvfb_pid:-}" ]; then
        kill "$_xvfb_pid" 2>/dev/null || true
        wait "$_xvfb_pid" 2>/dev/null || true
        _xvfb_pid=""
    fi
    rm -f "${_xvfb_fd_file:-}"
}

if [ "${1:-}" = private ] || [ -z "${DISPLAY:-}" ]; then
    _xvfb_fd_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "${2:-1920x1080}x24" -nolisten tcp -noreset 3>"$_xvfb_fd_file" >/dev/null 2>&1 &
    _xvfb_pid=$!
    trap stop_private_xvfb EXIT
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
if [ "${1:-}" = private ]; then
    # A Wayland build of GLFW would open its windows on the desktop all the same.
    unset WAYLAND_DISPLAY
fi
