#pragma once

// Date-time conversions depend on the device's time zone. Tests derived from ZonedTest run once per
// zone below: UTC, and Pacific/Kiritimati, as far from it as zones go (UTC-10:40 before 1995, UTC+14
// since). The zone is set for the process (TZ + tzset, which QDateTime's local time follows) and the
// previous one restored afterwards.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ctime>

namespace test {

inline constexpr const char* kUtc = "UTC";
inline constexpr const char* kKiritimati = "Pacific/Kiritimati";

class ZonedTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    _saved = qgetenv("TZ");
    _hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", GetParam());
    tzset();
  }
  void TearDown() override {
    if (_hadZone) {
      qputenv("TZ", _saved);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }
  bool inUtc() const { return QByteArray(GetParam()) == kUtc; }
  // The expectation of the zone under test.
  template <typename T>
  const T& pick(const T& whenUtc, const T& whenKiritimati) const {
    return inUtc() ? whenUtc : whenKiritimati;
  }

 private:
  QByteArray _saved;
  bool _hadZone = false;
};

inline std::string zoneName(const ::testing::TestParamInfo<const char*>& info) {
  return QByteArray(info.param).replace('/', '_').toStdString();
}

}  // namespace test

#define INSTANTIATE_ZONED_TEST_SUITE(Suite) \
  INSTANTIATE_TEST_SUITE_P(Zones, Suite, ::testing::Values(test::kUtc, test::kKiritimati), test::zoneName)
