// export_tests EXPORT-PROGRAM MAKE-SAMPLE FIXTURES-DIR WORK-DIR [gtest flags]
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "export_fixture.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 5) {
    std::fputs("usage: export_tests EXPORT-PROGRAM MAKE-SAMPLE FIXTURES-DIR WORK-DIR\n", stderr);
    return 2;
  }
  qm::test::ExportTestPaths& paths = qm::test::Paths();
  paths.exportProgram = argv[1];
  paths.makeSample = argv[2];
  paths.fixtures = argv[3];
  // A folder of this run's own inside WORK-DIR, so that two runs at once
  // never share files; kept only when a test failed, to look at.
  std::filesystem::create_directories(argv[4]);
  std::string run = (std::filesystem::path(argv[4]) / "run-XXXXXX").string();
  if (::mkdtemp(run.data()) == nullptr) {
    std::perror(run.c_str());
    return 2;
  }
  paths.work = run;
  const int status = RUN_ALL_TESTS();
  if (status == 0) std::filesystem::remove_all(run);
  return status;
}
