# SPDX-License-Identifier: Apache-2.0
# Checks a Python file the snippet test wrote: it must compile, and the
# function the snippet defines must use only its own parameters and locals,
# and every parameter. Prints what is wrong and exits 1.
import symtable
import sys

path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    source = f.read()
try:
    compile(source, path, "exec")
except SyntaxError as error:
    print(f"{path}:{error.lineno}: {error.msg}: {error.text!r}")
    sys.exit(1)

table = symtable.symtable(source, path, "exec")
snippet = next(t for t in table.get_children() if t.get_type() == "function")
undefined = sorted(s.get_name() for s in snippet.get_symbols() if s.is_global())
unused = sorted(
    s.get_name() for s in snippet.get_symbols() if s.is_parameter() and not s.is_referenced()
)
if undefined:
    print("names used but never defined: " + ", ".join(undefined))
if unused:
    print("variables never used: " + ", ".join(unused))
sys.exit(1 if undefined or unused else 0)
