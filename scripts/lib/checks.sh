# Named checks for the release artefacts' tests (scripts/release/): each
# prints "ok" or "FAIL" with its name; the caller reports the count. Also the
# words those checks are written in, and the Debian package's installed
# layout, which the package's two tests share. Sourced, not run.
failures=0

# check <name> <command...>: runs the command; a failure is counted, not fatal.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what" >&2
    failures=$((failures + 1))
  fi
}

# checks_summary <what was tried>: the closing line; exit 1 when a check failed.
checks_summary() {
  if [ "$failures" = 0 ]; then
    echo "$1: all checks passed."
  else
    echo "$1: $failures checks failed." >&2
    exit 1
  fi
}

# quietly <command...>: a check's command whose output is of no interest.
quietly() { "$@" >/dev/null 2>&1; }
# refused <command...>: an attempt the system must turn down for want of a
# right (a user who may not read, write, start or change something): true
# when the command fails.
refused() { ! "$@" >/dev/null 2>&1; }
# fails <command...>: a question whose answer must be no (a registry key that
# must be gone, a program that must not run): true when the command fails.
fails() { ! "$@" >/dev/null 2>&1; }
# exits <code> <command...>: a command whose exit code is the answer (a
# monitoring plugin's): true when it ends with <code>.
exits() {
  local code=$1
  shift
  local got=0
  "$@" >/dev/null 2>&1 || got=$?
  [ "$got" = "$code" ]
}

# The Debian package's installed layout.
programs=/usr/lib/zofa-sentrel              # the three programs, and links to what they write
settings=/etc/zofa-sentrel                  # the settings folder
settings_file=$settings/Options.ini
logs=/var/log/zofa-sentrel                  # Upload.log, Download.log, Error.log
state=/var/lib/zofa-sentrel                 # the state and health files and the process lock
lock=$state/ZSRService.lock
spool=/var/spool/zofa-sentrel               # the default upload/ and download/ folders
account=zofa-sentrel                        # the service's system account
group=zofa-sentrel                          # who may change the settings
dropin=/lib/systemd/system/ZSRService.service.d/zofa-sentrel.conf
