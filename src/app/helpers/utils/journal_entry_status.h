#pragma once

// The status of a journal entry (cancelled, storno, inventory, active) and the label that shows it.

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

enum class JournalEntryStatusKind { cancelled, storno, inventory, active };

// The first that holds decides: cancelled; a storno reference (present, not empty); an inventory;
// otherwise active.
JournalEntryStatusKind journalEntryStatusKind(bool isCancelled, bool isInventory,
                                              const std::optional<QString>& stornoId);
// "cancelled", "storno", "inventory" or "active".
QString journalEntryStatusKey(bool isCancelled, bool isInventory, const std::optional<QString>& stornoId);
QString journalEntryStatusKeyText(JournalEntryStatusKind kind);
// An entry can be cancelled by storno while it is active or an inventory.
bool journalEntryCanStorno(bool isCancelled, bool isInventory, const std::optional<QString>& stornoId);

// The translation key and colour of a status key; any text other than the four keys reads as active.
QString journalEntryStatusTextKey(const QString& statusKey);
QColor journalEntryStatusColor(const QString& statusKey);

// The translated status, left-aligned and vertically centred, semi-bold, in the status colour.
class JournalEntryStatusLabel : public QWidget {
  Q_OBJECT
 public:
  explicit JournalEntryStatusLabel(QString statusKey, double fontSize = 13, QWidget* parent = nullptr);

  QString statusKey() const { return _statusKey; }
  QString text() const;
  QColor color() const { return journalEntryStatusColor(_statusKey); }

  // The font the label is painted in.
  static QFont labelFont(double fontSize);
  // Paints the label into a box (the tables draw rows, they make no widgets).
  static void paint(QPainter* painter, const QRect& rect, const QString& statusKey, double fontSize = 13);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _statusKey;
  double _fontSize;
};
