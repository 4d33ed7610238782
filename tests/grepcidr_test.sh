#!/bin/sh
# match beside grepcidr on a log of the notations logs write addresses in:
# on each line both select alike, but for the lines where the two rules
# part, which the man page's MATCH section explains; each such line is
# named here with the side that selects it, so that a change on either
# side shows.
# Usage: grepcidr_test.sh PATH/TO/ipconv
ipconv=$1
command -v grepcidr >/dev/null || { echo "grepcidr is not installed"; exit 77; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cat >"$work/log" <<'LOG'
plain 203.0.113.77 here
endpoint 203.0.113.77:8080 and [2001:db8::5]:443
GET /r?u=http%3A%2F%2F203.0.113.77%2Fx HTTP/1.1
mailto:root%40203.0.113.77
form ip%3D2001:db8:1:2::77&x=1
conn from ::ffff:203.0.113.77 closed
conn from ::ffff:203.0.113.77:51234 closed
nat64 64:ff9b::203.0.113.77:443
compatible ::203.0.113.77:80
IP 203.0.113.77.51234 > 198.51.100.20.443: Flags [S]
IP6 2001:db8:1:2::77.51234 > 2001:db8:9::20.443: Flags [S]
version 1.2.3.4.5
v203.0.113.77
link fe80::1%eth0
nothing here
LOG
failed=0
# check PATTERN OPTION "ONLY-IPCONV" "ONLY-GREPCIDR": the lines (by their
# first word) that one side selects and the other does not.
check() {
  pattern=$1
  option=$2
  wanted="ipconv: $3 grepcidr: $4"
  # shellcheck disable=SC2086
  "$ipconv" match $option "$pattern" "$work/log" >"$work/ipconv"
  grepcidr "$pattern" "$work/log" >"$work/grepcidr"
  only_ipconv=$(grep -vxFf "$work/grepcidr" "$work/ipconv" | cut -d' ' -f1 | tr '\n' ' ')
  only_grepcidr=$(grep -vxFf "$work/ipconv" "$work/grepcidr" | cut -d' ' -f1 | tr '\n' ' ')
  got="ipconv: $only_ipconv grepcidr: $only_grepcidr"
  if [ "$got" != "$wanted" ]; then
    echo "match $option $pattern: got '$got', wanted '$wanted'"
    failed=1
  fi
}
# grepcidr takes the dotted quad at the end of any IPv6 text as an IPv4
# address, and one after a letter; match reads the IPv6 address whole (a
# NAT64 or compatible address is another address; a mapped one is the
# IPv4 address's own spelling, which both select) and lets no letter
# continue one. A dotted tail with a port after it is read by grepcidr as
# no IPv6 address, and found by match.
check 203.0.113.0/24 "" "" "nat64 compatible v203.0.113.77 "
# ADDRESS.PORT only with --port-dot, which grepcidr does not read.
check 203.0.113.0/24 --port-dot "IP " "nat64 compatible v203.0.113.77 "
check 2001:db8::/32 "" "" ""
check 2001:db8::/32 --port-dot "IP6 " ""
check 1.2.3.0/24 --port-dot "version " ""
check ::ffff:203.0.113.0/120 "" "conn " ""
exit "$failed"
