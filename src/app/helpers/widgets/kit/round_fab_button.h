#pragma once

#include <QAbstractButton>
#include <QByteArray>

// A round floating action button: a circle in the primary colour (faded while disabled, darker under
// the pointer) with a white outline glyph (see strokeIcon), which may be turned.
class RoundFabButton : public QAbstractButton {
  Q_OBJECT
 public:
  RoundFabButton(QByteArray glyph, int diameter, QWidget* parent = nullptr);

  void setGlyph(QByteArray glyph);
  // Turns the glyph by `radians` clockwise.
  void setTurn(double radians);

  static inline const QByteArray kPlusGlyph = QByteArrayLiteral("<path d='M12 5v14'/><path d='M5 12h14'/>");

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QByteArray _glyph;
  int _diameter;
  double _turn = 0;
};
