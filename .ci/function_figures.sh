#!/usr/bin/env bash
# Prints the function figures of a source tree: function length in lines
# (median, 90th percentile, longest) and McCabe complexity (median, max),
# measured with pmccabe. pmccabe stops reading a file's functions at an
# __attribute__((...)) and misses a member function marked override or
# final, so those and VANTELLE_ALWAYS_INLINE are taken out first, each line
# kept where it was.
#   .ci/function_figures.sh [DIR]     DIR defaults to src/
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

need_packages pmccabe perl

dir=${1:-src}
plain=$(mktemp -d)
trap 'rm -rf "$plain"' EXIT
(cd "$dir" && find . \( -name '*.cpp' -o -name '*.h' \) -print0) |
  while IFS= read -r -d '' file; do
    mkdir -p "$plain/$(dirname "$file")"
    perl -0pe 's/__attribute__\s*\(\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)\)//g;
               s/(\)\s*(?:const\s*)?(?:noexcept\s*)?)(?:override|final)\b/$1/g;
               s/\bVANTELLE_ALWAYS_INLINE\b/inline/g' "$dir/$file" >"$plain/$file"
  done

# pmccabe's columns: modified McCabe, traditional McCabe, statements, first
# line, lines, place and name.
figures=$(cd "$plain" && find . -type f -print0 | sort -z | xargs -0 pmccabe)
# The value at fraction `f` of the sorted column `c` (nearest rank).
rank() {
  cut -f"$1" <<<"$figures" | sort -n |
    awk -v f="$2" '{v[NR] = $1} END {i = int(NR * f + 0.999999); print v[i < 1 ? 1 : i]}'
}
# The function with the largest value in column `c`.
largest() { sort -t$'\t' -k"$1,$1n" <<<"$figures" | tail -1 | cut -f6 | sed 's|^\./||'; }
echo "functions: $(wc -l <<<"$figures")"
echo "lines: median $(rank 5 0.5), p90 $(rank 5 0.9), longest $(rank 5 1) ($(largest 5))"
echo "McCabe: median $(rank 2 0.5), max $(rank 2 1) ($(largest 2))"
echo "McCabe with a switch as one: median $(rank 1 0.5), max $(rank 1 1) ($(largest 1))"
