#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the project's prefix.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
exec wine "$@"
