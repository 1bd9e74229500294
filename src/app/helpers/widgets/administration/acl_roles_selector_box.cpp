/*
 * Builds a scrollable list of roles, one tile per role with a check box, a title and a
 * description, and keeps the set of checked bits. The constructor lays out the rows once; after
 * that a user's toggle updates the set and hands the whole new set to the callback, while
 * setSelected pushes a set in from outside without calling back. Roles and check boxes are two
 * lists matched by index, so they must keep the same order and length. The scroll offset lives in
 * a shared object, which lets a rebuilt widget return to the earlier position.
 */
#include "helpers/widgets/administration/acl_roles_selector_box.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <stdexcept>

#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/my_text.h"

namespace {

// The permission text, else the role's own name, else its bit.
QString resolved(const AclRole& role, QString (*text)(qint64)) {
  // A lookup that throws and one that gives only blanks end the same way, in the fallback below.
  // With no text and a blank name, bit 5 is shown as "5", so a row is not left without a label.
  try {
    const QString found = text(role.bit).trimmed();
    if (!found.isEmpty()) return found;
  } catch (const std::exception&) {
    // The permission file has no text for the bit (or is not loaded): the service's name follows.
  }
  const QString name = role.name.trimmed();
  return name.isEmpty() ? QString::number(role.bit) : name;
}

}  // namespace

QString AclRolesSelectorBox::roleTitle(const AclRole& role) {
  return resolved(role, &AclPermissionLocalizer::resolveBitName);
}

// Shares its fallback with the title, so a role with neither text shows the same string on both
// lines.
QString AclRolesSelectorBox::roleDescription(const AclRole& role) {
  return resolved(role, &AclPermissionLocalizer::resolveBitDescription);
}

AclRolesSelectorBox::AclRolesSelectorBox(QList<AclRole> roles, QSet<int> selected,
                                         std::function<void(QSet<int>)> onChanged, const QString& emptyText,
                                         std::shared_ptr<ScrollPosition> scroll, int maxHeight,
                                         QWidget* parent)
    : QFrame(parent),
      _roles(distinctRoleBits(roles)),
      _selected(std::move(selected)),
      _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("aclRolesSelector"));
  QColor tint = AppTheme::primaryColor();
  tint.setAlpha(18);
  // The name selector keeps the tint off the child widgets. HexArgb puts the alpha first: 18
  // becomes the leading 12 in "#12RRGGBB".
  setStyleSheet(
      QStringLiteral("#aclRolesSelector{background:%1;border-radius:10px;}").arg(tint.name(QColor::HexArgb)));
  setMaximumHeight(maxHeight);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);

  if (_roles.isEmpty()) {
    MyTextOptions options;
    options.muted = true;
    options.textAlign = Qt::AlignCenter;
    auto* empty = new MyText(emptyText, MyTextType::bodyMedium, options);
    empty->setObjectName(QStringLiteral("aclRolesEmpty"));
    outer->addWidget(empty, 0, Qt::AlignCenter);
    // No check boxes exist on this path, so setSelected only stores its set and checkBoxOf returns
    // nullptr.
    return;
  }

  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("aclRolesScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The panel's tint shows through the list.
  _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  _scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("aclRolesList"));
  list->setAutoFillBackground(false);
  list->setStyleSheet(QStringLiteral("#aclRolesList{background:transparent;}"));
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(4, 0, 4, 0);
  rows->setSpacing(0);
  for (int i = 0; i < _roles.size(); ++i) {
    const AclRole role = _roles.at(i);
    if (i > 0) {
      auto* divider = new QFrame;
      divider->setFrameShape(QFrame::HLine);
      divider->setFixedHeight(1);
      divider->setStyleSheet(
          QStringLiteral("color:rgba(127,127,127,0.25);background:rgba(127,127,127,0.25);"));
      rows->addWidget(divider);
    }
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("aclRoleTile:%1").arg(role.bit));
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(4, 6, 4, 6);
    line->setSpacing(10);
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("aclRoleCheck:%1").arg(role.bit));
    // The range test comes before the narrowing to int: without it, bit 4294967297 would turn into
    // 1 and show another role's state. The state is set before the signal is connected, so
    // building the list does not call the callback.
    box->setChecked(role.bit >= 0 && role.bit <= 63 && _selected.contains(int(role.bit)));
    line->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A role's name and its line of description: two values among the list's many.
    MyTextOptions titleOptions;
    titleOptions.fontWeight = 600;
    titleOptions.kind = ShownTextKind::value;
    texts->addWidget(new DataLabel(roleTitle(role), MyTextType::bodyMedium, titleOptions));
    MyTextOptions descriptionOptions;
    descriptionOptions.muted = true;
    descriptionOptions.kind = ShownTextKind::value;
    auto* description = new DataLabel(roleDescription(role), MyTextType::bodySmall, descriptionOptions);
    description->setWordWrap(true);
    texts->addWidget(description);
    line->addLayout(texts, 1);
    rows->addWidget(tile);
    _boxes.append(box);
    // Starts from the full set, so selected bits that have no tile here survive a toggle: with {2,
    // 40} selected, checking 7 gives {2, 7, 40} even if 40 is not listed. The set is stored before
    // the callback runs, so a callback that calls setSelected is not overwritten afterwards.
    connect(box, &QCheckBox::toggled, this, [this, bit = role.bit](bool checked) {
      if (bit < 0 || bit > 63) return;
      QSet<int> next = _selected;
      if (checked) {
        next.insert(int(bit));
      } else {
        next.remove(int(bit));
      }
      _selected = next;
      if (_onChanged) _onChanged(next);
    });
  }
  // Takes up the spare height when the list is shorter than the viewport, so the tiles stay packed
  // at the top.
  rows->addStretch(1);
  _scroll->setWidget(list);
  outer->addWidget(_scroll);
  if (scroll) {
    QScrollBar* bar = _scroll->verticalScrollBar();
    // The lambda holds its own share of the scroll object, which keeps it alive as long as the
    // connection.
    connect(bar, &QScrollBar::valueChanged, this, [scroll](int value) { scroll->offset = value; });
    // The range is known once laid out.
    connect(bar, &QScrollBar::rangeChanged, this, [bar, scroll, restored = false](int, int max) mutable {
      // Restores once, at the first range that allows scrolling; later range changes must not pull
      // the user back. A saved offset of 450 with a maximum of 300 lands on 300, and the handler
      // above then saves 300.
      if (restored || max <= 0) return;
      restored = true;
      bar->setValue(qMin(scroll->offset, max));
    });
  }
}

void AclRolesSelectorBox::setSelected(QSet<int> selected) {
  _selected = std::move(selected);
  for (int i = 0; i < _boxes.size(); ++i) {
    const qint64 bit = _roles.at(i).bit;
    // Without the blocker, each changed box would run the toggle handler and report a change the
    // user did not make.
    const QSignalBlocker quiet(_boxes.at(i));
    _boxes.at(i)->setChecked(bit >= 0 && bit <= 63 && _selected.contains(int(bit)));
  }
}

QCheckBox* AclRolesSelectorBox::checkBoxOf(qint64 bit) const {
  for (int i = 0; i < _roles.size(); ++i)
    if (_roles.at(i).bit == bit) return _boxes.at(i);
  return nullptr;
}
