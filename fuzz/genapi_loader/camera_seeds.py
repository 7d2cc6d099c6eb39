#!/usr/bin/env python3
"""Seeds for the description-file fuzzers, cut from real cameras' files.

Usage: camera_seeds.py <folder of .xml files> <output folder> [max bytes]

Each seed is one file's root element around a node and every node it refers
to, directly or through others (the text of the p... elements naming them),
in the file's order: a small description that loads and reads like the
camera's own. Nodes already inside an earlier seed start none of their own;
a node whose references exceed the limit (default 65536 bytes) is skipped.
The seeds are written to the output folder only: the files belong to their
makers and stay out of the repository.
"""

import os
import re
import sys
import xml.parsers.expat

REFERENCE = re.compile(r"^p[A-Z]")


def nodes_of(data):
    """The root's start tag end, and the nodes: (name, start, end, references)."""
    parser = xml.parsers.expat.ParserCreate()
    stack = []  # (tag, start offset, name, references, text)
    nodes = []
    root_end = [None]
    node_depth = [1]

    def start(tag, attributes):
        offset = parser.CurrentByteIndex
        if not stack:
            root_end[0] = data.index(b">", offset) + 1
        elif len(stack) == 1 and tag == "Group":
            node_depth[0] = 2
        stack.append([tag, offset, attributes.get("Name", ""), [], []])

    def end(tag):
        entry = stack.pop()
        offset = parser.CurrentByteIndex
        # An empty-element tag ends where it starts; another ends at its end tag.
        close = data.index(b">", offset) + 1
        text = "".join(entry[4]).strip()
        if REFERENCE.match(tag) and text and stack:
            # The reference belongs to the node it is inside.
            for outer in reversed(stack):
                outer[3].append(text)
        depth = len(stack)
        if depth >= 1 and entry[2] and (depth == 1 and tag != "Group" or depth == 2 and stack[1][0] == "Group"):
            nodes.append((entry[2], entry[1], close, set(entry[3])))

    def characters(text):
        if stack:
            stack[-1][4].append(text)

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = characters
    parser.Parse(data, True)
    return root_end[0], nodes


def seeds_of(data, limit):
    root_end, nodes = nodes_of(data)
    header = data[:root_end]
    root = re.match(rb"<([^\s>/]+)", data[data.rindex(b"<", 0, root_end) :]).group(1)
    footer = b"\n</" + root + b">\n"
    by_name = {}
    for node in nodes:
        by_name.setdefault(node[0], node)
    covered = set()
    for name, _, _, _ in nodes:
        if name in covered:
            continue
        closure, todo = set(), [name]
        while todo:
            current = todo.pop()
            if current in closure or current not in by_name:
                continue
            closure.add(current)
            todo.extend(by_name[current][3])
        parts = sorted((by_name[n][1], by_name[n][2]) for n in closure)
        size = len(header) + len(footer) + sum(end - start + 1 for start, end in parts)
        if size > limit:
            continue
        covered |= closure
        yield header + b"".join(b"\n" + data[start:end] for start, end in parts) + footer


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    limit = int(sys.argv[3]) if len(sys.argv) == 4 else 65536
    os.makedirs(output, exist_ok=True)
    count = 0
    for file in sorted(os.listdir(source)):
        if not file.endswith(".xml"):
            continue
        with open(os.path.join(source, file), "rb") as f:
            data = f.read()
        try:
            try:
                seeds = list(seeds_of(data, limit))
            except xml.parsers.expat.ExpatError:
                # Text before the document (a file that loads in spite of it).
                seeds = list(seeds_of(data[data.index(b"<") :], limit))
        except (xml.parsers.expat.ExpatError, ValueError, AttributeError) as error:
            print(f"{file}: skipped ({error})", file=sys.stderr)
            continue
        for k, seed in enumerate(seeds):
            with open(os.path.join(output, f"{file[:-4]}-{k:04d}.xml"), "wb") as f:
                f.write(seed)
        count += len(seeds)
    print(f"{count} seeds in {output}")


if __name__ == "__main__":
    main()
