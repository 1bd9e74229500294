#pragma once

// For fuzz targets that need Qt's GUI classes: makes the one offscreen QApplication on first use, so
// the same target runs under the test command's driver and as a libFuzzer program.

namespace test {
void ensureFuzzApplication();
}  // namespace test
