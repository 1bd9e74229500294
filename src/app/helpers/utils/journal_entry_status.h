#pragma once

// The status of a journal entry (cancelled, storno, inventory, active) and the label that shows it.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;
class QRect;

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

// The translated status, left-aligned and vertically centred, semi-bold, in the status colour. The
// tables draw rows and make no widgets, so the label exists only as this painter.
struct JournalEntryStatusLabel {
  static QString text(const QString& statusKey);
  static void paint(QPainter* painter, const QRect& rect, const QString& statusKey, double fontSize = 13);
  // The font of the label, and the translation keys of every status it can show: a column that holds
  // the label is made wide enough for each of them.
  static QFont font(double fontSize = 13);
  static QStringList textKeys();
};
