#!/usr/bin/env bash
# Runs a test program on a private D-Bus session bus of its own, so that fake desktop services can
# take their well-known names without touching the user's session.
set -euo pipefail
exec dbus-run-session -- "$@"
