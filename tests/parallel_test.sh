#!/usr/bin/env bash
# One run spread over many processes by GNU parallel, as the README's
# "Large inputs" recipes do it, against one process on the same input:
#   - every line is converted alone, so `parallel --pipe -k` (and
#     --pipepart -k over a file) gives the same bytes as one process
#     (conversions, --null, anonymize);
#   - the aggregate of aggregates is the aggregate, so aggregate as a
#     combiner in each process and once more at the end gives the same
#     prefixes as one aggregate.
# The input is LINES (10,000,000) seeded lines from make_rows: addresses of
# both families, log-like lines, refused values and blank lines; and as
# many prefixes and ranges for aggregate. parallel cuts it into blocks of
# --block bytes at line ends; small blocks make many processes.
# Exits 77 (skipped) without GNU parallel.
# Usage: parallel_test.sh IPCONV MAKE_ROWS [LINES]
set -u
ipconv=${1:?usage: parallel_test.sh IPCONV MAKE_ROWS [LINES]}
make_rows=${2:?usage: parallel_test.sh IPCONV MAKE_ROWS [LINES]}
lines=${3:-10000000}
command -v parallel >/dev/null || { echo "GNU parallel is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

"$make_rows" values "$lines" 20261215 >"$work/values" || exit 1
"$make_rows" prefixes "$lines" 20261216 >"$work/prefixes" || exit 1

# same NAME STATUS ARGS...: ipconv ARGS over the values in one process and
# over two at a time with parallel give the same standard output, and one
# process exits with STATUS, parallel with 0 exactly when STATUS is 0.
same() {
  local name=$1 status=$2
  shift 2
  "$ipconv" "$@" <"$work/values" >"$work/one" 2>/dev/null
  local one=$?
  # --quote: parallel hands its command to a shell, which would read
  # --null '\N' as --null N.
  parallel --quote --pipe -k -j2 --block 4M "$ipconv" "$@" <"$work/values" >"$work/many" \
    2>/dev/null
  local many=$?
  if ! cmp -s "$work/one" "$work/many"; then
    echo "$name: parallel's output differs from one process's:"
    cmp "$work/one" "$work/many"
    failed=1
  fi
  if [ "$one" -ne "$status" ] || { [ "$status" -eq 0 ] && [ "$many" -ne 0 ]; } ||
    { [ "$status" -ne 0 ] && [ "$many" -eq 0 ]; }; then
    echo "$name: status $one in one process and $many from parallel, wanted $status"
    failed=1
  fi
  if [ "$(grep -c '' "$work/one")" -ne "$lines" ]; then
    echo "$name: $(grep -c '' "$work/one") lines out of $lines"
    failed=1
  fi
}

same ipv4-to-decimal 1 ipv4-to-decimal
same "ipv4-to-decimal --null" 0 ipv4-to-decimal --null '\N' -q
same anonymize 0 anonymize --ipv4 16
# The README's way for a file: each process reads its own part of it.
parallel --pipepart -a "$work/values" --block 8M -k -j2 "$ipconv" anonymize --ipv4 16 \
  >"$work/many" 2>/dev/null
if ! cmp -s "$work/one" "$work/many"; then
  echo "anonymize: parallel --pipepart's output differs from one process's:"
  cmp "$work/one" "$work/many"
  failed=1
fi

# aggregate needs no order between the processes: the final one sorts.
"$ipconv" aggregate <"$work/prefixes" >"$work/one" || { echo "aggregate failed"; failed=1; }
parallel --pipepart -a "$work/prefixes" --block 16M -j2 "$ipconv" aggregate |
  "$ipconv" aggregate >"$work/many" || { echo "aggregate of aggregates failed"; failed=1; }
if ! cmp -s "$work/one" "$work/many"; then
  echo "aggregate of aggregates differs from one aggregate:"
  cmp "$work/one" "$work/many"
  failed=1
fi
if [ "$(grep -c '' "$work/one")" -lt 1000 ]; then
  echo "aggregate gave $(grep -c '' "$work/one") prefixes: too few to tell"
  failed=1
fi

exit "$failed"
