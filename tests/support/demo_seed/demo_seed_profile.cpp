// Demo profiles: pictures for the accounts, as their owners uploaded them.
#include "demo_seed/demo_seed.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_profile.h"

namespace test {
namespace {

// A round-cornered portrait of initials on a colour, as a PNG.
std::string portrait(const QString& initials, const QColor& colour) {
  QImage image(256, 256, QImage::Format_ARGB32);
  image.fill(colour);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour.lighter(130));
  painter.setPen(Qt::NoPen);
  // The centre lies below the 256-pixel canvas: the ellipse spans y from 180 to 420, so just its
  // top 76 pixels show, as shoulders under the head.
  painter.drawEllipse(QPointF(128, 300), 150, 120);
  painter.drawEllipse(QPointF(128, 110), 62, 62);
  QFont font;
  font.setPixelSize(54);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The box runs from y 70 to 150, so its middle is 110, the centre of the head circle.
  painter.drawText(QRect(0, 70, 256, 80), Qt::AlignCenter, initials);
  // Painting has to finish before the image is encoded below.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace

// Needs the ids of the member and the admin already in the seed.
void seedDemoProfile(FakeBackend& backend, DemoSeed& seed) {
  FakeProfile& profiles = backend.state().area<FakeProfile>();
  profiles.setAvatar(seed.member.id, portrait(QStringLiteral("АД"), QColor(0x43, 0xA0, 0x47)));
  profiles.setAvatar(seed.admin.id, portrait(QStringLiteral("ОА"), QColor(0x5C, 0x6B, 0xC0)));
}

}  // namespace test
