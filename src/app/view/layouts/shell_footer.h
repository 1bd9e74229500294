#pragma once

#include <QLabel>

// The one-line legal footer at the bottom of the frames: operator, contact, documentation and the
// legal documents, each link opened through UrlService.
class ShellFooter : public QLabel {
  Q_OBJECT
 public:
  explicit ShellFooter(QWidget* parent = nullptr);
  void rebuild();
};
