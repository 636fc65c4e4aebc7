#!/bin/bash
# The layering rules of the source tree, checked by reading the includes of
# the product's code (not tests/ nor bench/):
#  1. Which rooms a room builds on. base/ is the floor; platform/ builds on
#     base/; common/ on platform/; each program's room (service/, tray/,
#     config/) on common/ and nothing of another program's; only the program
#     entries (apps/) join the rooms, and no room includes apps/.
#  2. Which headers beyond the project's own a file may include. The C++
#     standard library anywhere. A header of the operating system only in
#     platform/ (but not in its portable/ part), the programs' per-system
#     folders (win32/, linux/) and apps/.
#     Qt only in the programs' Qt folders (qt/, and linux/, where the desktop's
#     service manager is reached over Qt's D-Bus) and apps/.
# Prints each offending line and exits 1 when a rule is broken.
set -euo pipefail
cd "$(dirname "$0")/.."

standard='algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes climits
clocale cmath compare complex concepts condition_variable csetjmp csignal cstdarg cstddef cstdint cstdio
cstdlib cstring ctime cuchar cwchar cwctype deque exception execution filesystem format forward_list fstream
functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version'
declare -A is_standard
for header in $standard; do is_standard[$header]=1; done

# The rooms each room may include, itself among them.
declare -A builds_on=(
  [base]="base"
  [platform]="base platform"
  [common]="base platform common"
  [service]="base platform common service"
  [tray]="base platform common tray"
  [config]="base platform common config"
  [apps]="base platform common service tray config"
)

broken=0
report() {
  echo "$1" >&2
  broken=1
}

# What a file may include besides the standard library: "system", "qt", both or neither.
outside_headers_of() {
  case $1 in
    apps/* | */linux/*) outside_headers=" system qt " ;;
    platform/portable/*) outside_headers=" " ;;
    platform/* | */win32/*) outside_headers=" system " ;;
    */qt/*) outside_headers=" qt " ;;
    *) outside_headers=" " ;;
  esac
}

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
while IFS= read -r hit; do
  file=${hit%%:*}
  line=${hit#*:}
  line=${line#*:}
  room=${file%%/*}
  if [[ $line =~ $include\"([^/\"]+)/ ]]; then
    target=${BASH_REMATCH[1]}
    [[ " ${builds_on[$room]} " == *" $target "* ]] || report "$file: $room/ includes $target/: $line"
  elif [[ $line =~ $include\<([^\>]+)\> ]]; then
    header=${BASH_REMATCH[1]}
    [ -n "${is_standard[$header]:-}" ] && continue
    outside_headers_of "$file"
    if [[ $header == Q* ]]; then
      [[ $outside_headers == *" qt "* ]] || report "$file: includes the Qt header <$header>: $line"
    else
      [[ $outside_headers == *" system "* ]] || report "$file: includes the system header <$header>: $line"
    fi
  fi
done < <(git grep -n -E "$include" -- 'base/*.h' 'base/*.cpp' 'platform/*.h' 'platform/*.cpp' 'common/*.h' 'common/*.cpp' \
  'service/*.h' 'service/*.cpp' 'tray/*.h' 'tray/*.cpp' 'config/*.h' 'config/*.cpp' 'apps/*.h' 'apps/*.cpp')

if [ "$broken" = 0 ]; then
  echo "Layers: base < platform < common < service, tray, config < apps; system headers only in platform/, win32/," \
    "linux/ and apps/; Qt only in qt/, linux/ and apps/."
fi
exit "$broken"
