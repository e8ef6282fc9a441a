#!/usr/bin/env bash
set -euo pipefail
echo "fuzz-smoke: nothing to run yet"
