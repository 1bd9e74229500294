/*
 * Sorts a journal entry into one of four states and derives from it a key text, a translation key,
 * a colour and a painted label. The decision is made in one place, journalEntryStatusKind; both
 * the key and the storno check go through it, so they cannot disagree. From there on the string
 * key is passed around instead of the enum: text, colour and painting take it and look up what
 * they need. No state is kept between calls.
 */
#include "helpers/utils/journal_entry_status.h"

#include <QFontMetrics>
#include <QPainter>

#include "helpers/services/localizations/translator.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/my_text_style.h"

namespace {

QFont labelFont(double fontSize) {
  QFont font(MyTextStyle::fontFamily());
  // Pixel sizes are whole numbers and the fraction is cut, not rounded: 13.9 gives 13.
  font.setPixelSize(int(fontSize));
  font.setWeight(QFont::DemiBold);
  return font;
}

}  // namespace

JournalEntryStatusKind journalEntryStatusKind(bool isCancelled, bool isInventory,
                                              const std::optional<QString>& stornoId) {
  // The order is the precedence: a cancelled inventory with a storno id reads as cancelled, and
  // without the cancellation it reads as storno.
  if (isCancelled) return JournalEntryStatusKind::cancelled;
  if (stornoId && !stornoId->isEmpty()) return JournalEntryStatusKind::storno;
  if (isInventory) return JournalEntryStatusKind::inventory;
  return JournalEntryStatusKind::active;
}

QString journalEntryStatusKeyText(JournalEntryStatusKind kind) {
  switch (kind) {
    case JournalEntryStatusKind::cancelled:
      return QStringLiteral("cancelled");
    case JournalEntryStatusKind::storno:
      return QStringLiteral("storno");
    case JournalEntryStatusKind::inventory:
      return QStringLiteral("inventory");
    case JournalEntryStatusKind::active:
      // Leaves the switch for the return below, which also covers a value outside the enum.
      break;
  }
  return QStringLiteral("active");
}

QString journalEntryStatusKey(bool isCancelled, bool isInventory, const std::optional<QString>& stornoId) {
  return journalEntryStatusKeyText(journalEntryStatusKind(isCancelled, isInventory, stornoId));
}

bool journalEntryCanStorno(bool isCancelled, bool isInventory, const std::optional<QString>& stornoId) {
  const JournalEntryStatusKind kind = journalEntryStatusKind(isCancelled, isInventory, stornoId);
  // An inventory that already has a non-empty storno id was classed as storno above, so it gives
  // false here.
  return kind == JournalEntryStatusKind::active || kind == JournalEntryStatusKind::inventory;
}

QString journalEntryStatusTextKey(const QString& statusKey) {
  if (statusKey == u"cancelled") return QStringLiteral("admin_journal_status_cancelled");
  if (statusKey == u"storno") return QStringLiteral("admin_journal_status_storno");
  if (statusKey == u"inventory") return QStringLiteral("admin_journal_status_inventory");
  return QStringLiteral("admin_journal_status_active");
}

QColor journalEntryStatusColor(const QString& statusKey) {
  if (statusKey == u"cancelled") return QColor(0xF4, 0x43, 0x36);  // red
  if (statusKey == u"storno") return QColor(0xFF, 0x98, 0x00);     // orange
  if (statusKey == u"inventory") return QColor(0x8B, 0xC3, 0x4A);  // light green
  return QColor(0x4C, 0xAF, 0x50);                                 // green
}

QFont JournalEntryStatusLabel::font(double fontSize) {
  return labelFont(fontSize);
}

QStringList JournalEntryStatusLabel::textKeys() {
  QStringList keys;
  // The kinds are listed by hand: one added to the enum is missing from the column width until it
  // is added here too.
  for (const JournalEntryStatusKind kind :
       {JournalEntryStatusKind::active, JournalEntryStatusKind::inventory, JournalEntryStatusKind::storno,
        JournalEntryStatusKind::cancelled})
    keys << journalEntryStatusTextKey(journalEntryStatusKeyText(kind));
  return keys;
}

QString JournalEntryStatusLabel::text(const QString& statusKey) {
  return tr_(journalEntryStatusTextKey(statusKey));
}

void JournalEntryStatusLabel::paint(QPainter* painter, const QRect& rect, const QString& statusKey,
                                    double fontSize) {
  painter->save();
  // The font has to be set before the text is measured, because the metrics below are taken from
  // the painter's current font.
  painter->setFont(labelFont(fontSize));
  painter->setPen(journalEntryStatusColor(statusKey));
  painter->drawText(rect, int(Qt::AlignLeft | Qt::AlignVCenter),
                    elidedToWidth(QFontMetrics(painter->font()), text(statusKey), rect.width()));
  painter->restore();
}
