#pragma once

#include <QWidget>

class BusySpinner;
class MyText;

// The page of "/": runs the landing rule after its first frame and shows a spinner meanwhile; the
// text "welcome" is seen only when the landing route is "/" itself.
class HomeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HomeScreen(QWidget* parent = nullptr);
  ~HomeScreen() override;

  bool isOpening() const { return _opening; }

 private:
  void openLanding();

  bool _opening = true;
  BusySpinner* _spinner;
  MyText* _welcome;
};
