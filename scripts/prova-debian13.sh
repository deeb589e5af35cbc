#!/usr/bin/env bash
# A command of the project (default: ./test.sh) in a fresh Debian 13 system: see prova-debian.sh.
exec "$(dirname "$0")/prova-debian.sh" 13 "$@"
