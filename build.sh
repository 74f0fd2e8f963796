#!/usr/bin/env bash
# One entry for every developer task:
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh asan   the same tests in a Debug build with AddressSanitizer and UBSan
#   ./build.sh clang  the whole tree built by Clang (build-clang), and every test
#   ./build.sh lint   Qt's static analyser (clazy, level 1) over src/, through the build's compile commands
set -euo pipefail
cd "$(dirname "$0")"
task=${1:-run}
jobs=$(nproc)

configure_and_build() {  # build-dir build-type extra-cmake-args...
    local dir=$1 type=$2
    shift 2
    scripts/install-deps ${deps:+"$deps"}
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

run_tests() {  # build-dir
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 300
}

case "$task" in
    run)
        configure_and_build build RelWithDebInfo
        mkdir -p build/run
        cd build/run && exec ../src/glimmerane
        ;;
    test)
        configure_and_build build RelWithDebInfo
        run_tests build
        ;;
    asan)
        configure_and_build build-asan Debug -DGLIMMERANE_SANITIZE=ON
        export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        run_tests build-asan
        ;;
    clang)
        deps=clang CC=clang CXX=clang++ configure_and_build build-clang RelWithDebInfo
        run_tests build-clang
        ;;
    lint)
        deps=lint configure_and_build build RelWithDebInfo
        # One clazy run per source; a header's findings are reported once, however often it is included.
        status=0
        output=$(find src -name '*.cpp' -print0 | sort -z \
            | xargs -0 -P "$jobs" -n 2 clazy-standalone -p build --checks=level1 2>&1) || status=$?
        findings=$(grep -E ': (warning|error): ' <<<"$output" | sort -u || true)
        if [ -n "$findings" ]; then
            echo "$findings"
            echo "clazy: $(wc -l <<<"$findings") finding(s)" >&2
            exit 1
        fi
        if [ "$status" -ne 0 ]; then
            echo "$output" >&2
            exit 1
        fi
        echo "clazy: no finding"
        ;;
    *)
        echo "usage: $0 run|test|asan|clang|lint" >&2
        exit 2
        ;;
esac
