"""Rewrites the sync message schema into one that flatc can turn into Python.

flatc's Python generator refuses structs as union members, so every struct member of a union
becomes an alias of one empty placeholder table: the union's tags keep their values, and the
value's offset still points at the struct, which the reader opens with the struct's own class.
Beside the schema it writes union_members.py: the type behind each union tag, and which of
those types are structs.

usage: python_schema.py <schema.fbs> <out schema.fbs> <out union_members.py>
"""

import re
import sys

PLACEHOLDER = "UnionStructValue"


def rewrite(text):
    structs = set(re.findall(r"^\s*struct\s+(\w+)", text, re.MULTILINE))
    members = {}

    def rewrite_union(match):
        body = match.group(2)

        def rewrite_member(member):
            name, type_name = member.group(1), member.group(2)
            members[name] = type_name
            if type_name not in structs:
                return member.group(0)
            return f"{name}: {PLACEHOLDER}"

        body = re.sub(r"(\w+)\s*:\s*(\w+)", rewrite_member, body)
        return f"{match.group(1)}{body}}}"

    text = re.sub(r"(union\s+\w+\s*\{)([^}]*)\}", rewrite_union, text)
    text = text.replace("root_type", f"table {PLACEHOLDER} {{}}\n\nroot_type", 1)
    return text, members, sorted(structs & set(members.values()))


def main(source, schema_out, members_out):
    with open(source, encoding="utf-8") as file:
        text, members, union_structs = rewrite(file.read())
    with open(schema_out, "w", encoding="utf-8") as file:
        file.write(text)
    with open(members_out, "w", encoding="utf-8") as file:
        file.write("# Generated from the sync message schema: the type behind each union tag.\n")
        file.write(f"UNION_MEMBERS = {members!r}\n")
        file.write(f"STRUCT_TYPES = {set(union_structs)!r}\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
