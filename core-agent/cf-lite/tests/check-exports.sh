#!/usr/bin/env bash
# The shared object exports the CF names and nothing else (its C++ stays
# inside, so no other library's copy of a template can bind to it), and it
# needs no library of ours: one copy per process, whoever loads it.
#   check-exports.sh <libcf-lite.so>
set -euo pipefail
lib=$1
others=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -v -E '^k?CF[A-Za-z0-9]+$' || true)
if [ -n "$others" ]; then
  echo "exported beyond the CF names:"
  echo "$others"
  exit 1
fi
for name in CFRetain CFRelease CFPropertyListCreateFromXMLData kCFBooleanTrue kCFTypeDictionaryKeyCallBacks; do
  nm -D --defined-only "$lib" | awk '{print $3}' | grep -qx "$name" || { echo "missing $name"; exit 1; }
done
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for n in $needed; do
  case $n in
    libxml2.so.*|libstdc++.so.*|libm.so.*|libgcc_s.so.*|libc.so.*) ;;
    libasan.so.*|libtsan.so.*|libubsan.so.*) ;; # sanitizer builds
    *) echo "needs $n"; exit 1 ;;
  esac
done
