/*
 * Sorts widths into six classes and keeps a widget showing the view its builder made for the
 * current class. Each resize goes through rebuildIfNeeded(), which compares the new class with the
 * stored one and swaps views only on a difference. reset() clears the stored class so that the
 * same path builds again.
 */
#include "helpers/widgets/kit/my_screen_media.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// Rows stay in enum order with rising limits: limitOf() indexes by the enum's value,
// getTypeFromWidth() takes the first match.
struct Limit {
  MyScreenMediaType type;
  double limit;
};
// 769, not 768: the layout frame switches to its mobile form below 769 as well.
constexpr Limit kLimits[] = {
    {MyScreenMediaType::xs, 576},  {MyScreenMediaType::sm, 769},  {MyScreenMediaType::md, 1200},
    {MyScreenMediaType::lg, 1400}, {MyScreenMediaType::xl, 1800}, {MyScreenMediaType::xxl, 4000},
};
}  // namespace

double MyScreenMedia::limitOf(MyScreenMediaType type) {
  return kLimits[static_cast<int>(type)].limit;
}

MyScreenMediaType MyScreenMedia::getTypeFromWidth(double width) {
  for (const Limit& l : kLimits) {
    // The limit is exclusive: 768 gives sm, 769 gives md.
    if (l.limit > width) return l.type;
  }
  return MyScreenMediaType::xxl;
}

QString MyScreenMedia::nameOf(MyScreenMediaType type) {
  static const char* names[] = {"xs", "sm", "md", "lg", "xl", "xxl"};
  return QString::fromLatin1(names[static_cast<int>(type)]);
}

MyResponsive::MyResponsive(Builder builder, QWidget* parent) : QWidget(parent), _builder(std::move(builder)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void MyResponsive::reset(Builder builder) {
  // An empty builder keeps the present one.
  if (builder) _builder = std::move(builder);
  _type.reset();
  rebuildIfNeeded();
}

QSize MyResponsive::sizeHint() const {
  return _view ? _view->sizeHint() : QSize(0, 0);
}
QSize MyResponsive::minimumSizeHint() const {
  return _view ? _view->minimumSizeHint() : QSize(0, 0);
}

void MyResponsive::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  rebuildIfNeeded();
}

void MyResponsive::rebuildIfNeeded() {
  if (!_builder) return;
  const MyScreenMediaType type = MyScreenMedia::getTypeFromWidth(width());
  // _view reads null once the view is deleted elsewhere, so it is then rebuilt even within the
  // same class.
  if (_view && _type == type) return;
  _type = type;
  if (_view) {
    layout()->removeWidget(_view);
    _view->deleteLater();
    // Deletion waits for the event loop; until then the old view is still a child and would show
    // beside the new one.
    _view->hide();
  }
  ++_builds;
  _view = _builder(this, size(), type);
  if (_view) layout()->addWidget(_view);
}
