#!/usr/bin/env bash
# Builds the program, the kits and the tools into build/.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
tl_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
