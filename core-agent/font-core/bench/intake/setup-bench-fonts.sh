#!/bin/sh
# The Debian font packages the intake benchmark reads (the CJK collections
# make the large corpus what it is). Kept out of
# scripts/setup so that CI stays light; run once, as root, before
# running fontcore_bench_FontIntakeBench.
set -e
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends fonts-noto-core fonts-noto-cjk fonts-urw-base35
