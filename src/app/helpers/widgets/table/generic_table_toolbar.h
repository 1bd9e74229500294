#pragma once

// The toolbar parts of GenericTable: the search box with its busy spinner and the place for the
// caller's trailing view, and the toolbar's icons. Only the table's own files include this.

#include <QIcon>
#include <QWidget>

class BusySpinner;
class QHBoxLayout;
class QLabel;
class QLineEdit;

// The search field: an outlined box (radius 8) with a search icon, the text, and at its right end the
// busy spinner and the caller's trailing view.
class GenericTableSearchBox : public QWidget {
 public:
  explicit GenericTableSearchBox(QWidget* parent);

  void restyle();

  QLabel* icon;
  QLineEdit* edit;
  QWidget* end;
  QHBoxLayout* endRow;
  BusySpinner* spinner;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace generic_table_parts {
QIcon refreshIcon(const QColor& color);
}  // namespace generic_table_parts
