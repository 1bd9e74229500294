#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class MyButton;
class MyText;
class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ZenmorTextField;

// The pieces the open sign-in pages are built from.

// The page title: centred, in the large title style.
MyText* authTitle(const QString& key);
// A centred subtitle.
MyText* authSubtitle(const QString& key);
// The label above a field.
MyText* authFieldLabel(const QString& key);
// A text link in the primary colour that calls `onPressed`.
MyButton* authTextLink(const QString& key, std::function<void()> onPressed);
// The label of a filled form button.
MyText* authButtonLabel(const QString& key);
// A vertical layout on `widget` without margins: the page's column (spacing 0, gaps set one by one) or
// a group of fields with their labels (spacing 6).
QVBoxLayout* authStack(QWidget* widget, int spacing);
// The e-mail address field (object name "emailField") with the e-mail keyboard.
ZenmorTextField* authEmailField(bool autofocus);

// The column of a sign-in page. The frame sizes its card by the column's size hint, which here is at
// least as tall as the column's minimum, so that nothing at its end is cut off.
class AuthColumn : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override;
};

// The sign-in frame around a page's column. The column keeps a background of its own: left
// see-through inside the frame's scrolling card, it would show what an earlier page drew there.
QWidget* authFrame(QWidget* column, QWidget* page);

// A check box of a form takes Enter for itself, as buttons do: it toggles instead of submitting.
void takeEnterForToggle(QCheckBox* checkBox);

// The eye glyph of a password's visibility toggle: crossed out while the text is hidden.
QIcon passwordVisibilityIcon(bool obscured);

// The legal line: the prefix, then the links to the terms, the privacy policy and the consent, each
// opening that page of the service origin in the browser. Follows language and theme changes.
class AuthLegalLine : public QWidget {
  Q_OBJECT
 public:
  explicit AuthLegalLine(QString prefixKey, QWidget* parent = nullptr);
  QLabel* label() const { return _label; }
  // The page paths of the links, in order.
  static QStringList linkPaths();

 private:
  void rebuild();
  QString _prefixKey;
  QLabel* _label;
};
