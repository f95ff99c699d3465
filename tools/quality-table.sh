#!/usr/bin/env bash
# Prints the quality figures of both placement modes, side by side, on the
# bundled examples and on generated fields, at separating distances 12, 6, 3.
#
#   tools/quality-table.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR holds cli/corvane-place and tools/corvane-make-field; the
# generated fields go to WORK_DIR (default BUILD_DIR/quality-fields). Each row
# is one field, distance and mode; the last columns give the even mode's
# length against the classic mode's and the targets it misses.
set -euo pipefail
build=${1:?usage: quality-table.sh BUILD_DIR [WORK_DIR]}
work=${2:-$build/quality-fields}
root=$(cd "$(dirname "$0")/.." && pwd)
place=$build/cli/corvane-place
make_field=$build/tools/corvane-make-field
mkdir -p "$work"

fields=()
for example in "$root"/examples/*.vec; do fields+=("$example"); done
generate() {  # NAME KIND ARGS...
    local name=$1; shift
    [[ -f $work/$name.vec ]] || "$make_field" "$@" "$work/$name.vec"
    fields+=("$work/$name.vec")
}
generate turbulence-s1-256 turbulence --seed 1 --size 256 256
generate turbulence-s2-256 turbulence --seed 2 --size 256 256
generate turbulence-s3-128 turbulence --seed 3 --size 128 128
generate turbulence-s4-512 turbulence --seed 4 --size 512 512
generate turbulence-s5-1024 turbulence --seed 5 --size 1024 1024
generate vortex-centred vortex --size 128 128
generate saddle saddle --size 128 128
generate double-gyre double-gyre --size 256 128
generate source-sink source-sink --size 128 128

figure() { awk -v k="$1" '$1 == k { print $2 }' <<<"$2"; }

printf '%-22s %3s %-7s %6s %8s %6s %6s %6s %7s %7s %9s %8s  %s\n' field d mode lines mean_len short sp_med sp_p5 \
    cov_max cov_p99 dir_err self_cl "even/classic, missed"
for field in "${fields[@]}"; do
    name=$(basename "$field" .vec)
    for d in 12 6 3; do
        declare -A classic=()
        for mode in classic even; do
            report=$("$place" "$field" --mode $mode --separating-distance $d --quiet --report 2>&1 >/dev/null)
            row=()
            for k in lines mean_len short_frac sp_med sp_p5 cov_max cov_p99 dir_err self_close; do
                row+=("$(figure $k "$report")")
            done
            note=""
            if [[ $mode == classic ]]; then
                classic[mean_len]=${row[1]}; classic[dir_err]=${row[7]}
            else
                note=$(awk -v m="${row[1]}" -v cm="${classic[mean_len]}" -v s="${row[2]}" -v p5="${row[4]}" \
                    -v cov="${row[5]}" -v de="${row[7]}" -v cde="${classic[dir_err]}" -v sc="${row[8]}" 'BEGIN {
                    r = m / cm; out = sprintf("%.2f", r)
                    if (cov > 1.0) out = out " cov"
                    if (s > 0.05) out = out " short"
                    if (r < 1.1) out = out " len"
                    if (p5 < 0.5) out = out " sp_p5"
                    if (sc > 0.005) out = out " self"
                    if (de > cde) out = out " dir"
                    print out }')
            fi
            printf '%-22s %3s %-7s %6d %8.1f %6.3f %6.2f %6.2f %7.2f %7.2f %9.2e %8.4f  %s\n' "$name" $d $mode \
                "${row[0]}" "${row[1]}" "${row[2]}" "${row[3]}" "${row[4]}" "${row[5]}" "${row[6]}" "${row[7]}" \
                "${row[8]}" "$note"
        done
    done
done
