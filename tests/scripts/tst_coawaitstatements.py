#!/usr/bin/env python3
"""Every co_await of the project is a statement of its own.

GCC 12 miscompiles a co_await that sits inside a larger expression: in
`auto v = c ? co_await task() : fallback;` the awaited value is destroyed before it is read
(a heap-use-after-free under ASAN, a crash after a few runs in the app), and the operands
of `&&`, `||`, `!` and a call's arguments are lowered the same way. So a co_await may only
be a whole expression statement, the right side of an assignment or initialisation, or the
operand of `return` / `co_return`; anything else is refused here with its place.

    tst_coawaitstatements.py SOURCE_DIR...
"""
import os
import re
import sys

WHY = ("a co_await inside a larger expression (?:, &&, ||, !, a call's arguments) is "
       "miscompiled by GCC 12: the awaited value can be freed before it is read. Await into "
       "a local first, e.g. `std::optional<T> v; if (c) v = co_await task();`")

AWAIT = re.compile(r'\bco_await\b')


def blank(match):
    return re.sub(r'[^\n]', ' ', match.group())


def code_only(text):
    """The text with comments and string and character literals blanked, lines kept."""
    text = re.sub(r'R"([^(\s]*)\(.*?\)\1"', blank, text, flags=re.S)
    text = re.sub(r'/\*.*?\*/', blank, text, flags=re.S)
    text = re.sub(r'//[^\n]*', blank, text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', blank, text)
    return re.sub(r"'(?:\\.|[^'\\\n])'", blank, text)


def allowed(before):
    """Whether what precedes a co_await lets it stand as a whole expression."""
    before = before.rstrip()
    if not before or before.endswith((';', '{', '}', ')')):
        return True  # a statement of its own (also as the body of an if, for or while)
    if re.search(r'\b(?:co_return|return|else|do)$', before):
        return True
    # An assignment or an initialisation, but not a comparison.
    return before.endswith('=') and not before.endswith(('==', '!=', '<=', '>='))


def findings(text):
    code = code_only(text)
    lines = text.splitlines()
    for match in AWAIT.finditer(code):
        if not allowed(code[:match.start()]):
            number = code.count('\n', 0, match.start()) + 1
            yield number, lines[number - 1].strip()


SELF_TEST = [
    ("auto v = c ? co_await task() : std::nullopt;", 1),
    ("auto v = c ? fallback : co_await task();", 1),
    ("const bool ok = m && co_await m->ask();", 1),
    ("if (!co_await ask() || !self)\n    co_return;", 1),
    ("list.append(co_await fetch(ids));", 1),
    ("call(a,\n     co_await b());", 1),
    ("std::optional<QUrl> link;\nif (model)\n    link = co_await model->shareLink(t);", 0),
    ("co_await sleep(5);\nconst auto r = co_await run();\nco_return co_await more();", 0),
    ("x += co_await count();\nif (ready) co_await go(); else co_await wait();", 0),
    ("// a ? co_await b : c in a comment\nlog(\"x && co_await y\");", 0),
]


def self_test():
    failures = 0
    for text, expected in SELF_TEST:
        found = len(list(findings(text)))
        if found != expected:
            print(f"FAIL: the check found {found} (expected {expected}) in: {text!r}")
            failures += 1
    return failures


def main(roots):
    failures = self_test()
    for root in roots:
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as source:
                    text = source.read()
                for number, line in findings(text):
                    print(f"FAIL: {os.path.relpath(path)}:{number}: {line}")
                    failures += 1
    if failures:
        print(WHY)
    return 1 if failures else 0


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
