#!/bin/sh
# Runs a test program as an ordinary user when started as root, for tests of what
# file permissions refuse (root is refused nothing). Needs the program readable by
# everybody, as the build tree is.
if [ "$(id -u)" -ne 0 ]; then exec "$@"; fi
user=${KALIMO_TEST_USER:-nobody}
group=$(id -gn "$user") || exit 1
# A home of its own: the user's real one may not exist (nobody's does not).
home=$(mktemp -d) || exit 1
chown "$user:$group" "$home"
HOME=$home TMPDIR=$home setpriv --reuid="$user" --regid="$group" --clear-groups -- "$@"
status=$?
rm -rf "$home"
exit $status
