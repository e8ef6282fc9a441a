#!/usr/bin/env bash
set -euo pipefail
echo "layout32: nothing to run yet"
