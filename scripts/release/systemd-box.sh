#!/bin/bash
# systemd-box.sh - boot a real systemd (as PID 1 of a container) on a Debian host
# whose own PID 1 is not systemd, to test packages' systemd integration.
# The project's copy of the shared tool, used by scripts/release/test-systemd-box.sh.
#
#   systemd-box.sh prepare         build the rootfs unless it is cached; no boot
#   systemd-box.sh up              build or reuse the rootfs, boot, wait until the
#                                  container's systemd is running; prints leader PID
#   systemd-box.sh run CMD...      run CMD inside as root; CMD's exit status is passed
#                                  through (125 = the box itself is not usable)
#   systemd-box.sh cp-in SRC DEST  copy a host file/dir into the running box
#   systemd-box.sh down            orderly shutdown, then remove leftovers
#   systemd-box.sh status          print state, leader PID, is-system-running
#
# Settings (environment):
#   BOX_NAME=zbox                machine name (several boxes may run side by side)
#   BOX_CACHE=/var/cache/zofa-systemd   rootfs cache: $BOX_CACHE/rootfs-<key>, one per
#                                suite, package list and user, so boxes that want
#                                different packages neither rebuild nor share one
#   BOX_SUITE=bookworm
#   BOX_EXTRA_PACKAGES=""        extra packages baked into the rootfs (comma list)
#   BOX_USER=tester              unprivileged user created in the rootfs (uid 1000)
#   BOX_PERSIST=0                0: root is an overlay on tmpfs, changes vanish at
#                                `down`; 1: boot the cached rootfs itself (changes persist)
#   BOX_PRIVATE_NET=1            1: only loopback; 0: share the host network
#   BOX_CGROUP=unified           unified (pure cgroup2 in the box) | hybrid
#   BOX_BOOT_TIMEOUT=90  BOX_STOP_TIMEOUT=30   (seconds)
#   BOX_NSPAWN_OPTS=""           extra systemd-nspawn options (word-split), e.g. --bind=/src
#   SYSTEMD_NSPAWN_* variables in the environment reach systemd-nspawn unchanged.
#
# The apt mirror is never hard-coded: the host's deb822 sources file is handed to
# mmdebstrap, which copies it into the rootfs.
#
# Notes: the box runs with --keep-unit --register=no in a cgroup this script creates
# (no host systemd/machined exists to do it). `up` also writes /run/systemd/machines/NAME
# so host tools work with -M NAME (systemctl -M, busctl -M, systemd-run -M --wait --pipe).
# `run` uses nsenter: the command sees the box's namespaces but stays in a host cgroup
# (/proc/self/cgroup shows "/.."); use systemd-run -M NAME for a command inside a unit.
set -euo pipefail

NAME=${BOX_NAME:-zbox}
CACHE=${BOX_CACHE:-/var/cache/zofa-systemd}
SUITE=${BOX_SUITE:-bookworm}
EXTRA=${BOX_EXTRA_PACKAGES:-}
BUSER=${BOX_USER:-tester}
PERSIST=${BOX_PERSIST:-0}
PRIVNET=${BOX_PRIVATE_NET:-1}
CGMODE=${BOX_CGROUP:-unified}
BOOT_TIMEOUT=${BOX_BOOT_TIMEOUT:-90}
STOP_TIMEOUT=${BOX_STOP_TIMEOUT:-30}
SOURCES=${BOX_SOURCES:-/etc/apt/sources.list.d/debian.sources}

STATE=/run/systemd-box/$NAME
LOCK=/run/systemd-box/$NAME.lock
REGFILE=/run/systemd/machines/$NAME
REGMARK='# written by systemd-box'
PACKAGES="systemd,systemd-sysv,dbus,polkitd,pkexec,procps${EXTRA:+,$EXTRA}"
STAMP_WANT="v1 suite=$SUITE packages=$PACKAGES user=$BUSER"
ROOTFS=$CACHE/rootfs-$(printf '%s' "$STAMP_WANT" | sha256sum | cut -c1-12)
STAMP=$ROOTFS.stamp
# Held while a rootfs is checked and built: two boxes booting at once from an
# empty cache would otherwise both build, and one would remove the other's tree.
BUILD_LOCK=$ROOTFS.lock
INPATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

log() { printf '[systemd-box] %s\n' "$*" >&2; }
die() { printf '[systemd-box] error: %s\n' "$*" >&2; exit "${DIE_CODE:-1}"; }
now() { echo "${EPOCHREALTIME/,/.}"; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN{printf "%.1f", b-a}'; }

[[ $NAME =~ ^[A-Za-z0-9][A-Za-z0-9-]{0,30}$ ]] || die "BOX_NAME '$NAME' must be a short hostname-like word"
case $CGMODE in unified|hybrid) ;; *) die "BOX_CGROUP must be 'unified' or 'hybrid'";; esac

need_root() { [ "$(id -u)" = 0 ] || die "must run as root"; }

take_lock() {
    mkdir -p /run/systemd-box
    exec 9>"$LOCK"
    flock -w 600 9 || die "another systemd-box command for '$NAME' holds $LOCK"
}

# ---------------------------------------------------------------- host tools
apt_install() {   # apt_install PKG... (waits for a dpkg lock held by others)
    local a=(-o DPkg::Lock::Timeout=900 -y --no-install-recommends)
    local aptlog=/run/systemd-box/apt.log
    if ! apt-cache show "${1%%=*}" >/dev/null 2>&1; then
        log "apt-get update"
        apt-get -o DPkg::Lock::Timeout=900 update >"$aptlog" 2>&1 \
            || { tail -n 15 "$aptlog" >&2; die "apt-get update failed (log: $aptlog)"; }
    fi
    DEBIAN_FRONTEND=noninteractive apt-get "${a[@]}" install "$@" >"$aptlog" 2>&1 \
        || { tail -n 15 "$aptlog" >&2; die "apt-get install $* failed (log: $aptlog)"; }
    rm -f "$aptlog"   # kept only on failure
}

ensure_host_tools() {   # $1 = also need the rootfs builder
    local t0 pkgs=() v
    t0=$(now)
    command -v nsenter >/dev/null && command -v flock >/dev/null || pkgs+=(util-linux)
    command -v pgrep >/dev/null || pkgs+=(procps)
    if ! command -v systemd-nspawn >/dev/null; then
        # Pin to the host's libsystemd-shared so the host's systemd is not upgraded.
        v=$(dpkg-query -W -f='${Version}' libsystemd-shared 2>/dev/null || true)
        apt-cache show systemd-container >/dev/null 2>&1 \
            || apt-get -o DPkg::Lock::Timeout=900 update -qq >/dev/null 2>&1 || die "apt-get update failed"
        if [ -n "$v" ] && apt-cache madison systemd-container | awk '{print $3}' | grep -qxF "$v"; then
            pkgs+=("systemd-container=$v")
        else
            pkgs+=(systemd-container)
        fi
    fi
    if [ "${1:-}" = build ] && ! command -v mmdebstrap >/dev/null; then pkgs+=(mmdebstrap); fi
    if [ ${#pkgs[@]} -gt 0 ]; then
        log "installing host packages: ${pkgs[*]}"
        apt_install "${pkgs[@]}"
        log "host packages installed in $(elapsed "$t0")s"
    fi
    command -v systemd-nspawn >/dev/null || die "systemd-nspawn still missing after install"
}

# ---------------------------------------------------------------- rootfs
rootfs_ok() { [ -x "$ROOTFS/lib/systemd/systemd" ] && [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$STAMP_WANT" ]; }

build_rootfs() {
    local t0 tmp
    [ -r "$SOURCES" ] || die "apt sources file $SOURCES not found (set BOX_SOURCES to a deb822 .sources file)"
    ensure_host_tools build
    command -v mmdebstrap >/dev/null || die "mmdebstrap missing after install"
    if [ -d "$ROOTFS" ] && [ -n "$(other_boxes_using_rootfs)" ]; then
        die "rootfs must be rebuilt but is in use by: $(other_boxes_using_rootfs)"
    fi
    mkdir -p "$CACHE"
    tmp=$CACHE/rootfs.tmp.$$
    rm -rf "$tmp"
    t0=$(now)
    log "building $SUITE rootfs in $ROOTFS (packages: $PACKAGES)"
    if ! nice -n 10 mmdebstrap --variant=minbase --include="$PACKAGES" \
            --dpkgopt='path-exclude=/usr/share/man/*' \
            --dpkgopt='path-exclude=/usr/share/doc/*' \
            --dpkgopt='path-include=/usr/share/doc/*/copyright' \
            --dpkgopt='path-exclude=/usr/share/locale/*' \
            "$SUITE" "$tmp" "$SOURCES" >"$CACHE/build.log" 2>&1; then
        tail -n 20 "$CACHE/build.log" >&2
        rm -rf "$tmp"
        die "mmdebstrap failed (full log: $CACHE/build.log)"
    fi
    rm -f "$CACHE/build.log"   # kept only on failure
    echo systemd-box > "$tmp/etc/hostname"
    printf '127.0.0.1\tlocalhost\n127.0.1.1\tsystemd-box\n::1\tlocalhost ip6-localhost ip6-loopback\n' > "$tmp/etc/hosts"
    rm -f "$tmp/etc/machine-id"
    systemd-machine-id-setup --root="$tmp" >/dev/null 2>&1 || die "machine-id setup failed"
    chroot "$tmp" useradd -m -u 1000 -s /bin/bash "$BUSER" || die "useradd $BUSER failed"
    rm -rf "$ROOTFS" "$STAMP"
    mv "$tmp" "$ROOTFS"
    echo "$STAMP_WANT" > "$STAMP"
    log "rootfs built in $(elapsed "$t0")s ($(du -sh "$ROOTFS" | cut -f1))"
    echo "rootfs_build_s=$(elapsed "$t0")" >> "$STATE/timings"
}

other_boxes_using_rootfs() {
    local d
    for d in /run/systemd-box/*/; do
        [ -f "$d/nspawn.pid" ] || continue
        [ "$(cat "$d/rootfs" 2>/dev/null)" = "$ROOTFS" ] || continue
        nspawn_alive "$(cat "$d/nspawn.pid")" "$(basename "$d")" && printf '%s ' "$(basename "$d")"
    done
    return 0
}

# ---------------------------------------------------------------- processes
nspawn_alive() {   # nspawn_alive PID NAME: PID is still our systemd-nspawn for NAME
    local pid=$1 name=$2 cmd
    [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] || return 1
    cmd=$(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null) || return 1
    [[ $cmd == *systemd-nspawn* && $cmd == *"--machine=$name "* ]]
}

leader_of() {   # the child of nspawn that lives in another PID namespace = container PID 1
    local n=$1 c
    for c in $(pgrep -P "$n" 2>/dev/null); do
        if [ "$(readlink "/proc/$c/ns/pid" 2>/dev/null)" != "$(readlink "/proc/$n/ns/pid" 2>/dev/null)" ]; then
            echo "$c"; return 0
        fi
    done
    return 1
}

running_leader() {   # prints the leader PID if the box is up, else fails
    local n l
    n=$(cat "$STATE/nspawn.pid" 2>/dev/null) || return 1
    nspawn_alive "$n" "$NAME" || return 1
    l=$(leader_of "$n") || return 1
    echo "$l"
}

in_box() {   # in_box LEADER CMD...: exec CMD in all namespaces of the box, clean env
    local l=$1; shift
    nsenter --target "$l" --all --root --wd env -i PATH="$INPATH" HOME=/root USER=root LOGNAME=root \
        TERM="${TERM:-dumb}" LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

host_cgroup_dirs() {   # cgroup dirs on the host that will hold nspawn and the box
    if [ "$(stat -fc %T /sys/fs/cgroup 2>/dev/null)" = cgroup2fs ]; then
        echo "/sys/fs/cgroup/systemd-box-$NAME"; return
    fi
    [ "$(stat -fc %T /sys/fs/cgroup/unified 2>/dev/null)" = cgroup2fs ] && echo "/sys/fs/cgroup/unified/systemd-box-$NAME"
    [ "$(stat -fc %T /sys/fs/cgroup/systemd 2>/dev/null)" = cgroupfs ] && echo "/sys/fs/cgroup/systemd/systemd-box-$NAME"
    return 0
}

host_runs_systemd() { [ -d /run/systemd/system ]; }   # same test as sd_booted()

cleanup_leftovers() {
    local d
    for d in $(host_cgroup_dirs); do
        [ -d "$d" ] || continue
        find "$d" -depth -type d -exec rmdir {} \; 2>/dev/null \
            || log "warning: could not remove cgroup $d (processes left?)"
    done
    if [ -f "$REGFILE" ] && grep -qxF "$REGMARK" "$REGFILE"; then rm -f "$REGFILE"; rmdir /run/systemd/machines 2>/dev/null || true; fi
    rmdir "/run/systemd/nspawn/propagate/$NAME" 2>/dev/null || true
    rm -f "$STATE/nspawn.pid" "$STATE/leader.pid"
}

# ---------------------------------------------------------------- commands
# Builds the rootfs unless a fitting one is cached; one builder at a time.
ensure_rootfs() {
    ensure_host_tools
    mkdir -p "$CACHE"
    exec 8>"$BUILD_LOCK"
    flock -n 8 || { log "waiting for another box building $ROOTFS"; flock -w 1800 8; } \
        || die "rootfs $ROOTFS still being built by another box after 30 minutes"
    if rootfs_ok; then log "reusing rootfs $ROOTFS"; else build_rootfs; fi
    exec 8>&-
}

# The rootfs alone, without booting: a caller can have it built while it
# does other work, and boot later without waiting for it.
cmd_prepare() {
    need_root
    mkdir -p "$STATE"
    ensure_rootfs
}

cmd_up() {
    local l t0 n st opts=() cgdirs=() env=() deadline
    need_root; take_lock
    if l=$(running_leader); then
        log "box '$NAME' already up"; echo "$l"; return 0
    fi
    mkdir -p "$STATE"; : > "$STATE/timings"
    cleanup_leftovers
    ensure_rootfs
    echo "$ROOTFS" > "$STATE/rootfs"

    opts=(--boot --directory="$ROOTFS" --machine="$NAME" --register=no
          --console=read-only --link-journal=no)
    [ "$PERSIST" = 1 ] || opts+=(--volatile=overlay)
    # shellcheck disable=SC2206
    [ -n "${BOX_NSPAWN_OPTS:-}" ] && opts+=(${BOX_NSPAWN_OPTS})
    [ "$PRIVNET" = 1 ] && opts+=(--private-network)
    [ "$CGMODE" = unified ] && env+=(SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1) || env+=(SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=0)
    if host_runs_systemd; then
        : # a real host systemd lets nspawn allocate its own scope
    else
        # No systemd on the host: nobody can create a scope for nspawn, so keep it in
        # a cgroup we create ourselves (both the cgroup2 and the name=systemd tree).
        opts+=(--keep-unit)
        mapfile -t cgdirs < <(host_cgroup_dirs)
        [ ${#cgdirs[@]} -gt 0 ] || die "no usable cgroup hierarchy under /sys/fs/cgroup"
    fi

    t0=$(now)
    (
        exec 9>&- 8>&-
        for d in "${cgdirs[@]}"; do
            mkdir -p "$d" && echo "$BASHPID" > "$d/cgroup.procs" \
                || { echo "cannot enter cgroup $d" >&2; exit 1; }
        done
        exec setsid env "${env[@]}" systemd-nspawn "${opts[@]}"
    ) </dev/null >"$STATE/console.log" 2>&1 &
    n=$!
    echo "$n" > "$STATE/nspawn.pid"
    log "systemd-nspawn pid $n: ${env[*]} systemd-nspawn ${opts[*]}"

    deadline=$(( $(date +%s) + BOOT_TIMEOUT ))
    st=
    while :; do
        if ! kill -0 "$n" 2>/dev/null; then
            tail -n 25 "$STATE/console.log" >&2
            cleanup_leftovers
            die "systemd-nspawn exited during boot (console: $STATE/console.log)"
        fi
        if l=$(leader_of "$n"); then
            st=$(in_box "$l" systemctl is-system-running 2>/dev/null || true)
            case $st in
                running|degraded) break ;;
                maintenance|stopping) tail -n 25 "$STATE/console.log" >&2
                                      die "box entered state '$st' while booting" ;;
            esac
        fi
        if [ "$(date +%s)" -ge "$deadline" ]; then
            tail -n 25 "$STATE/console.log" >&2
            die "box not running after ${BOOT_TIMEOUT}s (state '${st:-?}'); use '$0 down' to clean up"
        fi
        sleep 0.2
    done
    echo "$l" > "$STATE/leader.pid"
    echo "boot_s=$(elapsed "$t0")" >> "$STATE/timings"
    log "booted in $(elapsed "$t0")s, state: $st, leader pid $l"
    if [ "$st" = degraded ]; then
        log "failed units: $(in_box "$l" systemctl --failed --no-legend --plain | awk '{print $1}' | xargs)"
    fi
    # Let host tools address the box with -M NAME (systemctl/busctl/systemd-run -M) even
    # though no machined runs here; only if nobody else owns that name.
    if ! host_runs_systemd && { [ ! -e "$REGFILE" ] || grep -qxF "$REGMARK" "$REGFILE"; }; then
        mkdir -p /run/systemd/machines
        printf '%s\nNAME=%s\nLEADER=%s\nCLASS=container\n' "$REGMARK" "$NAME" "$l" > "$REGFILE"
    fi
    echo "$l"
}

cmd_run() {
    local l
    [ $# -gt 0 ] || DIE_CODE=125 die "usage: $0 run CMD [ARGS...]"
    need_root
    l=$(running_leader) || DIE_CODE=125 die "box '$NAME' is not up (run '$0 up')"
    exec nsenter --target "$l" --all --root --wd env -i PATH="$INPATH" HOME=/root USER=root \
        LOGNAME=root TERM="${TERM:-dumb}" LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

cmd_cp_in() {
    local src=${1:-} dest=${2:-} l mode
    [ $# -eq 2 ] || DIE_CODE=125 die "usage: $0 cp-in SRC DEST"
    [ -e "$src" ] || DIE_CODE=125 die "cp-in: $src does not exist"
    [[ $dest == /* ]] || DIE_CODE=125 die "cp-in: DEST must be an absolute path inside the box"
    need_root
    l=$(running_leader) || DIE_CODE=125 die "box '$NAME' is not up (run '$0 up')"
    if [ -d "$src" ]; then
        # like cp -a: existing dir DEST receives SRC inside it, otherwise DEST is created
        tar -C "$(dirname "$src")" -cf - "$(basename "$src")" | in_box "$l" sh -c '
            set -e
            if [ -d "$1" ]; then tar -C "$1" -xf -
            else mkdir -p "$1"; tar -C "$1" --strip-components=1 -xf -; fi' sh "$dest"
    else
        mode=$(stat -c %a "$src")
        in_box "$l" sh -c '
            set -e
            d=$1
            case $d in */) d=$d$(basename "$2") ;; esac
            if [ -d "$d" ]; then d=$d/$(basename "$2"); fi
            mkdir -p "$(dirname "$d")"; cat > "$d"; chmod "$3" "$d"' sh "$dest" "$src" "$mode" < "$src"
    fi
}

cmd_down() {
    local n l t0 deadline
    need_root; take_lock
    n=$(cat "$STATE/nspawn.pid" 2>/dev/null || true)
    if [ -z "$n" ] || ! nspawn_alive "$n" "$NAME"; then
        cleanup_leftovers
        log "box '$NAME' is not running"; return 0
    fi
    t0=$(now)
    l=$(leader_of "$n" || true)
    # SIGTERM makes systemd-nspawn send SIGRTMIN+3 to the container's systemd (orderly halt)
    kill -TERM "$n"
    deadline=$(( $(date +%s) + STOP_TIMEOUT ))
    while nspawn_alive "$n" "$NAME" && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.2; done
    if nspawn_alive "$n" "$NAME"; then
        log "no orderly shutdown after ${STOP_TIMEOUT}s, killing"
        [ -n "$l" ] && kill -KILL "$l" 2>/dev/null || true   # PID 1 of the box: kills its PID namespace
        sleep 1
        nspawn_alive "$n" "$NAME" && kill -KILL "$n" 2>/dev/null || true
        sleep 0.5
    fi
    cleanup_leftovers
    log "box '$NAME' stopped in $(elapsed "$t0")s"
}

cmd_status() {
    local l
    if l=$(running_leader); then
        echo "box=$NAME leader=$l nspawn=$(cat "$STATE/nspawn.pid") state=$(in_box "$l" systemctl is-system-running 2>/dev/null || true)"
        echo "console log: $STATE/console.log"; [ -s "$STATE/timings" ] && cat "$STATE/timings"
        return 0
    fi
    echo "box=$NAME down"; return 3
}

usage() { sed -n '2,/^[^#]/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; }

case ${1:-} in
    prepare) shift; cmd_prepare "$@" ;;
    up)     shift; cmd_up "$@" ;;
    run)    shift; cmd_run "$@" ;;
    cp-in)  shift; cmd_cp_in "$@" ;;
    down)   shift; cmd_down "$@" ;;
    status) shift; cmd_status "$@" ;;
    -h|--help|help) usage ;;
    *) usage >&2; exit 2 ;;
esac
