#!/bin/sh
# Runs the test program in a network namespace of its own with only the
# loopback interface up, where the system allows one (root); elsewhere as
# it is, where the host-resolver rules still keep names off the network.
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
fi
exec "$@"
