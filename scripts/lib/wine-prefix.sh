#!/bin/sh
# Makes the Wine prefix in $WINEPREFIX once (several callers may race: a lock
# lets one make it while the others wait).
set -e
[ -n "$WINEPREFIX" ] || { echo "WINEPREFIX is not set" >&2; exit 1; }
[ -f "$WINEPREFIX/.zsr-ready" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.zsr-ready" ] && exit 0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 300 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
# Without this wait, a service started right after the prefix is made fails.
timeout 120 /usr/lib/wine/wineserver -w
# Without a window manager every window close costs two seconds.
timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
timeout 120 /usr/lib/wine/wineserver -w
touch "$WINEPREFIX/.zsr-ready"
