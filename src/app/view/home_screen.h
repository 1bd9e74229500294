#pragma once

#include <QWidget>

class QLabel;

// The page of "/": runs the landing rule after its first frame and shows a spinner meanwhile; the
// text "welcome" is seen only when the landing route is "/" itself.
class HomeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HomeScreen(QWidget* parent = nullptr);
  ~HomeScreen() override;

  bool isOpening() const { return _opening; }

 private:
  void rebuild();
  void openLanding();

  bool _opening = true;
  QLabel* _text;
  int _themeListener = 0;
};
