#!/usr/bin/env python3
# Writes examples/board.log: a small board log in Shift-JIS, CR LF line ends,
# body line breaks as bare CR, posts of our own invention.
import os

NL = "\r\n"
def post(title, name, mail, dateline, body, pre=True):
    head = (f'<hr><font size=+1><b>{title}</b></font>　投稿者：<b><a href="mailto:{mail}">{name}</a></b>' + NL +
            f'<font size=-1>　{dateline}</font><p>' + NL)
    if pre:
        return head + '<blockquote><pre>' + "\r".join(body) + '</pre><p>' + NL + NL + '</blockquote>' + NL
    return head + '<blockquote>' + "<br>".join(body) + '<p>' + NL + NL + '</blockquote>' + NL

def jp(m, d, w, hh, mm, ss):
    return f'投稿日：{m:02d}月{d:02d}日({w}){hh:02d}時{mm:02d}分{ss:02d}秒'

def val(m, d, hh, mm, ss):
    return f'投稿日：{m}/{d} {hh}:{mm:02d} <input type=hidden name=stamp value="{m:02d}{d:02d}{hh:02d}{mm:02d}{ss:02d}">'

log = ("<html>" + NL + "<body>" + NL +
       "<h2>ひだまり山歩き会 掲示板</h2>" + NL +
       "山行の報告や相談をどうぞ。過去ログはこちら。" + NL)
log += post("冬至の高尾山", "森野みどり", "midori@example.jp", jp(12, 21, "月", 9, 15, 42),
            ["冬至の朝に高尾山へ。", "山頂は 3℃、霜柱がきれいでした。", "次は陣馬山まで歩きたいです。"])
log += post("Re: 冬至の高尾山", "川端 健", "ken@example.jp", jp(12, 21, "月", 20, 3, 5),
            ["お疲れさまでした！", "陣馬山なら &quot;和田峠&quot; からが楽ですよ。"])
log += post("装備の相談", "Ｙａｍａｄａ　Ｔａｒｏ", "taro@example.jp", val(12, 22, 7, 30, 11),
            ["冬用の手袋は 2 枚重ねが良いですか？", "予算は 5,000円 &lt; x &lt; 8,000円 です。"])
log += post("Re: 装備の相談", "森野みどり", "midori@example.jp", val(12, 22, 12, 1, 0),
            ["インナー + オーバーが <b>おすすめ</b> です。", "A&amp;B 社のものを使っています。"])
log += post("日付のない書き込み", "通りすがり", "nobody@example.jp", "投稿日：不明",
            ["古い掲示板から移した書き込みです。"])
log += post("忘年山行のお知らせ", "幹事 佐藤", "sato@example.jp", jp(12, 23, "水", 18, 0, 0),
            ["12月27日(日)に忘年山行を行います。", "集合：高尾山口駅 8:30", "会費：1,000円", "<p>", "雨天の場合は中止です。"],
            pre=False)
log += post("感想をどうぞ", "川端 健", "ken@example.jp", jp(12, 24, "木", 22, 10, 30),
            ["今年の山行の感想を書いてください。", "締め切りは月末です。",
             "＝＝＝＋＋＋＝＝＝", "楽しかったです。（みどり）", "来年もよろしく。（佐藤）",
             "＝＝＝＋＋＋＝＝＝", "以上です。"])
# A one-line body on a line that begins with '<'.
log += ('<hr><font size=+1><b>一行だけ</b></font>　投稿者：<b><a href="mailto:short@example.jp">短文</a></b>' + NL +
        '<font size=-1>　' + jp(12, 25, "金", 6, 45, 0) + '</font><p>' + NL +
        '<blockquote><pre>メリークリスマス！</pre><p>' + NL + NL + '</blockquote>' + NL)
# Two posts of one writer within ten seconds: both land in one file.
log += post("連投失礼", "森野みどり", "midori@example.jp", jp(12, 25, "金", 21, 0, 1),
            ["写真を貼り忘れました。"])
log += post("連投失礼(2)", "森野みどり", "midori@example.jp", jp(12, 25, "金", 21, 0, 7),
            ["やはり貼れませんでした……。"])
# A story board's shape: the date, "<p>" and the first story line share the
# header's lines, and a comment block follows right after them (-c).
log += ('<hr><font size=+1><b>山小屋の夜（最終回）</b></font>　投稿者：<b><a href="mailto:tsuki@example.jp">月影</a></b>'
        ' <font size=-1>' + jp(12, 26, "土", 1, 30, 15) + '</font><p>' + NL +
        '<blockquote><pre>　小屋の灯りが消えると、星が降ってきた。' + NL +
        '＝＝＝＋＋＋＝＝＝' + NL + '作者より：最終回です。読んでくださってありがとう。' + NL +
        '＝＝＝＋＋＋＝＝＝' + NL + '　（完）</pre></blockquote>' + NL)
# The word "value" in a first body line that shares a header line, and no
# "<p>" after the date: the date written out still names the file.
log += ('<hr><font size=+1><b>GPS の設定</b></font>　投稿者：<b><a href="mailto:ken@example.jp">川端 健</a></b>' + NL +
        '<font size=-1>　' + jp(12, 26, "土", 18, 20, 37) + '</font>' + NL +
        '<blockquote><pre>高度の "offset value" はいくつにしていますか？' + NL +
        '私は 0 のままです。</pre></blockquote>' + NL)
# The date and the first body line on one line, no "<p>" at all.
log += ('<hr><font size=+1><b>はじめまして</b></font>　投稿者：<b><a href="mailto:hana@example.jp">はなこ</a></b>'
        ' ' + jp(12, 27, "日", 9, 5, 0) + '<blockquote><pre>はじめまして、はなこです。' + NL +
        '来月から参加します。よろしくお願いします。</pre></blockquote>' + NL)
# Entities the board showed as text: library pages keep them.
log += post("&lt;速報&gt; 初雪", "森野みどり", "midori@example.jp", jp(12, 28, "月", 7, 15, 30),
            ["高尾山で初雪です。", "&lt;b&gt; などのタグは書けません &amp; 写真は後で。"])
log += post("来年の計画", "Ｙａｍａｄａ　Ｔａｒｏ", "taro@example.jp", val(1, 2, 10, 0, 59),
            ["初日の出は筑波山で。", "雪があれば軽アイゼンを。"])
log += post("大晦日", "幹事 佐藤", "sato@example.jp", jp(12, 31, "木", 23, 59, 59),
            ["今年もありがとうございました。", "よいお年を。"])
log += "<hr>" + NL + "</body></html>" + NL
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "board.log"), "wb").write(log.encode("cp932"))
