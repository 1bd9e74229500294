#pragma once

#include <QFrame>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

#include "domain/entities/acl_role.h"

class QCheckBox;
class QScrollArea;

// Where a list was scrolled to, kept by its owner across openings of the list.
struct ScrollPosition {
  int offset = 0;
};

// The check-box list of the system roles in the account dialogs: one tile per role (its display
// name, its description in muted text), checked when the chosen bits hold the role's bit. It keeps no
// choice of its own: a change hands a new set (the given one with the role's bit added or removed) to
// `onChanged`, and the owner gives the box that set back through setSelected.
class AclRolesSelectorBox : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kMaxHeight = 196;

  AclRolesSelectorBox(QList<AclRole> roles, QSet<int> selected, std::function<void(QSet<int>)> onChanged,
                      const QString& emptyText, std::shared_ptr<ScrollPosition> scroll,
                      int maxHeight = kMaxHeight, QWidget* parent = nullptr);

  void setSelected(QSet<int> selected);
  const QSet<int>& selected() const { return _selected; }
  // The check box of the role with this bit; null when no listed role has it.
  QCheckBox* checkBoxOf(qint64 bit) const;

  // What a tile says of a role: the permission text of its bit, else its trimmed service name, else
  // the bit number.
  static QString roleTitle(const AclRole& role);
  static QString roleDescription(const AclRole& role);

 private:
  QList<AclRole> _roles;
  QSet<int> _selected;
  std::function<void(QSet<int>)> _onChanged;
  QList<QCheckBox*> _boxes;
  QScrollArea* _scroll = nullptr;
};
