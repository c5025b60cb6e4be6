#!/usr/bin/env python3
"""Every co_await of the project is a statement of its own.

GCC 12 miscompiles a co_await that sits inside a larger expression: in
`auto v = c ? co_await task() : fallback;` the awaited value is destroyed before it is read
(a heap-use-after-free under ASAN, a crash after a few runs in the app), and the operands
of `&&`, `||`, `!` and a call's arguments are lowered the same way. So a co_await may only
be a whole expression statement, the right side of an assignment or initialisation, or the
operand of `return` / `co_return`; anything else is refused here with its place.

A lambda that copies what it captures, made inside the awaited expression (a callable handed
to the awaited call), is destroyed twice by GCC 12: its copies are released once too often
(a shared_ptr's object freed while still held). Such a lambda is made before the await and
handed over by name; a lambda that captures only by reference or `this` holds nothing to
release and may stay.

    tst_coawaitstatements.py SOURCE_DIR...
"""
import os
import re
import sys

WHY = ("a co_await inside a larger expression (?:, &&, ||, !, a call's arguments) is "
       "miscompiled by GCC 12: the awaited value can be freed before it is read. Await into "
       "a local first, e.g. `std::optional<T> v; if (c) v = co_await task();`")

WHY_CAPTURE = ("a lambda that captures by copy, made inside a co_await's expression, is destroyed "
               "twice by GCC 12 (what it holds is released once too often). Make the callable a "
               "local before the await and hand it over by name (std::move).")

AWAIT = re.compile(r'\bco_await\b')
LAMBDA = re.compile(r'\[([^\[\]]*)\]\s*(?:\(|\{|mutable\b|->)')
BY_REFERENCE = re.compile(r'^(?:&\s*\w*(?:\.\.\.)?|this)$')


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


def awaited(code, start):
    """The awaited expression: from the co_await to the end of its statement."""
    depth = 0
    end = start
    while end < len(code):
        c = code[end]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth < 0:
                break
        elif c == ';' and depth == 0:
            break
        end += 1
    return code[start:end]


def copies(captures):
    """Whether a lambda's capture list copies anything into the lambda."""
    return any(not BY_REFERENCE.match(c.strip()) for c in captures.split(',') if c.strip())


def findings(text):
    """(line number, line, why) for every co_await written in a form GCC 12 miscompiles."""
    code = code_only(text)
    lines = text.splitlines()
    for match in AWAIT.finditer(code):
        number = code.count('\n', 0, match.start()) + 1
        if not allowed(code[:match.start()]):
            yield number, lines[number - 1].strip(), WHY
        elif any(copies(m.group(1)) for m in LAMBDA.finditer(awaited(code, match.end()))):
            yield number, lines[number - 1].strip(), WHY_CAPTURE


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
    ("const bool v = co_await run(script, [pause](const Reply &r) { return r.ok; });", 1),
    ("co_return co_await run(s, [p = std::move(p)] { return *p; });", 1),
    ("co_await QtConcurrent::run([=] { work(); });", 1),
    ("co_await run(s, [this, &list](int) { list << 1; }, [] { return true; });", 0),
    ("auto f = [pause] { return *pause; };\nco_await run(s, std::move(f));", 0),
    ("co_await run(s, [](const Reply &r) { return items[r.index]; });", 0),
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
                for number, line, why in findings(text):
                    print(f"FAIL: {os.path.relpath(path)}:{number}: {line}\n      {why}")
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
