// The least work that cutting a log into post files can do, as a yardstick:
// finds the lines that begin with "<hr>", writes each post's bytes, straight
// from a 1 MiB read buffer, to a new file of its own, and writes one listing
// line per file. Text before the first post goes to JUNK.TXT.
//   floor LOG   (run in the directory that receives the files)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kBufferSize = 1 << 20;
constexpr char kMark[] = "<hr>";
constexpr size_t kMarkLen = 4;

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

class Cutter {
 public:
  Cutter() { out_ = ::open("JUNK.TXT", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666); }

  // Writes `size` bytes of the current post.
  void put(const char* data, size_t size) { ok_ &= out_ >= 0 && write_all(out_, data, size); }

  // Closes the current file and starts the next post's file.
  void next_post() {
    if (out_ >= 0) ::close(out_);
    char name[32];
    std::snprintf(name, sizeof name, "P%07zu.TXT", ++posts_);
    out_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    listing_ += name;
    listing_ += "\r\n";
    if (listing_.size() >= (1 << 16)) flush_listing();
  }

  bool finish() {
    if (out_ >= 0) ::close(out_);
    flush_listing();
    return ok_;
  }

 private:
  void flush_listing() {
    int fd = ::open("LST.TXT", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    ok_ &= fd >= 0 && write_all(fd, listing_.data(), listing_.size());
    if (fd >= 0) ::close(fd);
    listing_.clear();
  }

  int out_ = -1;
  size_t posts_ = 0;
  std::string listing_;
  bool ok_ = true;
};

// Cuts the bytes of buf[0, len); `at_start` tells whether buf[0] begins a
// line. Returns how many bytes at the end were left for the next block
// because a "<hr>" could begin there.
size_t cut_block(Cutter& cut, const char* buf, size_t len, bool at_start, bool last) {
  const char* p = buf;
  const char* end = buf + len;
  const char* run = buf;  // the first byte not yet written
  const char* line = at_start ? p : nullptr;
  for (;;) {
    if (line) {
      if (!last && static_cast<size_t>(end - line) < kMarkLen) {
        cut.put(run, static_cast<size_t>(line - run));
        return static_cast<size_t>(end - line);
      }
      if (static_cast<size_t>(end - line) >= kMarkLen && std::memcmp(line, kMark, kMarkLen) == 0) {
        cut.put(run, static_cast<size_t>(line - run));
        cut.next_post();
        run = line;
      }
      p = line;
    }
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (!lf) break;
    line = static_cast<const char*>(lf) + 1;
  }
  cut.put(run, static_cast<size_t>(end - run));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor LOG\n");
    return 2;
  }
  int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> buf(kBufferSize);
  Cutter cut;
  size_t kept = 0;  // bytes carried over from the last block
  bool at_start = true;
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf.data() + kept, buf.size() - kept);
    if (n < 0) ok = false;
    bool last = n <= 0;
    size_t len = kept + static_cast<size_t>(n > 0 ? n : 0);
    if (len == 0) break;
    kept = cut_block(cut, buf.data(), len, at_start, last);
    if (last) break;
    at_start = kept > 0 || buf[len - 1] == '\n';
    std::memmove(buf.data(), buf.data() + len - kept, kept);
  }
  ::close(in);
  return cut.finish() && ok ? 0 : 1;
}
