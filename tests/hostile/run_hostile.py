#!/usr/bin/env python3
"""Cuts hostile logs at full size with the built binary: a 100 MB line without
a line end, 200,000 header lines, 100,000 posts of one name, 100,000 <b> tags,
a 10 MB entity and tag, broken Shift-JIS, and a month code of every byte.

Each must end within a generous time, without a crash, with the expected exit
status, with a peak memory that is not absurd, and with files only in the run
directory and its writer directories. Output is not compared byte for byte
here; tests/hostile_test.cpp does that on small versions.

usage: run_hostile.py BINARY"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 300
RSS_LIMIT_KB = 1024 * 1024  # 1 GB, where the longest line is 100 MB
MB = 1024 * 1024


def sj(text):
    return text.encode("cp932")


HEAD1 = sj("<hr><b>題</b>　投稿者：<b>森野</b>\r\n")
HEAD2 = sj("<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n")
HEADER = HEAD1 + HEAD2


def long_line():
    piece = b"x<b>y&amp;z>" + sj("本文") + b"\x82"
    return piece * (100 * MB // len(piece))


def shape_long_line_alone():
    return {"a.log": long_line()}, ["a.log"]


def shape_long_body_line():
    return {"a.log": HEADER + long_line()}, ["-l", "a.log"]


def shape_long_hr_line():
    return {"a.log": b"<hr>" + long_line()}, ["a.log"]


def shape_header_lines():
    lines = b"".join(b"<i>%d</i>\r\n" % i for i in range(200000))
    return {"a.log": HEAD1 + lines + HEAD2 + sj("本文\r\n")}, ["a.log"]


def shape_header_lines_to_end():
    lines = b"".join(b"<i>%d</i>\r\n" % i for i in range(200000))
    return {"a.log": HEAD1 + lines + HEAD2}, ["-l", "a.log"]


def shape_same_name():
    post = HEADER + sj("本文\r\n")
    return {"a.log": post * 100000}, ["a.log"]


def shape_bold_tags():
    head = sj("<hr><b>題</b>") + b"<b>" * 100000 + sj("　投稿者：<b>森野</b>\r\n")
    return {"a.log": head + HEAD2 + sj("本文\r\n")}, ["-l", "a.log"]


def shape_entity_and_tag():
    body = (
        b"&" + b"n" * (10 * MB) + b";\r\n"
        + b"&" + b"m" * (10 * MB) + b"\r\n"
        + b"<" + b"t" * (10 * MB) + b">\r\n"
        + b"<" + b"u" * (10 * MB)
    )
    return {"a.log": HEADER + body}, ["-c", "a.log"]


def shape_broken_sjis():
    # Lines of bytes chosen to hit every odd case: lone lead bytes before
    # line ends and at the end of the file, NUL, Ctrl-Z, tags and entities.
    rng = random.Random(5)
    alphabet = [b"\x81", b"\x82", b"\x9f", b"\xe0", b"\xfc", b"\x00", b"\x1a", b"<", b">",
                b"&", b";", b"\r", b"\n", b"<br>", b"<hr>", b"<b>", b"</b>", b"value=\"",
                sj("投稿者"), sj("月"), sj("秒"), sj("＝＝＝＋＋＋＝＝＝"), b"1", b"2", b"a"]
    chunks = []
    for _ in range(400000):
        chunks.append(rng.choice(alphabet))
        if rng.random() < 0.05:
            chunks.append(sj("<hr><b>題</b>投稿者<b>%s</b>\r\n<i>%02d月%02d日(木)%02d時%02d分%02d秒" % (
                rng.choice(["森野", "x", ""]), rng.randrange(13), rng.randrange(32),
                rng.randrange(24), rng.randrange(60), rng.randrange(60))))
    log = b"".join(chunks) + b"\x82"
    writers = b"w\x82:\x82\r\n\x00:\x00\r\nx:" + sj("森野") + b"\x82"
    return {"a.log": log, "b.log": b"\x82", "WRITER.LST": writers}, ["-d", "-c", "a.log",
                                                                     "-l", "a.log", "b.log"]


def shape_month_bytes():
    posts = []
    for value_form, tens, day in ((True, b"0", b"21"), (True, b"1", b"22"),
                                  (False, b"0", b"23"), (False, b"1", b"24")):
        for b in range(256):
            digits = tens + bytes([b])
            if value_form:
                date = b'<i value="' + digits + day + b'153045">'
            else:
                date = sj("<font>投稿日：") + digits + sj("月") + day + sj("日(木)15時30分45秒</font>")
            posts.append(sj("<hr><b>月</b>　投稿者：<b>名</b>\r\n") + date + b"\r\n" + sj("本文\r\n"))
    return {"a.log": b"".join(posts), "WRITER.LST": sj("w:名\r\n")}, ["a.log", "-d", "-l", "a.log"]


SHAPES = [
    shape_long_line_alone, shape_long_body_line, shape_long_hr_line, shape_header_lines,
    shape_header_lines_to_end, shape_same_name, shape_bold_tags, shape_entity_and_tag,
    shape_broken_sjis, shape_month_bytes,
]

# A post file: a month code, one to seven digits, .TXT or .HTM.
POST_NAME = re.compile(rb"^[^/\x00][0-9]{1,7}\.(TXT|HTM)$")


def writer_codes(files):
    """The directory codes WRITER.LST may name: raw bytes before each colon,
    cut at NUL and to 8 bytes, blanks left in (a superset is enough here)."""
    codes = set()
    for line in re.split(rb"\r\n|\r|\n", files.get("WRITER.LST", b"")):
        if b":" in line:
            codes.add(line.split(b":", 1)[0].split(b"\x00", 1)[0][:8])
    return codes


def check_tree(root, work, inputs, codes):
    """Every file under `root` lies in work/ or in a writer directory in it,
    and is an input or has a name the tool forms. Returns the problems and
    the number of files."""
    problems = []
    count = 0
    for dirpath, _, filenames in os.walk(os.fsencode(root)):
        for name in filenames:
            rel = os.path.relpath(os.path.join(dirpath, name), os.fsencode(work))
            if rel == os.path.join(b"..", b"stdout"):
                continue
            count += 1
            parts = rel.split(b"/")
            if len(parts) == 1:
                known = name in inputs or name in (b"LST.TXT", b"JUNK.TXT")
                ok = known or POST_NAME.match(name)
            else:
                ok = len(parts) == 2 and parts[0] in codes and POST_NAME.match(name)
            if not ok:
                problems.append("unexpected file: %r" % rel)
    return problems, count


def run_shape(binary, shape):
    files, args = shape()
    root = tempfile.mkdtemp(prefix="vantelle-hostile-")
    work = os.path.join(root, "work")
    os.mkdir(work)
    try:
        for name, data in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        size = sum(len(d) for d in files.values())
        inputs = {os.fsencode(n) for n in files}
        codes = writer_codes(files)
        files = None
        start = time.monotonic()
        with open(os.path.join(root, "stdout"), "wb") as out:
            proc = subprocess.run(
                # The time limit goes to the tool itself, so that no run
                # outlives the check; GNU time's peak memory counts it.
                ["/usr/bin/time", "-v", "timeout", "-k", "10", str(TIMEOUT_SECONDS), binary] + args,
                cwd=work, stdout=out, stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="C"))
        seconds = time.monotonic() - start
        stderr = proc.stderr.decode("latin-1")
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", stderr)
        rss = int(match.group(1)) if match else -1
        problems = []
        if proc.returncode == 124:
            problems.append("no end within %d s" % TIMEOUT_SECONDS)
        elif proc.returncode != 0:
            problems.append("exit status %d\n%s" % (proc.returncode, stderr[-2000:]))
        if rss < 0 or rss > RSS_LIMIT_KB:
            problems.append("peak RSS %d kB" % rss)
        tree_problems, count = check_tree(root, work, inputs, codes)
        problems += tree_problems
        print("%-24s %7.1f MB in %6.1f s %8.1f MB peak RSS %6d files" % (
            shape.__name__[6:], size / MB, seconds, rss / 1024, count), flush=True)
        for p in problems:
            print("    FAIL: " + p, flush=True)
        return not problems
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    ok = True
    for shape in SHAPES:
        ok &= run_shape(binary, shape)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
