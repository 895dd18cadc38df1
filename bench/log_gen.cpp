/*
 * Builds the log by appending to a string that the caller owns and may empty between calls. A post
 * is a header dated from slot_, then body lines made of sentences, after which slot_ moves on for
 * the next post. The words come from lists turned into Shift-JIS on first use and shared by all
 * generators. The random choices of a generator come from its one rng_, so adding, removing or
 * reordering a draw shifts the choices made after it. The preamble draws too, so writing it or not
 * also changes the posts that follow.
 */
#include "log_gen.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "support/sjis.h"

namespace vantelle::bench {

namespace {

// The word lists are written here in UTF-8 and turned into Shift-JIS once.
constexpr const char* kNouns[] = {
    "山",   "尾根", "登山口", "頂上",   "天気",         "雨",       "紅葉",   "写真", "地図",
    "駅",   "バス", "電車",   "弁当",   "温泉",         "休憩",     "水筒",   "雪",   "朝",
    "夕方", "景色", "富士山", "仲間",   "林道",         "沢",       "吊り橋", "峠",   "山小屋",
    "靴",   "雨具", "手袋",   "カメラ", "ザック",       "ストック", "コース", "計画", "集合場所",
    "予定", "記録", "感想",   "報告",   "ケーブルカー", "展望台",   "湧き水", "花",
};
constexpr const char* kParticles[] = {"は", "が", "を",   "に",   "で",
                                      "と", "の", "から", "まで", "も"};
constexpr const char* kPredicates[] = {
    "歩きました",         "登りました",   "見えました",           "楽しかったです",
    "寒かったです",       "行きたいです", "よろしくお願いします", "ありがとうございました",
    "気をつけてください", "と思います",   "決めました",           "待っています",
    "きれいでした",       "助かりました", "どうでしょうか",       "迷いました",
};
// A repeated entry weights the draw: "。" comes up in 3 of 7 picks, the other marks in 1 of 7 each.
constexpr const char* kMarks[] = {"。", "、", "！", "？", "…", "。", "。"};
constexpr const char* kAscii[] = {"8:30", "1,000円", "3km", "No.12", "OK", "GPS", "2泊3日", "(^^)"};
constexpr const char* kNames[] = {
    "山本 花子", "田中一郎", "佐々木 健", "小川ゆう", "青木",       "中村さくら",
    "林 直樹",   "松本Hiro", "きのこ",    "たぬき",   "山歩き太郎", "ハイカーＫ",
    "鈴木 誠",   "高橋 恵",  "渡辺 翔",   "伊藤 葵",  "ｋｅｎ",     "斉藤",
};
// Paired by index with the start of kNames: the first 12 writers get a mail link, the 6 after them
// a bare name. Reordering one list alone would give writers other addresses.
constexpr const char* kMails[] = {"hanako", "ichiro", "ken",    "yuu",    "aoki", "sakura",
                                  "naoki",  "hiro",   "kinoko", "tanuki", "taro", "hikerk"};
constexpr const char* kTitles[] = {
    "週末の山行",     "雨の尾根歩き",     "紅葉の便り", "装備について",
    "集合場所の確認", "写真を載せました", "下山報告",   "初めての雪山",
    "温泉情報",       "次回の計画",       "お礼",       "道迷いの話",
    "新しい靴",       "夏休みの予定",
};
constexpr const char* kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
// Each pattern needs exactly one '%', the place of the noun. Without it, append_sentence would
// write the whole pattern both before and after the noun.
constexpr const char* kTagged[] = {
    "<b>%</b>",
    "<font color=\"#ff0000\">%</font>",
    "<i>%</i>",
    "<u>%</u>",
    "<a href=\"http://example.jp/photo/123.jpg\" target=\"_blank\">%</a>",
};
constexpr const char* kEntities[] = {"&lt;", "&gt;", "&amp;", "&quot;", "&nbsp;", "&#9829;"};
// February has 28 days, so the sum is the 365 days that max_posts() counts with.
constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr size_t kSlotsPerDay = 24 * 60 * 6;

// A word list in Shift-JIS.
class Words {
 public:
  template <size_t N>
  explicit Words(const char* const (&utf8)[N]) {
    for (const char* w : utf8) words_.push_back(test::sjis(w));
  }
  const std::string& pick(Random& rng) const { return words_[rng.below(words_.size())]; }
  const std::string& at(size_t i) const { return words_[i]; }

 private:
  std::vector<std::string> words_;
};

struct Vocabulary {
  Words nouns{kNouns}, particles{kParticles}, predicates{kPredicates}, marks{kMarks};
  Words ascii{kAscii}, names{kNames}, titles{kTitles}, weekdays{kWeekdays};
  Words tagged{kTagged}, entities{kEntities};
  std::string posted_by = test::sjis("　投稿者：");
  std::string posted_on = test::sjis("　投稿日：");
  std::string month = test::sjis("月"), day = test::sjis("日"), hour = test::sjis("時");
  std::string minute = test::sjis("分"), second = test::sjis("秒"), re = "Re: ";
  std::string quote = "&gt; ";
};

const Vocabulary& vocabulary() {
  // Built on the first call and never destroyed, so references and views into it stay valid until
  // the program ends.
  static const Vocabulary* v = new Vocabulary;
  return *v;
}

void append_2digits(std::string& out, size_t n) {
  out.push_back(static_cast<char>('0' + n / 10 % 10));
  out.push_back(static_cast<char>('0' + n % 10));
}

}  // namespace

// The state only steps by a fixed odd number, modulo 2^64, and the mixing works on a copy. So any
// seed will do, 0 included, and no state comes back before 2^64 draws.
uint64_t Random::next() {
  // splitmix64
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

size_t LogGenerator::max_posts() {
  return 365 * kSlotsPerDay;
}

LogGenerator::LogGenerator(uint64_t seed, size_t posts) : rng_(seed) {
  // Rounded down so that the last post still falls within the year: 1000 posts give 3153600 / 1000
  // = 3153, the first slot is at most 3152, and 999 steps of at most 3153 lead to 3152999 at the
  // latest. This holds only while no more than `posts` posts are appended and `posts` is at most
  // max_posts().
  step_ = posts == 0 ? 1 : std::max<size_t>(1, max_posts() / posts);
  slot_ = rng_.below(step_);
}

void LogGenerator::next_slot() {
  // At least 1, so no two posts share a slot, and at most step_, which the bound in the
  // constructor counts on.
  slot_ += 1 + rng_.below(step_);
}

void LogGenerator::append_writer_list(size_t rows, std::string& out) {
  const Vocabulary& v = vocabulary();
  size_t writers = std::size(kNames);
  std::string member = test::sjis("会員");
  char code[16];
  // Written as a sum because rows - writers would wrap around for fewer than 18 rows. With 20 rows
  // the filler is m0000000 and m0000001; with 5 there is none, and the 18 writers are still
  // written.
  for (size_t i = 0; i + writers < rows; ++i) {
    std::snprintf(code, sizeof code, "m%07zu", i % 10000000);
    out += code;
    out += ':' + member + std::to_string(i) + "\r\n";
  }
  for (size_t i = 0; i < writers; ++i) {
    std::snprintf(code, sizeof code, "w%02zu", i);
    out += code;
    out += ':' + v.names.at(i) + "\r\n";
  }
}

void LogGenerator::append_preamble(std::string& out) {
  const Vocabulary& v = vocabulary();
  out += "<html>\r\n<head><title>" + v.titles.at(0) + "</title></head>\r\n<body>\r\n";
  out += "<h2>" + v.titles.at(0) + "</h2>\r\n";
  append_line(out);
  out += "\r\n";
}

// Opens with "<hr>" at the start of a line just as a post does, so a cutter that goes by that mark
// alone, like the one in floor.cpp, finds one section more than there are posts.
void LogGenerator::append_trailer(std::string& out) {
  out += "<hr>\r\n</body></html>\r\n";
}

// A sentence of nouns and particles, now and then with a tag, an entity or
// ASCII text, ending in a predicate and a mark.
void LogGenerator::append_sentence(std::string& out) {
  const Vocabulary& v = vocabulary();
  size_t words = 1 + rng_.below(4);
  for (size_t i = 0; i < words; ++i) {
    // Of 20 rolls, one gives a tagged noun, one an entity before a noun, one ASCII text, and the
    // other 17 a plain noun.
    size_t roll = rng_.below(20);
    if (roll == 0) {
      std::string_view pattern = v.tagged.pick(rng_);
      size_t hole = pattern.find('%');
      out.append(pattern.substr(0, hole));
      out += v.nouns.pick(rng_);
      out.append(pattern.substr(hole + 1));
    } else if (roll == 1) {
      out += v.entities.pick(rng_);
      out += v.nouns.pick(rng_);
    } else if (roll == 2) {
      out += v.ascii.pick(rng_);
    } else {
      out += v.nouns.pick(rng_);
    }
    out += v.particles.pick(rng_);
  }
  out += v.predicates.pick(rng_);
  out += v.marks.pick(rng_);
}

// One body line: a quote of an earlier post now and then, else sentences.
void LogGenerator::append_line(std::string& out) {
  if (rng_.below(8) == 0) out += vocabulary().quote;
  size_t sentences = 1 + rng_.below(3);
  for (size_t i = 0; i < sentences; ++i) append_sentence(out);
}

void LogGenerator::append_body(size_t bytes, bool br_lines, std::string& out) {
  size_t start = out.size();
  // The size is tested only between lines, so the body ends with a whole line and its break and
  // may run past `bytes` by part of them; 0 bytes give an empty body.
  while (out.size() - start < bytes) {
    append_line(out);
    if (!br_lines) {
      out += '\r';  // a <pre> body: lines end in a bare CR
      continue;
    }
    out += "<br>";
    // These come on top of the "<br>" just written, so a paragraph has three in a row. Rolls 4 to
    // 7 add nothing, and the next line goes on in the same physical line.
    size_t roll = rng_.below(8);
    if (roll == 0) out += "<br>";               // a blank line
    if (roll == 1) out += "<br><br>\r\n";       // a paragraph
    if (roll == 2 || roll == 3) out += "\r\n";  // the board broke the physical line
  }
}

// The date of the current slot, in one of the two forms the board writes.
void LogGenerator::append_date(std::string& out) {
  const Vocabulary& v = vocabulary();
  // Slot 1000000 is day 115 (from 0) and slot 6400 in it: 17:46 and 40 to 49 seconds. Taking off
  // 31, 28 and 31 days leaves 25 in month 3, which is 26 April once both count from 1. The day
  // must be below 365, or the search would run off kMonthDays.
  size_t day_of_year = slot_ / kSlotsPerDay;
  size_t in_day = slot_ % kSlotsPerDay;
  size_t hour = in_day / 360, minute = in_day / 6 % 60;
  size_t second = in_day % 6 * 10 + rng_.below(10);
  size_t month = 0, day = day_of_year;
  while (day >= static_cast<size_t>(kMonthDays[month])) day -= kMonthDays[month++];
  ++month;
  ++day;
  out += v.posted_on;
  if (rng_.below(2) == 0) {
    append_2digits(out, month);
    out += v.month;
    append_2digits(out, day);
    // The 5 makes 1 January a Friday; day 115 gives 120 % 7 = 1, a Monday.
    out += v.day + "(" + v.weekdays.at((day_of_year + 5) % 7) + ")";
    append_2digits(out, hour);
    out += v.hour;
    append_2digits(out, minute);
    out += v.minute;
    append_2digits(out, second);
    out += v.second;
  } else {
    out += std::to_string(month) + "/" + std::to_string(day) + " " + std::to_string(hour) + ":";
    append_2digits(out, minute);
    // The visible date has no seconds and no zeros before month, day or hour; the stamp carries
    // all five fields in two digits each, as in "4/26 17:46" with 0426174643.
    out += " <input type=hidden name=stamp value=\"";
    for (size_t n : {month, day, hour, minute, second}) append_2digits(out, n);
    out += "\">";
  }
}

void LogGenerator::append_header(std::string& out) {
  const Vocabulary& v = vocabulary();
  out += "<hr><font size=+1><b>";
  if (rng_.below(3) == 0) out += v.re;
  // One draw to an expression: C++ does not fix the order in which the operands of + are
  // evaluated, so two draws here could give different logs under different compilers.
  out += v.titles.pick(rng_) + "</b></font>" + v.posted_by + "<b>";
  size_t writer = rng_.below(std::size(kNames));
  if (writer < std::size(kMails)) {
    out += "<a href=\"mailto:";
    out += kMails[writer];
    out += "@example.jp\">" + v.names.at(writer) + "</a>";
  } else {
    out += v.names.at(writer);
  }
  out += "</b>\r\n<font size=-1>";
  append_date(out);
  // The body's "<blockquote>" must follow this line end directly: BM_ParsePostHeader finds the end
  // of the header by the two together.
  out += "</font><p>\r\n";
}

void LogGenerator::append_post(size_t body_bytes, std::string& out) {
  append_header(out);
  // From four fifths to six fifths of the size asked for: 600 gives 480 plus 0 to 240. The + 1
  // includes the upper end and keeps the argument of below() above 0 for tiny sizes.
  size_t bytes = body_bytes * 4 / 5 + rng_.below(body_bytes * 2 / 5 + 1);
  if (rng_.below(2) == 0) {
    out += "<blockquote><pre>";
    append_body(bytes, false, out);
    out += "</pre><p>\r\n\r\n</blockquote>\r\n";
  } else {
    out += "<blockquote>";
    append_body(bytes, true, out);
    out += "<p>\r\n\r\n</blockquote>\r\n";
  }
  next_slot();
}

}  // namespace vantelle::bench
