// --memory: a batch that would take more than the limit with every worker
// busy is run within it, measured, with the files of a serial run; an input
// larger than the whole budget runs alone with a warning.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture_files.h"
#include "spx_process.h"
#include "test_images.h"

namespace {

// 400 x 300 crops: about 23 MB of korval's work each.
std::vector<std::string> MakeDataSet(const std::string& dir, int images) {
  const TestImage astronaut = LoadTestImage(SharedPhoto("astronaut.png"));
  const TestImage coffee = LoadTestImage(SharedPhoto("coffee.png"));
  std::filesystem::create_directories(dir);
  std::vector<std::string> names;
  for (int k = 0; k < images; ++k) {
    names.push_back("img" + std::to_string(k) + ".png");
    WritePng8(dir + "/" + names.back(), Crop(k % 2 ? coffee : astronaut, 10 * k, 8 * k, 400, 300));
  }
  return names;
}

Finished RunToEnd(const std::string& args) {
  SpxProcess process(Words(args));
  return process.Wait();
}

void ExpectSameFiles(const std::vector<std::string>& names, const std::string& a, const std::string& b) {
  for (const std::string& name : names) EXPECT_EQ(ReadBytes(a + "/" + name), ReadBytes(b + "/" + name)) << name;
}

TEST(SpxMemory, ABatchBeyondTheLimitRunsWithinItWithTheSerialRunsFiles) {
  TempDir dir;
  const std::vector<std::string> names = MakeDataSet(dir / "in", 4);
  const std::string command = "korval -k 40 " + (dir / "in") + " -o ";
  const Finished serial = RunToEnd(command + (dir / "serial") + " -j 1");
  ASSERT_EQ(serial.exitCode, 0) << serial.err;

  const long limitKb = 60 * 1024;
  const Finished unlimited = RunToEnd(command + (dir / "unlimited") + " -j 4");
  const Finished limited = RunToEnd(command + (dir / "limited") + " -j 4 --memory 60M");
  ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err;
  ASSERT_EQ(limited.exitCode, 0) << limited.err;
  ExpectSameFiles(names, dir / "serial", dir / "limited");
  EXPECT_NE(limited.err.find("waited for memory (budget 60 MB)"), std::string::npos) << limited.err;
  EXPECT_EQ(unlimited.err.find("waited for memory"), std::string::npos) << unlimited.err;

  std::printf("peak resident memory, 4 workers: %ld MB without --memory, %ld MB with --memory 60M\n",
              unlimited.peakResidentKb / 1024, limited.peakResidentKb / 1024);
  if (kAddressSanitizer) GTEST_SKIP() << "resident memory is not measured under AddressSanitizer";
  EXPECT_GT(unlimited.peakResidentKb, limitKb) << "the batch fits the limit anyway: the test shows nothing";
  EXPECT_LE(limited.peakResidentKb, limitKb);
}

TEST(SpxMemory, AnInputLargerThanTheBudgetRunsAloneWithAWarning) {
  TempDir dir;
  const std::vector<std::string> names = MakeDataSet(dir / "in", 3);
  const std::string command = "korval -k 40 " + (dir / "in") + " -o ";
  ASSERT_EQ(RunToEnd(command + (dir / "serial") + " -j 1").exitCode, 0);
  const Finished alone = RunToEnd(command + (dir / "alone") + " -j 3 --memory 20M");
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  ExpectSameFiles(names, dir / "serial", dir / "alone");
  for (const std::string& name : names)
    EXPECT_NE(alone.err.find("spx: " + (dir / "in/") + name + ": needs about "), std::string::npos) << alone.err;
  EXPECT_NE(alone.err.find("more than the memory budget allows; it runs alone"), std::string::npos);
}

TEST(SpxMemory, LimitsAreSizesAboveWhatSpxTakes) {
  TempDir dir;
  WritePng8(dir / "a.png", Crop(LoadTestImage(SharedPhoto("coffee.png")), 0, 0, 20, 20));
  struct Case {
    const char* limit;
    int exitCode;
    const char* message;
  };
  for (const Case& c : {Case{"8G", 0, ""}, Case{"1.5g", 0, ""}, Case{"512MB", 0, ""}, Case{"300000K", 0, ""},
                        Case{"2000000000", 0, ""},
                        Case{"8X", 2, "--memory: expected a size such as 8G, 512M or 1.5G, got '8X'"},
                        Case{"-1G", 2, "got '-1G'"}, Case{"0", 2, "got '0'"}, Case{"G", 2, "got 'G'"},
                        Case{"100K", 2, "is not more than spx itself already takes"}}) {
    SCOPED_TRACE(c.limit);
    const RunResult run = RunSpx(std::string("pimbrel -k 4 --memory ") + c.limit + " " + (dir / "a.png") + " -o " +
                                 (dir / "out.png"));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
