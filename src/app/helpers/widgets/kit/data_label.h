#pragma once

#include <QLabel>
#include <QString>

#include "helpers/widgets/kit/my_text.h"

// A label for the user's own data (names, paths) in a text role of the kit; unlike MyText it never takes
// its text for a translation key. It follows the theme. With a line limit in the options it holds only
// the start of the text that many lines can show (lineLimitedText); the caller bounds its height.
class DataLabel : public QLabel {
  Q_OBJECT
 public:
  DataLabel(const QString& text, MyTextType type, const MyTextOptions& options, QWidget* parent = nullptr);

 private:
  void restyle();
  MyTextType _type;
  MyTextOptions _options;
};

// One line of the user's own data cut with an ellipsis to the width it gets; the whole text is its
// tooltip (escaped, so markup in it shows as typed).
class ElidedDataLabel : public DataLabel {
  Q_OBJECT
 public:
  ElidedDataLabel(const QString& text, MyTextType type, const MyTextOptions& options,
                  QWidget* parent = nullptr);

  QString fullText() const { return _full; }
  void setFullText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();
  QString _full;
};
