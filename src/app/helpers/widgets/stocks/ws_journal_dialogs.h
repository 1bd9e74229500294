#pragma once

// The dialogs of the stock journal: the read-only view of one entry, and the storno of an entry with
// a note and documents.

#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/ws_stock.h"

class QWidget;
class WsJournalListController;
struct Document;

// Opens the view of the entry and returns at once.
void showJournalViewDialog(QWidget* parent, const StockJournalFull& entry);

// The storno of the entry through the controller (which marks the entry busy and reports failures);
// completes when the dialog has closed. It closes by itself after a successful storno.
QCoro::Task<> showJournalStornoDialog(QWidget* parent, WsJournalListController* controller,
                                      StockJournalFull entry);

// The line of one document: file name, content type and size label joined by " · ".
QString journalDocumentLine(const Document& document);
// Local time as "2024-03-05 09:07:02"; "-" when absent.
QString journalDateTimeText(const std::optional<MicroDateTime>& value);
