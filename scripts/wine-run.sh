#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: the emulator of the
# Windows tests. A test that holds a slot of ctest's "wine" resource runs in
# that session's prefix and display (see use_build_dir).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
exec wine "$@"
