#!/usr/bin/env python3
"""Writes the fuzzers' seed inputs into tests/fuzz/corpus/: whole cuts built
from the example board log and small logs of every kind of post, and names
for the normalisation. Run from the repository root; the output is checked in."""

import os
import shutil

RS = b"\x1e"  # separates command line, WRITER.LST, a.log and b.log
ROOT = os.path.join("tests", "fuzz", "corpus")


def sj(text):
    return text.encode("cp932")


def post(title, name, date, body, mail="x@example.jp"):
    return sj(
        f'<hr><font size=+1><b>{title}</b></font>　投稿者：<b><a href="mailto:{mail}">{name}</a></b>\r\n'
        f"<font size=-1>　投稿日：{date}</font><p>\r\n"
        f"<blockquote><pre>{body}</pre><p>\r\n\r\n</blockquote>\r\n"
    )


def value_post(title, name, value, body):
    return sj(
        f"<hr><b>{title}</b>　投稿者：<b>{name}</b>\r\n"
        f'<font size=-1>　投稿日：<input type=hidden value="{value}"></font><p>\r\n'
        f"<blockquote>{body}<br>二行目<p>\r\n</blockquote>\r\n"
    )


def upper_post(number, title, name, date, body):
    """A post of a board that writes its tags in upper case, indents its
    date line and dates with the year; its body breaks by CR alone."""
    return sj(
        f'<HR>\r\n<A name="{number}"></A>\r\n<!-- {number} -->\r\n'
        f'<FONT size="+1" color="#fffffe"><B>{title}</B></FONT>\r\n'
        f'　投稿者：<B><A href="mailto:x@example.jp">{name}</A></B>\r\n'
        f'　<FONT size="-1">投稿日：{date}</FONT>\r\n'
        f"<BLOCKQUOTE>\r\n<PRE>\r\n{body}\r\n</PRE>\r\n</BLOCKQUOTE>\r\n"
    )


def cut(command, writer_list=b"", *logs):
    return sj(command) + RS + writer_list + RS + RS.join(logs)


def main():
    with open(os.path.join("examples", "board.log"), "rb") as f:
        board = f.read()
    utf8_board = board.decode("cp932").encode("utf-8")
    writers = sj("mori:森野みどり\r\nkawa:川端\r\nyamada:Yamada Taro\r\n")
    two = (
        b"before\r\n"
        + post("一", "森野", "12月24日(木)15時30分45秒", "本文一")
        + value_post("二", "川端", "1225080000", "本文二")
    )
    comment = sj("＝＝＝＋＋＋＝＝＝")
    commented = (
        post("感想", "森野", "01月02日(土)10時00分00秒", "本文")
        + comment
        + b"\r\n"
        + sj("感想です\r\n<b>戻る</b>\r\n")
        + comment
        + b"\r\n"
    )
    odd = (
        value_post("月", "名", "1322000000", "十三月")
        + value_post("短", "名", "0124", "短い日付")
        + value_post("零", "名", "0000000000", "零")
        + value_post("引", "名", "0/24000000", "区切り")
        + sj("<hr><b>和</b>投稿者：<b>名</b>（12月24日（木）15時30分45秒）\r\n本文\r\n")
    )
    broken = (
        b"<hr><b>\x82</b>\x93\x8a\x8de\x8e\xd2<b>\x00name\x81</b>\r\n"
        b'<font value="0224\x0012345">\x1a\r\nbody\x00\x82\r\n&amp<br>&lt;&gt;&quot;&nbsp;&#39;&;<b'
        b"\r\n\x82"
    )
    upper = (
        upper_post(2, "秋", "花子", "2000/09/03(日)21時00分00秒", "一行目\r二行目")
        + upper_post(1, "月曜", "<SMALL>月</SMALL>影", "2000/09/04(月)07時05分30秒", "本文")
        + b"<HR>\r\n</BODY></HTML>\r\n"
    )
    markup = sj(
        '<hr><b><font color="#ff0000">赤</font>い</b>　投稿者：<b><a href="mailto:s@x">'
        "<small>しば</small>いぬ</a></b>\r\n<font>投稿日：2000/09/11(月)08時30分00秒</font><p>\r\n本文\r\n"
        "<hr><b>無</b>　投稿者：<b></b>\r\n<font>投稿日：09月12日(火)10時00分00秒</font><p>\r\n本文\r\n"
    )
    cut_seeds = {
        "board": board,
        "board_library": cut("-l", b"", board),
        "board_writers_debug": cut("-d -_", writers, board),
        "board_lf": cut("-l", b"", board.replace(b"\r\n", b"\n")),
        "two_logs_toggled": cut("-l a.log -l b.log", b"", two[:-20], commented),
        "comment_cut": cut("-l -c", b"", commented),
        "comment_cut_text": cut("-c+ -d7", writers, commented + two),
        "odd_dates": cut("-_", b"", odd),
        "broken_sjis": cut("-l -_", b"", broken),
        "upper_case_board": cut("-l -_", b"", upper),
        "markup_names": cut("-d", sj("inu:しばいぬ\r\ntsuki:月影\r\n"), markup, upper),
        "wildcard": cut("-l0 * -d", sj("ＡＢＣＤＥＦ:森野\r\n表:川端\r:\r\nnocolon\r\n"), two),
        "fault_write_post": cut("!w1", b"", two),
        "fault_write_junk": cut("!w3", b"", two),
        "fault_close": cut("!c2 -d", writers, two),
        "fault_open_post": cut("!o4", b"", two),
        "fault_open_list": cut("!o1 -d", writers, two),
        "fault_read_log": cut("!r1", b"", two),
        "fault_read_second": cut("!r3", b"", two, board),
        "fault_read_in_header": cut("!r2 -l", b"", two + sj("<hr><b>三</b>投稿者<b>森野</b>\r\n<i value=\"0101")),
        "in_place_library": cut("!m7 -l", b"", board),
        "in_place_fault_read": cut("!m64 !r3", b"", two, board),
        # A failed read of LST.TXT while the index is made (found by the fuzzer).
        "fault_read_index": cut("-i !r3", b"", b"b"),
        # The example board saved as UTF-8: converted through the table as it
        # is read, streamed and in place.
        "board_utf8": cut("", b"", utf8_board),
        "in_place_utf8_library": cut("!m7 -l", b"", utf8_board),
        # The board in the other encodings read: EUC-JP, UTF-16 with its byte
        # order mark, ISO-2022-JP; two UTF-8 boards joined with their marks;
        # Shift-JIS posts after UTF-8 ones.
        "board_euc_jp": cut("-l", b"", board.decode("cp932").encode("euc_jp")),
        "board_utf16": cut("", b"", board.decode("cp932").encode("utf-16")),
        "board_iso2022_jp": cut("!m7", b"", board.decode("cp932").encode("iso2022_jp")),
        "joined_boms": cut("", b"", b"\xef\xbb\xbf" + utf8_board + b"\xef\xbb\xbf" + utf8_board),
        "utf8_then_sjis": cut("", b"", utf8_board * 8 + two),
    }
    names = {
        "fullwidth_name": sj("Ｙａｍａｄａ　Ｔａｒｏ"),
        "katakana": sj("ヤマダ　タロウ"),
        "hiragana": sj("やまだ"),
        "kanji": sj("山田"),
        "digits_signs": sj("０９＿￥"),
        "lone_lead": b"ab\x82",
        "equals_at": b"\x81\x81\x40",
        "halfwidth": sj("ﾔﾏﾀﾞ ﾀﾛｳ"),
        "mixed": sj("ｔａｒｏ＿ｈｏｍｅ\t「森」、。・ー゛゜"),
    }
    for kind, seeds in (("cut", cut_seeds), ("normalize", names)):
        out = os.path.join(ROOT, kind)
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        for name, data in seeds.items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
