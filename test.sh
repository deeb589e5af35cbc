#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through ctest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/prepara.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
if [ -x scripts/controlli-extra.sh ]; then
    ./scripts/controlli-extra.sh
fi
