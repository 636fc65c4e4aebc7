#!/bin/sh
# Runs one Windows program under Wine in a session where file permissions
# bind: a prefix and wineserver of its own, run as root without the two
# capabilities that pass over file modes. Wine turns a file's DACL into its
# Unix mode, so a DACL that shuts everyone out shuts out this session, as
# Windows shuts out a standard user; elsewhere Wine runs every program as an
# administrator whom nothing is refused. The session ends with the program,
# and its temporary folder is emptied.
repo=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine-prefix}-permissions"

bound=
if [ "$(id -u)" = 0 ]; then
  bound="setpriv --bounding-set -dac_override,-dac_read_search --inh-caps -dac_override,-dac_read_search"
fi
$bound "$repo/scripts/lib/wine-run.sh" "$@"
status=$?
timeout 30 /usr/lib/wine/wineserver -k 2>/dev/null
# What the program shut itself out of, it could not remove either.
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/*
exit $status
