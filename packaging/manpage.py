#!/usr/bin/env python3
"""Writes vornex's manual page (section 6) from what the program and its README say, so that
it stays true to both:

    manpage.py PROGRAM README OUTPUT

- NAME, SYNOPSIS and the options come from `PROGRAM --help` (the game's usage text), in its
  order and words; the README's "Options" block adds what the usage text leaves out (a
  description it leaves empty, an option it does not list), and its "More options" table the
  options beside the game's own;
- the keys come from the README's "Keys" table, the description from its opening paragraph
  and from "Pointing vornex at a CD copy";
- the version in the header from `PROGRAM --version`.

A README section it needs and cannot find stops it with a message naming the section.
"""
import datetime
import os
import re
import subprocess
import sys


def fail(message):
    sys.exit(f"manpage.py: {message}")


def run(program, option):
    result = subprocess.run([program, option], capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        fail(f"{program} {option} ended with status {result.returncode}")
    return result.stdout


def escape(text):
    """Plain text as roff: backslashes, hyphens as minus signs (options can be copied and
    searched), and every character outside ASCII as a named glyph."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\e")
        elif ch == "-":
            out.append("\\-")
        elif ord(ch) > 127:
            out.append(f"\\[u{ord(ch):04X}]")
        else:
            out.append(ch)
    return "".join(out)


def inline(markdown):
    """A line of README text as roff: `code` in bold, *emphasis* in italics, [text](link) as
    its text."""
    markdown = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", markdown)
    parts = re.split(r"(`[^`]+`|\*[^*]+\*)", markdown)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append("\\fB" + escape(part[1:-1]) + "\\fR")
        elif part.startswith("*") and part.endswith("*") and len(part) > 1:
            out.append("\\fI" + escape(part[1:-1]) + "\\fR")
        else:
            out.append(escape(part))
    return "".join(out)


def text_lines(text):
    """roff source lines of a paragraph, none starting with a control character."""
    lines = []
    for line in text.split("\n"):
        line = line.strip()
        if line.startswith((".", "'")):
            line = "\\&" + line
        lines.append(line)
    return lines


def readme_section(readme, title):
    """The lines of the README section whose heading is `title`, up to the next heading of the
    same or a higher level."""
    lines = readme.split("\n")
    for i, line in enumerate(lines):
        m = re.match(r"^(#+)\s+(.*?)\s*$", line)
        if m and m.group(2) == title:
            level = len(m.group(1))
            body = []
            for rest in lines[i + 1 :]:
                n = re.match(r"^(#+)\s", rest)
                if n and len(n.group(1)) <= level:
                    break
                body.append(rest)
            return body
    fail(f'README.md has no section "{title}"')


def first_paragraph(lines, title):
    paragraph = []
    for line in lines:
        if not line.strip():
            if paragraph:
                break
            continue
        if line.startswith(("    ", "|", "<", "```", "#")):
            if paragraph:
                break
            continue
        paragraph.append(line)
    if not paragraph:
        fail(f'README.md section "{title}" has no paragraph')
    return " ".join(paragraph)


def table_rows(lines, title):
    """The cells of the body rows of every Markdown table in the section (each table's header
    and rule left out)."""
    rows = []
    row = 0  # the row's number in its own table
    for line in lines:
        line = line.strip()
        if not line.startswith("|"):
            row = 0
            continue
        row += 1
        cells = [c.strip() for c in line.strip("|").split("|")]
        if row > 2 and len(cells) >= 2:
            rows.append(cells)
    if not rows:
        fail(f'README.md section "{title}" has no table')
    return rows


def option_line(line):
    """An option line of the usage text: ("--name ARG", description) or None."""
    m = re.match(r"^\s+(-\S+(?: \S+)*?)(?:\s{2,}(.*))?$", line)
    if not m:
        return None
    return m.group(1), (m.group(2) or "").strip()


def option_roff(spec):
    """"--cd FILE.cue" as bold option and italic arguments."""
    name, *args = spec.split(" ")
    out = "\\fB" + escape(name) + "\\fR"
    if args:
        out += " \\fI" + escape(" ".join(args)) + "\\fR"
    return out


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: manpage.py PROGRAM README OUTPUT")
    program, readme_path, output = sys.argv[1:]
    usage = run(program, "--help").rstrip("\n").split("\n")
    version = run(program, "--version").strip()
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()

    # The usage text: its first line is the title, then "usage: ...", options and keys.
    title = usage[0].strip()
    options = []
    for line in usage[1:]:
        parsed = option_line(line)
        if parsed:
            options.append(parsed)
    if not options:
        fail(f"{program} --help lists no options")
    names = {spec.split(" ")[0] for spec, _ in options}

    # The README's copy of the options: descriptions the usage text leaves empty, options it
    # does not list.
    readme_options = []
    for line in readme_section(readme, "Options"):
        parsed = option_line(line)
        if parsed:
            readme_options.append(parsed)
    described = {spec.split(" ")[0]: text for spec, text in readme_options if text}
    options = [(spec, text or described.get(spec.split(" ")[0], "")) for spec, text in options]
    extra = [(spec, text) for spec, text in readme_options if spec.split(" ")[0] not in names]

    more = table_rows(readme_section(readme, "More options"), "More options")
    keys = table_rows(readme_section(readme, "Keys"), "Keys")
    intro = first_paragraph(readme.split("\n")[1:], "vornex")
    search_title = "Pointing vornex at a CD copy"
    search = first_paragraph(readme_section(readme, search_title), search_title)
    # A closing sentence that introduces the example below it ("...with:") goes with it.
    if search.endswith(":"):
        search = re.sub(r"(?<=[.!?])\s+[^.!?]*:$", "", search)

    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    when = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch else (
        datetime.datetime.now(datetime.timezone.utc))

    out = [
        '.\\" vornex(6), written by packaging/manpage.py from "vornex --help" and README.md.',
        f'.TH VORNEX 6 "{when:%Y-%m-%d}" "{escape(version)}" "Games"',
        ".ad l",
        ".SH NAME",
        "vornex \\- " + escape(title),
        ".SH SYNOPSIS",
        ".B vornex",
        "[\\fIoptions\\fR]",
    ]
    for spec, _ in extra:
        out += [".br", ".B vornex", option_roff(spec)]
    out += [".SH DESCRIPTION"] + text_lines(inline(intro))
    out += [".PP"] + text_lines(inline(search))
    out += [".SH OPTIONS"]
    for spec, text in options + extra:
        out += [".TP", option_roff(spec)] + text_lines(escape(text) if text else "")
    out += [".SS More options", "Options beside the game's own, not listed by \\fB\\-\\-help\\fR:"]
    for cells in more:
        spec = cells[0].strip("`")
        out += [".TP", option_roff(spec)] + text_lines(inline(cells[1]))
    out += [".SH KEYS"]
    for cells in keys:
        out += [".TP", "\\fB" + inline(cells[0]) + "\\fR"] + text_lines(inline(cells[1]))
    out += [
        ".SH FILES",
        ".TP",
        "\\fIPREFIX\\fB/share/vornex/demo\\fR",
        "The demo disc installed with vornex, where PREFIX is the directory above the one that",
        "holds the executable (\\fI/usr\\fR for the Debian package);",
        "\\fBvornex \\-\\-menu\\fR, which the menu entry runs, plays it until a game has been",
        "played in a window; then it plays the game last played.",
        ".SH EXIT STATUS",
        "0 when the game, \\fB\\-\\-help\\fR or \\fB\\-\\-version\\fR has run to its end;",
        "1 when an option is not understood, the game cannot start or a conversion fails.",
        "The reason is written to standard error.",
    ]
    out = [line for line in out if line != ""]
    with open(output + ".tmp", "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
