#!/usr/bin/env bash
# Windows: cross-builds vantelle.exe and the unit tests with MinGW-w64
# (warnings as errors), runs the unit tests under Wine, runs the whole runs
# of a native test build against vantelle.exe under Wine, and shows that a
# real console gets the text as characters.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

# libxxhash-dev: its header is all of XXH3, compiled into the Windows build too.
need_packages cmake make g++ googletest libgtest-dev libxxhash-dev locales bsdutils \
  g++-mingw-w64-x86-64-posix wine wine64

jobs="$(nproc)"
export CXXFLAGS="-Werror"

# A Wine prefix of our own, made once for the whole script, without a
# display. Wine runs in a Japanese locale (ANSI code page 932), made here
# rather than installed on the machine.
wine_root="$(mktemp -d)"
export WINEPREFIX="$wine_root/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LOCPATH="$wine_root/locale"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$wine_root"
}
trap cleanup EXIT

echo "-- Wine prefix"
start=$SECONDS
mkdir -p "$LOCPATH"
localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8"
mkdir -p "$WINEPREFIX"
# A server that stays up between the many short runs of the tests.
wineserver -p
wineboot -i </dev/null >/dev/null 2>&1
echo "   ready in $((SECONDS - start)) s"

echo "-- cross build"
# No GoogleTest is installed for the target: it is built from its sources.
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTELLE_GTEST_SOURCE_DIR=/usr/src/googletest \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
cmake --build build-win -j"$jobs"

echo "-- unit tests under Wine"
LC_ALL=ja_JP.UTF-8 ctest --test-dir build-win --output-on-failure

echo "-- whole runs of vantelle.exe under Wine"
# The native tests of the main build run the rows, when .ci/run made it;
# alone, this script makes a native build of its own.
native=build
if [ ! -x "$native/tests/vantelle_tests" ]; then
  native=build-win-e2e
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$native" -j"$jobs" --target vantelle_tests
fi
# The shared rows, their UTF-8 forms and their -u forms (Wine's MLang
# detects no EUC-JP), the boards' twins in every encoding and the mixed
# logs (EUC-JP told there by its header words), the boards of the family
# and the index page rows, less the ones that rely on byte order (their
# Windows counterpart is WineRun.WildcardOverOwnFilesInTheSystemsOrder),
# and the runs that only Windows has.
rows='Runs/CutCaseTest.Binary/*:Encodings/CutCaseTest.Binary/*Utf8'
rows+=':Encodings/CutCaseTest.Binary/Utf8*:Utf8Output/CutCaseTest.Binary/*'
rows+=':Runs/IndexBinaryTest.Binary/*:IndexBinaryRuns.TwoRunsIntoOneDirectory'
rows+=':Runs/CommandLineRun.Binary/*:CommandLineBinary.*'
rows+=':Encodings/TwinRun.Binary/*:MixedLogs.*:Shapes/FamilyLogTest.Binary/*'
unordered='*/CutCaseTest.Binary/WildcardOverOwnFiles*'
# Japanese directory names are bytes on POSIX and characters on Windows: the
# index rows that link them have their Windows counterpart in WineRun.
posix_names='Runs/IndexBinaryTest.Binary/JapaneseWriterDirectory*'
# Windows' EUC-JP code page (20932) has no NEC row 13 (①, №), which our own
# board holds, in EUC-JP and in ISO-2022-JP (read through its EUC-JP form).
nec_row='Encodings/TwinRun.Binary/OwnEucJp:Encodings/TwinRun.Binary/OwnIso2022Jp'
VANTELLE_WINE_RUN="wine $PWD/build-win/vantelle.exe" "$native/tests/vantelle_tests" \
  --gtest_filter="$rows:WineRun.*:-$unordered:$posix_names:$nec_row"

echo "-- a real console"
# On a terminal Wine gives the program a console, which shows wide
# characters as UTF-8. In the C.UTF-8 locale its code page is 437, so the
# usage text arrives as characters only when the program converted it from
# CP932 itself, not when it wrote the bytes.
console="$(LC_ALL=C.UTF-8 script -qec "wine build-win/vantelle.exe" /dev/null </dev/null || true)"
if ! grep -q "図書館用 HTML 切り出しモードにする" <<<"$console"; then
  echo "the console did not get the usage text as characters:"
  printf '%s\n' "$console" | od -c | head -20
  exit 1
fi
echo "   usage text shown as characters"
