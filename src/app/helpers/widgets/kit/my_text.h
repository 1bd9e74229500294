#pragma once

#include <QWidget>

#include <array>
#include <cstddef>
#include <optional>

#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/my_text_style.h"

enum class TextOverflow { clip, ellipsis };

struct MyTextOptions {
  std::optional<int> fontWeight;
  bool muted = false;
  bool xMuted = false;
  std::optional<QColor> color;
  std::optional<double> height;  // line height as a multiple of the size
  std::optional<double> fontSize;
  Qt::Alignment textAlign = Qt::AlignLeft;
  std::optional<int> maxLines;
  TextOverflow overflow = TextOverflow::clip;
  bool softWrap = true;
  // The text comes from outside (a name, an address, the service's message) or is already worded: it is
  // shown as it is, never looked up as a key, even where it reads like one ("save").
  bool literal = false;
  // What the shown text is, which gives its bound (bounded_text.h): a value among many, or a text of its
  // own. The widget is marked with it.
  ShownTextKind kind = ShownTextKind::text;
};

// A text of the kit: shows its text after translation (a key gives its translation), or as it is with the
// `literal` option, in the style of its role, within the bound of its kind of shown text. Follows theme
// and language changes by itself. Its lines are laid out once for each width it is asked for or drawn
// at, the last few widths kept until its text or style changes.
class MyText : public QWidget {
  Q_OBJECT
 public:
  explicit MyText(const QString& text, MyTextType textType = MyTextType::bodyMedium,
                  const MyTextOptions& options = {}, QWidget* parent = nullptr);

  // The text as given (a key or a literal) and as shown.
  QString text() const { return _text; }
  QString displayText() const { return _display; }
  void setText(const QString& text);

  MyTextType textType() const { return _type; }
  const MyTextOptions& options() const { return _options; }
  void setColor(const std::optional<QColor>& color);
  const TextStyle& textStyle() const { return _style; }
  // The style MyText gives a role with these options.
  static TextStyle styleFor(MyTextType type, const MyTextOptions& options);

  // The lines as laid out for the current width (after wrapping, line limit and ellipsis).
  QStringList visibleLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Line {
    QString text;
    qreal naturalWidth = 0;
  };
  struct Layout {
    QList<Line> lines;
    qreal width = 0;
    qreal height = 0;
  };

  void restyle();
  // The lines at the width, from the widths kept when it is one of them.
  Layout layoutFor(qreal width) const;
  Layout layOut(qreal width) const;
  qreal lineHeight() const;

  QString _text;
  QString _display;
  MyTextType _type;
  MyTextOptions _options;
  TextStyle _style;
  struct LaidOut {
    qreal width = -1;
    Layout layout;
  };
  mutable std::array<LaidOut, 4> _laidOut{};
  mutable std::size_t _nextLaidOut = 0;
};

// A semi-bold one-line button label, elided when too long (white on primary buttons, the accent on
// outlined ones, red on delete buttons); the text colour of the theme without a colour.
MyText* buttonLabel(const QString& text, std::optional<QColor> color = std::nullopt, int weight = 600);

// The muted centred line under a list cut to its first `listed` of `total` items: the text of `key`
// with the two counts, kept in the language of the moment.
MyText* listedFirstNote(const QString& key, qsizetype listed, qsizetype total);
