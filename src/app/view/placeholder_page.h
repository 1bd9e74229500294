#pragma once

#include <QWidget>

#include "helpers/navigation/navigator.h"

class QLabel;

// The page of a route whose screen is not part of the application yet: the screen's title in the
// frame the screen will have.
class PlaceholderPage : public QWidget {
  Q_OBJECT
 public:
  enum class Frame { signIn, app };
  PlaceholderPage(QString titleKey, RouteSettings route, Frame frame, QWidget* parent = nullptr);
  ~PlaceholderPage() override;

  QString titleText() const;

 private:
  void rebuild();
  QString _titleKey;
  QLabel* _title;
  int _themeListener = 0;
};
