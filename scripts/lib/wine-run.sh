#!/bin/sh
# Runs one Windows program under Wine, bounded in time. ctest calls it for every
# test of the Windows build (the cross-compiling emulator). The prefix is the
# test run's own; it is made on first use.
repo=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's internet client would send even 127.0.0.1 through a proxy.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
"$repo/scripts/lib/wine-prefix.sh" || exit 1
exec timeout --kill-after=10 "${ZSR_WINE_TIMEOUT:-600}" /usr/lib/wine/wine64 "$@"
