#!/bin/sh
# Runs a test program as an ordinary user when started as root, for tests of what
# file permissions refuse (root is refused nothing). A build tree the user cannot
# reach (a clone in a folder only root may enter) is no obstacle: the program and
# the libraries it takes from the tree are then copied where the user can run them.
if [ "$(id -u)" -ne 0 ]; then exec "$@"; fi
user=${KALIMO_TEST_USER:-nobody}
group=$(id -gn "$user") || exit 1
# A home of its own: the user's real one may not exist (nobody's does not).
home=$(mktemp -d) || exit 1
chmod 755 "$home"
chown "$user:$group" "$home"
as_user() { HOME=$home TMPDIR=$home setpriv --reuid="$user" --regid="$group" --clear-groups -- "$@"; }
program=$1
shift
if ! as_user "$program" --gtest_list_tests >/dev/null 2>&1; then
    mkdir "$home/lib"
    cp "$program" "$home/"
    # The libraries found outside the system's folders (the tree's own, by its run path),
    # whose paths may hold blanks: "name => PATH (0xADDRESS)".
    ldd "$program" | sed -n 's/^.* => \(\/.*\) (0x[0-9a-f]*)$/\1/p' | grep -Ev '^/(usr/)?lib' | while IFS= read -r library; do
        cp "$library" "$home/lib/"
    done
    chown -R "$user:$group" "$home"
    program=$home/$(basename "$program")
    export LD_LIBRARY_PATH="$home/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi
as_user "$program" "$@"
status=$?
rm -rf "$home"
exit $status
