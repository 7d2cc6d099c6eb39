#!/bin/sh
# Runs a test program in a network namespace of its own in which loopback,
# with a second address for a second simulator, is the only network. Where
# no namespace can be made at all, says why and exits 77, which ctest reports
# as skipped.
if ! reason=$(unshare -n true 2>&1); then
  echo "skipped: no network namespace can be made here (unshare -n: ${reason:-refused})"
  exit 77
fi
exec unshare -n sh -c 'ip link set lo up && ip addr add 127.0.0.2/8 dev lo && exec "$@"' sh "$@"
