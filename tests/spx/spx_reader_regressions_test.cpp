// Files the image-reading fuzzer found (fuzz/corpus/spx_images/regression-*)
// as spx meets them on the command line: each is refused in one line, with
// no output and without taking more memory than its few bytes warrant.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixture_files.h"
#include "spx_process.h"

namespace {

std::vector<std::string> RegressionFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(SPX_IMAGE_CORPUS_DIR))
    if (entry.path().filename().string().rfind("regression-", 0) == 0) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SpxReaderRegressions, EachFindingIsRefusedInOneLineWithLittleMemory) {
  const std::vector<std::string> files = RegressionFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    for (const char* command : {"pimbrel", "fennick"}) {
      SCOPED_TRACE(file + " through " + command);
      TempDir dir;
      SpxProcess run(Words(std::string(command) + " -j 1 " + file + " -o " + (dir / "out.npy")));
      const Finished finished = run.Wait();
      EXPECT_EQ(finished.exitCode, 1) << finished.err;
      EXPECT_EQ(finished.err.find("spx: " + file + ": "), 0u) << finished.err;
      EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 2) << finished.err;
      EXPECT_TRUE(ListDirectory(dir.path()).empty());
      if (!kAddressSanitizer) {
        EXPECT_LT(finished.peakResidentKb, 64 * 1024);
      }
    }
  }
}

}  // namespace
