#!/bin/sh
# Runs the tests of every platform's tree: run-tests.sh <build dir> <platform>...
# 64-bit Windows tests run under wine64 with one persistent wineserver for the whole run.
set -u
build=$1; shift
failed=""

# The server and the services that wine starts with its first program outlive it:
# start them here, away from the output that ctest waits on.
start_wine() {
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine64" wineboot -i </dev/null >/dev/null 2>&1
}

for platform in "$@"; do
  tree=$build/$platform
  echo "=== $platform"
  if [ "$platform" != win64 ]; then
    (cd "$tree" && ctest --output-on-failure) || failed="$failed $platform"
    continue
  fi
  export WINEPREFIX="$(cd "$tree" && pwd)/wineprefix" WINEDEBUG=-all
  wine64=$(dpkg -L wine64 | grep '/wine64$' | head -n1)
  wineserver=$(dirname "$wine64")/wineserver
  log=$(cd "$tree" && pwd)/wine-ctest.log
  start_wine
  if ! (cd "$tree" && ctest --output-on-failure -O "$log"); then
    # A wineserver that goes away under a test fails it, with a message from wine's client
    # side or from wine-run.sh. Then the failed tests run once more, on a fresh server; a
    # test that failed by itself fails again.
    if grep -q -e "wine client error" -e "wine stopped the program" "$log"; then
      echo "=== $platform: the wineserver went away under a test; its failed tests run again"
      start_wine
      (cd "$tree" && ctest --output-on-failure --rerun-failed) || failed="$failed $platform"
    else
      failed="$failed $platform"
    fi
  fi
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
done
if [ -n "$failed" ]; then
  echo "FAILED:$failed"
  exit 1
fi
echo "all platforms passed"
