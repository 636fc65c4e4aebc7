#!/bin/bash
# The layering rules of the source tree, checked by reading the includes:
#  1. In the product's code (not tests/ nor bench/), only platform/, the
#     programs' per-system folders (win32/, linux/) and the program entries
#     (apps/) include a header of the operating system. Everything else
#     includes the C++ standard library, Qt, and the project's own headers.
#  2. platform/ includes nothing of the project above base/.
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
declare -A allowed
for header in $standard; do allowed[$header]=1; done

broken=0
report() {
  echo "$1" >&2
  broken=1
}

# The product's sources outside the places that may speak to the system.
product_sources() {
  git ls-files -- '*.h' '*.cpp' '*.in' \
    | grep -v -E '^(tests|bench|cmake|platform|apps)/' \
    | grep -v -E '(^|/)(win32|linux)/'
}

while IFS= read -r file; do
  while IFS= read -r line; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1/' <<<"$line")
    case $header in
      Q*) continue ;;  # Qt, a toolkit rather than the system
    esac
    [ -n "${allowed[$header]:-}" ] || report "$file: includes the system header <$header>: $line"
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" || true)
done < <(product_sources)

while IFS= read -r hit; do
  report "platform/ reaches above base/: $hit"
done < <(git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- 'platform/' \
  | grep -v -E '#[[:space:]]*include[[:space:]]*"(platform|base)/' || true)

if [ "$broken" = 0 ]; then
  echo "Layers: only platform/, win32/, linux/ and apps/ include system headers; platform/ builds on base/ alone."
fi
exit "$broken"
