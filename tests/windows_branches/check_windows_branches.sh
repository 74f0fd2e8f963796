#!/usr/bin/env bash
# Syntax-checks, as the Windows compiler sees them, every source below the given folder that holds
# a Windows branch; the branches are never built on this system otherwise. Skipped (status 77)
# where Debian's MinGW compiler is not installed.
#   check_windows_branches.sh <source folder> <scratch folder> <JSON include folders> <Qt include folders> <generated headers folder>
# The include folder lists are separated by ';', as CMake writes them.
set -euo pipefail

sources=$1 scratch=$2 generated=$5
IFS=';' read -r -a json_dirs <<<"$3"
IFS=';' read -r -a qt_dirs <<<"$4"

compiler=x86_64-w64-mingw32-g++
if ! command -v "$compiler" >/dev/null; then
    echo "$compiler is not installed: nothing checked"
    exit 77
fi

# The JSON library's headers sit beside the system's own, which are not for this compiler: it
# reaches them through a folder of their own.
private="$scratch/include"
mkdir -p "$private"
for dir in "${json_dirs[@]}"; do
    if [ -f "$dir/nlohmann/json.hpp" ]; then
        ln -sfn "$dir/nlohmann" "$private/nlohmann"
        break
    fi
done
[ -e "$private/nlohmann" ] || { echo "nlohmann/json.hpp not found in: $3" >&2; exit 1; }

# Qt's headers as system headers: their own warnings are not ours to mend.
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -x c++ -I "$sources" -I "$generated")
for dir in "${qt_dirs[@]}"; do
    flags+=(-isystem "$dir")
done
flags+=(-isystem "$private")

# Qt must take this compiler for a Windows one, or nothing below checks a Windows branch.
if ! printf '#include <QtCore/QtGlobal>\n#ifndef Q_OS_WIN\n#error Q_OS_WIN is not defined\n#endif\n' \
        | "$compiler" "${flags[@]}" - ; then
    echo "Qt's headers do not see $compiler as a Windows compiler" >&2
    exit 1
fi

mapfile -t files < <(cd "$sources" && grep -rlE --include='*.cpp' --include='*.h' '\bQ_OS_WIN|\b_WIN32\b' . | sed 's|^\./||' | sort)
if [ ${#files[@]} -eq 0 ]; then
    echo "no source holds a Windows branch"
    exit 0
fi

# A header is checked as it is used: included by a file of its own.
check_one() {
    local file=$1 log
    if [[ $file == *.h ]]; then
        log=$(printf '#include "%s"\n' "$file" | "$compiler" "${flags[@]}" - 2>&1) || { printf '%s\n%s\n' "FAILED $file" "$log"; return 1; }
    else
        log=$("$compiler" "${flags[@]}" "$sources/$file" 2>&1) || { printf '%s\n%s\n' "FAILED $file" "$log"; return 1; }
    fi
    echo "ok $file"
}
export -f check_one
export compiler sources
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

status=0
printf '%s\0' "${files[@]}" \
    | FLAGS="$(printf '%s\n' "${flags[@]}")" xargs -0 -P "$jobs" -I{} bash -c 'mapfile -t flags <<<"$FLAGS"; check_one "$1"' _ {} \
    || status=1
exit $status
