// A directory of a test's own under /tmp, for the files a run reads or leaves
// behind; removed with everything in it when the test is done.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rangsum::testing {

class ScratchDirectory {
 public:
  // /tmp/<prefix>-XXXXXX; a test that cannot have one cannot go on.
  explicit ScratchDirectory(const std::string& prefix) {
    std::string pattern = "/tmp/";
    pattern.append(prefix).append("-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace rangsum::testing
