// One index page as it is written: a temporary file beside the page, of a
// name no other run uses at the same time, made new (so that no file and no
// link already there can take the text elsewhere), renamed over the page
// once it is whole. A page that does not carry the generator line is
// someone else's and is never replaced.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "io/out_stream.h"
#include "platform/host.h"

namespace vantelle {

// Why writing an index page failed: the file, and the system's reason
// (empty when it gave none).
struct IndexFailure {
  std::string path;
  std::string reason;
};

// True when the page at `path` may be replaced: there is none, or it
// carries the generator line near its start. Otherwise `*failure` says why.
bool page_is_replaceable(Host& host, const std::string& path, IndexFailure* failure);

class PageFile {
 public:
  // The page `name` ("INDEX.HTM") in directory `dir` ("" for the current one).
  PageFile(Host& host, const std::string& dir, std::string_view name);
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile() { discard(); }

  const std::string& path() const { return path_; }
  // Makes the temporary file; false when it could not (failure() says why).
  bool open();
  OutStream& out() { return *out_; }
  // Closes the temporary file; false, and the file removed, when a write or
  // the close failed.
  bool close();
  // Puts the closed temporary file in the place of the page; false, and
  // the file removed, when that failed.
  bool commit();
  // Removes the temporary file, if there is one.
  void discard();
  const IndexFailure& failure() const { return failure_; }

 private:
  Host& host_;
  std::string prefix_;  // the directory and its separator
  std::string stem_;    // the page's name up to its dot
  std::string path_;
  std::string temp_;  // while there is a temporary file
  std::unique_ptr<OutStream> out_;
  IndexFailure failure_;
};

}  // namespace vantelle
