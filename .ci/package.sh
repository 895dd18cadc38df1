# Checks the manual page, builds the Debian package and the archive from the
# main build, checks the package with lintian (any error or warning fails),
# installs the package, runs the installed tool on the example
# log, finds its manual page, and removes the package again.
set -euo pipefail
source .ci/lib.sh
need_packages groff-base man-db dpkg-dev lintian

echo "-- manual page lint"
lint=$(groff -k -ww -z -Tutf8 -man docs/vantelle.1 2>&1)
if [ -n "$lint" ]; then
  echo "$lint"
  exit 1
fi

echo "-- packages"
(cd build && cpack -G DEB && cpack -G TGZ)
deb=$(ls build/vantelle_*.deb)
tar -tzf build/vantelle-*.tar.gz | grep -q 'bin/vantelle$'
tar -tzf build/vantelle-*.tar.gz | grep -q 'share/man/man1/vantelle.1.gz$'

echo "-- lintian"
# Info tags (hardening hints) are shown but do not fail the check.
lintian --fail-on error,warning --allow-root --display-info "$deb"

echo "-- install, run, remove"
dpkg -i "$deb"
trap 'dpkg -r vantelle >/dev/null 2>&1 || true' EXIT
run_dir=$(mktemp -d)
example="$PWD/examples/board.log"
(cd "$run_dir" && /usr/bin/vantelle "$example" >/dev/null)
test -s "$run_dir/LST.TXT"
test -s "$run_dir/C2109154.TXT"
rm -rf "$run_dir"
man -w vantelle | grep -q 'man1/vantelle.1'
dpkg -r vantelle
trap - EXIT
if [ -e /usr/bin/vantelle ]; then
  echo "package removal left /usr/bin/vantelle behind"
  exit 1
fi
