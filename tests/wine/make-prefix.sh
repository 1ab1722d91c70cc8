#!/usr/bin/env bash
# Makes a fresh Wine prefix for the tests (see make_wine_prefix in scripts/lib/wine.sh).
#   make-prefix.sh PREFIX [--arch win32|win64] [--version V] [--dpi N] [--unmanaged]
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wine.sh"
make_wine_prefix "$@"
echo "Wine prefix ready: $1"
