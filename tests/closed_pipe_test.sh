#!/bin/sh
# hosts and split stream: a reader that has seen enough gets its lines at
# once and the run ends when it goes, though ::/0 holds 2^128 addresses
# and 2^64 subnets of length 64. A run that held its output until the end
# would never finish; ctest's timeout on this test says so.
# Usage: closed_pipe_test.sh PATH/TO/ipconv
ipconv=$1
failed=0
expect() {  # expect WANTED COMMAND...: the first 3 lines of its output
  wanted=$1
  shift
  got=$("$ipconv" "$@" | head -n 3 | tr '\n' ' ')
  if [ "$got" != "$wanted" ]; then
    echo "ipconv $*: got '$got', wanted '$wanted'"
    failed=1
  fi
}
expect ":: ::1 ::2 " hosts ::/0
expect "::/64 0:0:0:1::/64 0:0:0:2::/64 " split ::/0 64
expect "0.0.0.0 0.0.0.1 0.0.0.2 " hosts 0.0.0.0/0 ::/0
expect "::/128 ::1/128 ::2/128 " split ::/0 128
exit "$failed"
