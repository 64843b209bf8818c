#!/usr/bin/env bash
# The library's dynamic symbol table names exactly the listed functions:
# every listed name is a defined function, and nothing else is exported.
# A list line "+NAME" names C++ instead, demangled, "*" matching any text:
# each such line matches at least one exported name, and an exported name
# it matches counts as listed.
# usage: check-exports.sh LIBRARY NAME-LIST
set -euo pipefail
library=$1
list=$2
expected=$(grep -E '^[A-Za-z]' "$list" | sort)
mapfile -t cxx < <(grep -E '^\+' "$list" | cut -c2- || true)
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | grep -v '^$' | sort)
functions=$(nm -D --defined-only "$library" | awk '$2 == "T" {print $3}' | sed 's/@.*//' | sort)

# Exported names that a C++ line covers leave the plain comparison.
unmatched=()
if [ ${#cxx[@]} -gt 0 ]; then
  declare -A covered=()
  while IFS=$'\t' read -r mangled demangled; do
    for pattern in "${cxx[@]}"; do
      # shellcheck disable=SC2053 # the pattern is a glob on purpose
      if [[ $demangled == $pattern ]]; then
        covered[$mangled]=1
        covered["+$pattern"]=1
      fi
    done
  done < <(paste <(echo "$actual") <(echo "$actual" | c++filt))
  for pattern in "${cxx[@]}"; do
    [ -n "${covered["+$pattern"]:-}" ] || unmatched+=("$pattern")
  done
  actual=$(echo "$actual" | while read -r name; do [ -n "${covered[$name]:-}" ] || echo "$name"; done)
fi

missing=$(comm -23 <(echo "$expected") <(echo "$actual"))
extra=$(comm -13 <(echo "$expected") <(echo "$actual"))
notcode=$(comm -23 <(echo "$expected") <(echo "$functions"))
status=0
[ -n "$missing" ] && { echo "listed but not exported:"; echo "$missing"; status=1; }
[ -n "$extra" ] && { echo "exported but not listed:"; echo "$extra"; status=1; }
[ -n "$notcode" ] && { echo "exported but not functions:"; echo "$notcode"; status=1; }
[ ${#unmatched[@]} -gt 0 ] && { echo "C++ listed but not exported:"; printf '%s\n' "${unmatched[@]}"; status=1; }
count=$(echo "$expected" | wc -l)
[ "$status" -eq 0 ] && echo "the library exports the $count listed functions${cxx:+ and the listed C++} and nothing else"
exit $status
