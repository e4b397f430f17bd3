#!/usr/bin/env bash
# GCC 12 resumes a dead coroutine frame when a temporary is co_awaited inside an if condition,
# a conditional expression or a logical operand. This fails on those forms so they never land.
set -u
root="${1:-.}"
pattern='(if|else if) \(!?co_await|\?[^;:]*: *co_await|\? *co_await|(&&|\|\|) *!?co_await|co_await[^;]*(&&|\|\|)'
hits=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "$root/app" "$root/runner" "$root/tests" 2>/dev/null \
    | grep -v '/tests/lint/')
rc=0
if [[ -n "$hits" ]]; then
    echo "co_await inside a condition (bind the awaited value to a local first):"
    echo "$hits"
    rc=1
fi
# QCoro's return_value(U&&) moves from a non-const lvalue: co_return of a member empties the member.
members=$(grep -rnE --include='*.cpp' --include='*.h' 'co_return \*?(this->)?[msg]_[A-Za-z0-9_]+ *;' \
    "$root/app" "$root/runner" "$root/tests" 2>/dev/null | grep -v '/tests/lint/')
if [[ -n "$members" ]]; then
    echo "co_return of a member moves it out (return a copy: co_return T(m_x);):"
    echo "$members"
    rc=1
fi
((rc == 0)) && echo "coroutine source checks passed"
exit $rc
