#!/usr/bin/env bash
# Runs a test program on a virtual X display, for tests that need a real windowing system (the web
# engine of the sign-in window). The web engine's sandbox cannot start as root, as CI runs; it is
# turned off here, for tests only.
set -euo pipefail
export QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
