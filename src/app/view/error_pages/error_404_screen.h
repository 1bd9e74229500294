#pragma once

#include <QWidget>

#include "helpers/widgets/kit/cover_picture.h"

class Error404Controller;
class MyText;
class QPushButton;

// The not-found page: the sign-in picture darkened, floating bubbles, "page_not_found", a large
// "key_404" and a button back to "/".
class Error404Screen : public QWidget {
  Q_OBJECT
 public:
  explicit Error404Screen(QWidget* parent = nullptr);
  ~Error404Screen() override;

  Error404Controller* controller() const { return _controller; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void rebuild();

  Error404Controller* _controller;
  MyText* _title;
  MyText* _code;
  QPushButton* _back;
  int _timer = 0;
  qint64 _frame = 0;
  int _themeListener = 0;
  CoverPicture _picture;
};
