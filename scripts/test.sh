#!/usr/bin/env bash
# Builds everything and runs every test (the project's test command).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --workflow --preset test
