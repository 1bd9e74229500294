#pragma once

#include <QWidget>

#include "helpers/navigation/navigator.h"

class MyText;

// The page of a route whose screen is not part of the application yet: the screen's title in the
// frame the screen will have.
class PlaceholderPage : public QWidget {
  Q_OBJECT
 public:
  enum class Frame { signIn, app };
  PlaceholderPage(QString titleKey, RouteSettings route, Frame frame, QWidget* parent = nullptr);
  ~PlaceholderPage() override;

  // The title as shown, in the current language.
  QString titleText() const;

 private:
  MyText* _title;
};
