// Demo user accounts for the administrators' users screen: staff and customers of the service with
// their roles, dates, a few blocked and unverified accounts, and pictures for some of them.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <chrono>

#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_root.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {

// Dates the accounts that earlier areas made and adds a further set of users, so that the
// administrators' list has varied roles, states and pictures. The work goes in three passes over
// one shared account model: the demo's own accounts by id, then each account still without a
// creation date, then the new users from a table. All times are counted back from a single reading
// of the clock. Pictures are drawn in memory and handed to FakeRoot under the account's id, so an
// account must exist before its picture.
constexpr int64_t kRoot = int64_t{1} << 1;
// The roles are single bits and can be joined: kUser | kAdmin is 8 | 4 = 12. An acl of 0, as in
// the last row of the table, carries none of them.
constexpr int64_t kAdmin = int64_t{1} << 2;
constexpr int64_t kUser = int64_t{1} << 3;
constexpr int64_t kDay = 24 * 3600;

// A portrait-like picture: a soft background, a head and shoulders in the person's colour.
std::string portrait(const QColor& colour) {
  QImage image(96, 96, QImage::Format_RGB32);
  image.fill(colour.lighter(170));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(30, 16, 36, 36));
  // This ellipse spans y from 58 to 118 on an image 96 pixels high, so its lower part is cut off
  // and the rest reads as shoulders.
  painter.drawEllipse(QRectF(14, 58, 68, 60));
  // Painting ends before the image is encoded, so the painter no longer holds the image when save
  // reads it.
  painter.end();
  QByteArray bytes;
  // The buffer writes straight into bytes, so the PNG is made without a temporary file.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// One row of the table below. Days count back from now, and since 0 means today, "it never
// happened" needs the separate value -1.
struct DemoUser {
  const char* name;
  const char* email;
  int64_t acl;
  int createdDaysAgo;
  int lastLoginDaysAgo;  // -1: never signed in
  bool verified;
  int blockedDaysAgo;  // -1: not blocked
  QColor picture;      // invalid: no picture
};

}  // namespace

// The order of the passes matters: the second one takes a zero creation date as the sign of an
// undated account, so the demo's own accounts must be dated before it.
void seedDemoAdminUsers(FakeBackend& backend, DemoSeed& seed) {
  // Read once, so that differences between the dates below are exact.
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // The demo's own accounts get their dates and pictures too.
  const struct {
    const std::string* id;
    int createdDaysAgo;
    QColor picture;
  } own[] = {{&seed.root.id, 420, QColor(0x5E, 0x35, 0xB1)},
             {&seed.admin.id, 300, QColor(0x00, 0x89, 0x7B)},
             {&seed.member.id, 120, QColor()}};
  FakeServiceState& state = backend.state();
  FakeRoot& root = state.area<FakeRoot>();
  for (const auto& account : own) {
    state.locked([&](FakeModel& model) {
      // The lookup throws std::out_of_range for an unknown id, so the three demo accounts must
      // already be in the model.
      FakeAccount& stored = model.accounts.at(*account.id);
      stored.createdAtSeconds = now - account.createdDaysAgo * kDay;
      stored.updatedAtSeconds = now - 7 * kDay;
      stored.lastLoginAtSeconds = now - 3600;
      stored.vemailAtSeconds = stored.createdAtSeconds + 600;
    });
    // The member's colour is a default QColor, which is invalid, so that account gets no picture.
    if (account.picture.isValid()) root.seedAvatar(*account.id, portrait(account.picture));
  }
  // The other accounts the demo made so far (colleagues, members of the other workspaces) were made
  // without dates: they joined in the months before the demo and verified their address at once.
  state.locked([&](FakeModel& model) {
    int joined = 0;
    for (auto& [id, stored] : model.accounts) {
      if (stored.createdAtSeconds != 0) continue;
      // The counter grows only for accounts that were undated: the first joined 40 days ago, the
      // second 49, the third 58. Which account comes first depends on the iteration order of the
      // map.
      stored.createdAtSeconds = now - (40 + 9 * joined++) * kDay;
      stored.updatedAtSeconds = stored.createdAtSeconds + kDay;
      if (stored.emailVerified) stored.vemailAtSeconds = stored.createdAtSeconds + 600;
    }
  });

  const DemoUser users[] = {
      {"Алексей Смирнов", "a.smirnov@stroymarket.ru", kUser, 210, 1, true, -1, QColor(0x1E, 0x88, 0xE5)},
      {"Мария Иванова", "m.ivanova@stroymarket.ru", kUser, 205, 0, true, -1, QColor(0xD8, 0x1B, 0x60)},
      {"Дмитрий Кузнецов", "kuznetsov@teplo-dom.ru", kUser, 190, 12, true, -1, QColor()},
      {"Екатерина Попова", "e.popova@agrotorg.ru", kUser, 150, 3, true, -1, QColor(0xF4, 0x51, 0x1E)},
      {"Сергей Волков", "volkov.s@mail.ru", kUser, 140, 60, true, 20, QColor()},
      {"Ольга Соколова", "sokolova@bakery-spb.ru", kUser, 120, 2, true, -1, QColor(0x43, 0xA0, 0x47)},
      {"Иван Лебедев", "lebedev@logist.pro", kUser | kAdmin, 400, 0, true, -1, QColor(0x6D, 0x4C, 0x41)},
      {"Наталья Морозова", "morozova.n@yandex.ru", kUser, 95, -1, false, -1, QColor()},
      {"Андрей Новиков", "novikov@avtozapchasti.ru", kUser, 88, 5, true, -1, QColor(0x39, 0x49, 0xAB)},
      {"Татьяна Фёдорова", "fedorova@apteka-plus.ru", kUser, 70, 1, true, -1, QColor()},
      {"Павел Михайлов", "p.mikhailov@gmail.com", kUser, 64, 40, true, 9, QColor(0x75, 0x75, 0x75)},
      {"Юлия Алексеева", "alekseeva@flowers-msk.ru", kUser, 51, 0, true, -1, QColor(0x8E, 0x24, 0xAA)},
      {"Николай Егоров", "egorov@metallbaza.ru", kUser, 45, 7, true, -1, QColor()},
      {"Анна Павлова", "a.pavlova@zenmor.ru", kAdmin, 380, 0, true, -1, QColor(0xC0, 0xCA, 0x33)},
      {"Виктор Степанов", "stepanov@optovik.ru", kUser, 30, -1, false, -1, QColor()},
      {"Елена Николаева", "nikolaeva@detsad-12.ru", kUser, 22, 4, true, -1, QColor(0x00, 0xAC, 0xC1)},
      {"Михаил Орлов", "orlov.m@bk.ru", kUser, 15, 15, true, 2, QColor()},
      {"Светлана Андреева", "andreeva@kafe-ural.ru", kUser, 9, 1, true, -1, QColor(0xFB, 0x8C, 0x00)},
      {"Артём Макаров", "makarov@it-service.ru", kUser, 5, 0, true, -1, QColor()},
      {"Ирина Захарова", "zakharova@textile.ru", kUser, 2, -1, false, -1, QColor()},
      {"Кирилл Зайцев", "zaitsev.k@inbox.ru", 0, 1, -1, false, -1, QColor()},
  };
  for (const DemoUser& user : users) {
    FakeAccount account{.email = user.email, .password = "demo-user-1", .name = user.name, .acl = user.acl};
    account.emailVerified = user.verified;
    account.createdAtSeconds = now - user.createdDaysAgo * kDay;
    // A row created 1 day ago gets an update time equal to now. A row with 0 days would get one in
    // the future.
    account.updatedAtSeconds = account.createdAtSeconds + kDay;
    // The extra 5400 seconds put a login "0 days ago" 90 minutes before now. With -1 the field
    // keeps its default.
    if (user.lastLoginDaysAgo >= 0) account.lastLoginAtSeconds = now - user.lastLoginDaysAgo * kDay - 5400;
    if (user.verified) account.vemailAtSeconds = account.createdAtSeconds + 900;
    // The flag and its date are set together: 20 in the table gives a blocked account with a block
    // date 20 days back.
    if (user.blockedDaysAgo >= 0) {
      account.blocked = true;
      account.blockedAtSeconds = now - user.blockedDaysAgo * kDay;
    }
    const std::string id = state.addAccount(account);
    if (user.picture.isValid()) root.seedAvatar(id, portrait(user.picture));
  }
}

}  // namespace test
