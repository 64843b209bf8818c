#!/usr/bin/env bash
# The library's dynamic symbol table names exactly the listed functions:
# every listed name is a defined function, and nothing else is exported.
# usage: check-exports.sh LIBRARY NAME-LIST
set -euo pipefail
library=$1
list=$2
expected=$(grep -E '^[A-Za-z]' "$list" | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | grep -v '^$' | sort)
missing=$(comm -23 <(echo "$expected") <(echo "$actual"))
extra=$(comm -13 <(echo "$expected") <(echo "$actual"))
functions=$(nm -D --defined-only "$library" | awk '$2 == "T" {print $3}' | sed 's/@.*//' | sort)
notcode=$(comm -23 <(echo "$expected") <(echo "$functions"))
status=0
[ -n "$missing" ] && { echo "listed but not exported:"; echo "$missing"; status=1; }
[ -n "$extra" ] && { echo "exported but not listed:"; echo "$extra"; status=1; }
[ -n "$notcode" ] && { echo "exported but not functions:"; echo "$notcode"; status=1; }
count=$(echo "$expected" | wc -l)
[ "$status" -eq 0 ] && echo "the library exports the $count listed functions and nothing else"
exit $status
