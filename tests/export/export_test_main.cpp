// export_tests EXPORT-PROGRAM MAKE-SAMPLE FIXTURES-DIR WORK-DIR [gtest flags]
#include <gtest/gtest.h>

#include <cstdio>

#include "export_fixture.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has taken its own flags out of argv, so the program's name and the four paths
  // remain.
  if (argc != 5) {
    std::fputs("usage: export_tests EXPORT-PROGRAM MAKE-SAMPLE FIXTURES-DIR WORK-DIR\n", stderr);
    return 2;
  }
  // Filled before RUN_ALL_TESTS, because each test's SetUp already needs the work folder.
  qm::test::ExportTestPaths& paths = qm::test::Paths();
  paths.exportProgram = argv[1];
  paths.makeSample = argv[2];
  paths.fixtures = argv[3];
  paths.work = argv[4];
  return RUN_ALL_TESTS();
}
