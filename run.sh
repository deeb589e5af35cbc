#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/prepara.sh
if [ -x build/src/app/vendrisa ]; then
    exec build/src/app/vendrisa
fi
exec build/src/cli/vd4 --help
