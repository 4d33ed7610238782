#!/usr/bin/env bash
# The bash completion, run as bash runs it: the words of a command line in
# COMP_WORDS, the function's answer in COMPREPLY.
# Usage: completion_test.sh PATH/TO/ipconv.bash-completion [PATH/TO/ipconv]
# With the program, every conversion (by name and by menu number) and every
# command completes exactly the long options that its own --help lists.
set -u
# shellcheck source=/dev/null
source "$1"
ipconv=${2:+$(realpath "$2")}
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
expect "--delimiter " ipconv match -v --de
expect "mix-2 mixdir mixed.txt " ipconv match -f mix
expect "mixed.txt " ipconv match 10.0.0.0/8 mixe
expect "" ipconv match -e mix
expect "" ipconv match --field mix
expect "" ipconv match --db x.mmdb --country mix
expect "mixed.txt " ipconv match --db mixe
# The lists of the set commands: their options, and a file after '@',
# whether bash made the '@' a word of its own or not.
expect "--ranges " ipconv exclude --r
expect "--ranges --within " ipconv complement --
expect "--ranges " ipconv diff 10.0.0.0/8 --ra
expect "@mix-2 @mixdir @mixed.txt " ipconv exclude 0.0.0.0/0 @mix
expect "mixed.txt " ipconv overlaps @ mixe
expect "" ipconv count 10.0
# db-networks: its options, a file name after --db only.
expect "--country " ipconv db-networks --db x.mmdb --c
expect "mix-2 mixdir mixed.txt " ipconv db-networks --db mix
expect "" ipconv db-networks --country mix
# enrich: its options, the column names, file names for --db and the FILEs.
expect "--all " ipconv enrich --db x.mmdb --a
expect "as_org asn " ipconv enrich --columns as
expect "mixed.txt " ipconv enrich --db x.mmdb mixe
expect "" ipconv enrich --null mix
# After an option that takes a value, no option and no file name.
expect "" ipconv 5 --field ""
expect "" ipconv range-to-cidr --delimiter ""
expect "" ipconv ipv6-to-mac --null mix
expect "" ipconv mac-to-ipv6 --prefix ""

if [ -n "$ipconv" ]; then
  conversions=$("$ipconv" --help |
    sed -n 's/^ *\([0-9]*\) \{1,\}\([a-z0-9]*-to-[a-z0-9]*\) .*$/\2 \1/p')
  [ -n "$conversions" ] || { echo "no conversion found in ipconv --help"; failed=1; }
  while read -r name number; do
    wanted=$("$ipconv" "$name" --help | grep -oE '^  (-[a-zA-Z], |    )--[a-z0-9-]+' |
      sed 's/.*--/--/' | grep -vx -- --help | sort -u | tr '\n' ' ')
    [ -n "$wanted" ] || { echo "$name --help lists no option"; failed=1; }
    expect "$wanted" ipconv "$name" --
    expect "$wanted" ipconv "$name" 10.0.0.1 -
    if [ -n "$number" ]; then
      expect "$wanted" ipconv "$number" --
    fi
  done <<<"$conversions"
  commands=$("$ipconv" --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z][a-z-]*\) .*$/\1/p')
  [ -n "$commands" ] || { echo "no command found in ipconv --help"; failed=1; }
  for command in $commands; do
    wanted=$("$ipconv" "$command" --help | grep -oE '^  (-[a-zA-Z], |    )--[a-z0-9-]+' |
      sed 's/.*--/--/' | grep -vx -- --help | sort -u | tr '\n' ' ')
    expect "$wanted" ipconv "$command" --
  done
fi
exit "$failed"
