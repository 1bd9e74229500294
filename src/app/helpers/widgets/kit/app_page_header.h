#pragma once

#include <QWidget>

class MyText;

// The title row of a page: the title (one line, cut with an ellipsis) and an optional trailing view
// 8 px after it. The row is only as wide as its content, and the title gives way first.
class AppPageHeader : public QWidget {
  Q_OBJECT
 public:
  explicit AppPageHeader(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);

  MyText* titleText() const { return _title; }
  QWidget* trailing() const { return _trailing; }

 private:
  MyText* _title;
  QWidget* _trailing;
};
