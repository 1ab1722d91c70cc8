#!/usr/bin/env bash
# app/windows_runtime.cpp stands in for the C++ library where the library would throw, so that its
# exception machinery stays out of Tarnwick.exe. It must define exactly the std::__throw_*
# functions the program's code calls: a toolchain update that calls another one (which would pull
# the machinery back in) or no longer calls one fails here; and the link map must show none of the
# machinery.
#   check_runtime.sh NM MAP RUNTIME-OBJECT OBJECT-OR-LIBRARY...
set -uo pipefail
nm=$1 map=$2 runtime=$3
shift 3
source "$(dirname "$0")/../checks.sh"
needed=$("$nm" -C --undefined-only "$@" 2>/dev/null | grep -o 'std::__throw_[a-z_]*' | sort -u | tr '\n' ' ')
provided=$("$nm" -C --defined-only "$runtime" | grep -o 'std::__throw_[a-z_]*' | sort -u | tr '\n' ' ')
check "the program's code calls some of the library's __throw functions" "$(yes_if test -n "$needed")"
check "windows_runtime.cpp defines exactly the ones called" "$(yes_if test "$needed" == "$provided")" \
  "called: ${needed:-none}; defined: ${provided:-none}"
machinery=$(grep -oE '__cxa_throw|__cxa_begin_catch|__gxx_personality_[a-z0-9]*|_Unwind_Resume|functexcept\.o' "$map" | sort -u | tr '\n' ' ')
check "no exception machinery in the link" "$(yes_if test -z "$machinery")" "$machinery"
checks_done
