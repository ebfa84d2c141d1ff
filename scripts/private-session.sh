# Sourced by the scripts that run Norvale or its tests in a private X session, so that nothing
# touches the user's own notes or desktop.
#
# start_private_session SCREEN   (SCREEN as WIDTHxHEIGHT)
# makes a scratch folder ($scratch) with HOME and the XDG folders in it, starts Xvfb with that
# screen and openbox on it, and exports DISPLAY. Programs added to the array $pids are ended,
# and the scratch folder removed, when the script exits.

stop_private_session() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}

start_private_session() {
    scratch="$(mktemp -d)"
    pids=()
    trap stop_private_session EXIT
    trap "exit 130" INT TERM HUP

    mkdir -m 700 -p "$scratch/home" "$scratch/runtime"
    export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
    export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
    export XDG_CACHE_HOME="$HOME/.cache"
    export GDK_BACKEND=x11 NO_AT_BRIDGE=1
    unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER GDK_SCALE GDK_DPI_SCALE \
        GTK_THEME GTK_MODULES GTK_IM_MODULE XMODIFIERS

    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$scratch/display" \
        >"$scratch/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do
        [[ -s "$scratch/display" ]] && break
        sleep 0.1
    done
    [[ -s "$scratch/display" ]] || { echo "Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(cat "$scratch/display")"
    openbox >"$scratch/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
        sleep 0.1
    done
}
