#!/usr/bin/env bash
# Runs a test program against a private Secret Service: a fresh home directory, a private session
# bus, and an unlocked gnome-keyring daemon inside it. Nothing of the user's own keyring is touched.
set -euo pipefail
if [ -z "${ZENMOR_INSIDE_KEYRING_SESSION:-}" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/runtime"
  chmod 700 "$tmp/runtime"
  export HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" \
    XDG_RUNTIME_DIR="$tmp/runtime" ZENMOR_INSIDE_KEYRING_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
eval "$(printf 'pw' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
status=0
"$@" || status=$?
kill "${GNOME_KEYRING_PID:-}" 2>/dev/null || true
exit $status
