#!/usr/bin/env python3
"""Checks the links of the project's pages, so that a moved or renamed page or heading cannot
leave a reader at a dead end:

    check-links.py ROOT

- every relative link (and image) of README.md, CONTRIBUTING.md and docs/*.md names a file or
  folder that exists, and where it names a heading of a page (page.md#heading, or #heading on
  the same page) that page has the heading, by the anchor its Markdown renderer gives it
  (lower case, punctuation dropped, spaces as hyphens, -1, -2 ... for a repeated heading);
- every page of docs/ is linked from README.md.

Links inside fenced blocks and inline code are text, not links, and are not checked."""
import os
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


def prose_lines(path):
    """(line number, text) of each line outside fenced blocks, inline code taken out."""
    inside = False
    with open(path, encoding="utf-8") as page:
        for number, text in enumerate(page, 1):
            if FENCE.match(text):
                inside = not inside
                continue
            if not inside:
                yield number, re.sub(r"`+[^`]*`+", "", text)


def anchor(heading, seen):
    text = re.sub(r"`", "", heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    slug = text.replace(" ", "-")
    count = seen.get(slug, 0)
    seen[slug] = count + 1
    return slug if count == 0 else f"{slug}-{count}"


def anchors(path):
    seen = {}
    found = set()
    inside = False
    with open(path, encoding="utf-8") as page:
        for text in page:
            if FENCE.match(text):
                inside = not inside
                continue
            match = None if inside else HEADING.match(text)
            if match:
                found.add(anchor(match.group(2), seen))
    return found


def main():
    root = os.path.realpath(sys.argv[1])
    docs = os.path.join(root, "docs")
    pages = [os.path.join(root, name) for name in ("README.md", "CONTRIBUTING.md")]
    pages += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    faults = []
    checked = 0
    readme_targets = set()
    for page in pages:
        where = os.path.relpath(page, root)
        for number, text in prose_lines(page):
            for target in LINK.findall(text):
                if SCHEME.match(target):
                    continue
                checked += 1
                file_part, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), file_part)) if file_part else page
                if page.endswith("README.md") and os.path.dirname(page) == root:
                    readme_targets.add(resolved)
                if not os.path.exists(resolved):
                    faults.append(f"{where}:{number}: {target}: no such file")
                elif fragment and resolved.endswith(".md") and fragment not in anchors(resolved):
                    faults.append(f"{where}:{number}: {target}: {os.path.relpath(resolved, root)} has no heading #{fragment}")
    for page in pages:
        if os.path.dirname(page) == docs and page not in readme_targets:
            faults.append(f"README.md: no link to {os.path.relpath(page, root)}")
    for fault in faults:
        print("FAULT:", fault)
    print(f"{checked} links in {len(pages)} pages, {len(faults)} faults")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
