#!/usr/bin/env bash
# Kills the harvest of a generated log at random moments, ROUNDS times
# (default 300), and checks after each that a rerun loses nothing.
#
#   tests/kill_many.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-300}
build=${2:-build/default}
cd "$(dirname "$0")/.."
LUMATRAK_KILL_ROUNDS=$rounds "$build/tests/lumatrak_e2e_tests" --gtest_filter='KillTest.*'
