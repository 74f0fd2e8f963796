#!/usr/bin/env bash
# One entry for every developer task:
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh asan   the same tests in a Debug build with AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"
task=${1:-run}
jobs=$(nproc)

configure_and_build() {  # build-dir build-type extra-cmake-args...
    local dir=$1 type=$2
    shift 2
    scripts/install-deps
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
    *)
        echo "usage: $0 run|test|asan" >&2
        exit 2
        ;;
esac
