#pragma once

#include <QObject>

// Tells the kit's widgets that the theme or the language changed, so that each re-reads its colours
// and texts. Emitted by AppStyle::restyle().
class StyleNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 signals:
  void restyled();
};
