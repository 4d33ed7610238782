#!/usr/bin/env bash
# The bash completion, run as bash runs it: the words of a command line in
# COMP_WORDS, the function's answer in COMPREPLY.
# Usage: completion_test.sh PATH/TO/ipconv.bash-completion
set -u
# shellcheck source=/dev/null
source "$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
touch mixed.txt mix-2 other
mkdir mixdir
failed=0

expect() {  # expect "WANTED" WORD...: completing the last word gives WANTED
  local wanted=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _ipconv
  local got=""
  if [ ${#COMPREPLY[@]} -gt 0 ]; then
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  fi
  if [ "$got" != "$wanted" ]; then
    echo "completing '$*': got '$got', wanted '$wanted'"
    failed=1
  fi
}

expect "ipv4-to-decimal " ipconv ipv4-to-d
expect "6to4-to-ipv4 " ipconv 6
expect "--help --version " ipconv --
expect "" ipconv 5 10.0
expect "--field " ipconv 5 --fi
expect "--delimiter " ipconv hex-to-ipv4 --d
expect "--prefix " ipconv mac-to-ipv6 --p
expect "" ipconv show mix
expect "--keep-nonglobal " ipconv anonymize --k
expect "tsv " ipconv show --format ts
expect "--header " ipconv show --format tsv --he
# A file name after a redirection, wherever it stands.
expect "mix-2 mixdir mixed.txt " ipconv 5 "<" mix
expect "other " ipconv ipv4-to-decimal ">" o
expect "mixed.txt " ipconv "<" mixe
expect "mixed.txt " ipconv 7 ">>" mixe
# match: its options, file names for a LIST and the FILEs, nothing after
# an option that takes PATTERNS or a number.
expect "--tag " ipconv match --t
expect "--delimiter " ipconv match -v --d
expect "mix-2 mixdir mixed.txt " ipconv match -f mix
expect "mixed.txt " ipconv match 10.0.0.0/8 mixe
expect "" ipconv match -e mix
expect "" ipconv match --field mix
# The lists of the set commands: their options, and a file after '@',
# whether bash made the '@' a word of its own or not.
expect "--ranges " ipconv exclude --r
expect "--ranges --within " ipconv complement --
expect "--ranges " ipconv diff 10.0.0.0/8 --ra
expect "@mix-2 @mixdir @mixed.txt " ipconv exclude 0.0.0.0/0 @mix
expect "mixed.txt " ipconv overlaps @ mixe
expect "" ipconv count 10.0
exit "$failed"
