# The host processes of a Wine prefix that run a Windows program. Sourced,
# not run; only shell builtins, so a caller may scan often.
#   wine_processes PREFIX PROGRAM
# prints the process ids whose environment names PREFIX as WINEPREFIX and
# whose first argument (Wine shows the program's Windows path there) is
# PROGRAM, letter case aside.
wine_processes() {
  local prefix=$1 wanted=${2,,} proc args environment variable
  for proc in /proc/[0-9]*; do
    mapfile -d "" args 2>/dev/null <"$proc/cmdline" || continue
    [ "${#args[@]}" -gt 0 ] && [ "${args[0],,}" = "$wanted" ] || continue
    mapfile -d "" environment 2>/dev/null <"$proc/environ" || continue
    for variable in "${environment[@]}"; do
      [ "$variable" = "WINEPREFIX=$prefix" ] && echo "${proc#/proc/}"
    done
  done
}
