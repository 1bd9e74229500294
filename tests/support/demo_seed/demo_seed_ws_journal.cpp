// Demo journal: the last days of the member's workspace, after the receipts the stocks seeded: a
// transfer with a document, counts, and a transfer made by mistake and reversed by a storno, so that the
// journal shows entries of every status. Booked as the service books them: the balances follow.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_stocks.h"
#include "pdf_fixtures.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace test {

// The waybill of the hall's refill as a one-page PDF, dated with its entry (`at`, seconds since the
// epoch, in local time): what the documents dialog previews.
std::string demoWaybillPdf(int64_t at) {
  const QString date = QDateTime::fromSecsSinceEpoch(at).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Накладная от ") + date);
    writer.setCreator(QStringLiteral("Зенмор"));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QPointF(36, 60), QStringLiteral("Накладная № 1 от ") + date);
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QPointF(36, 96), QStringLiteral("Отправитель: Главный склад"));
    painter.drawText(QPointF(36, 114), QStringLiteral("Получатель: Торговый зал"));
    painter.drawLine(QPointF(36, 140), QPointF(384, 140));
    painter.drawText(QPointF(36, 160), QStringLiteral("Болт М6 (BM6-30)"));
    painter.drawText(QPointF(300, 160), QStringLiteral("5 шт"));
    painter.drawLine(QPointF(36, 172), QPointF(384, 172));
    painter.drawText(QPointF(36, 206), QStringLiteral("Пополнение зала"));
  }
  return buffer.data().toStdString();
}

void seedDemoWsJournal(FakeBackend& backend, DemoSeed& seed) {
  auto& stocks = backend.state().area<FakeWsStocks>();
  const std::string& ws = seed.workspaceId;
  std::string main, shop;
  for (const auto& [id, stock] : stocks.store(ws).stocks) {
    if (stock.path == "1") main = id;
    if (stock.path == "1.1") shop = id;
  }
  const std::string& user = seed.member.id;
  using Entry = FakeWsStocks::Entry;
  // The entry's document is one the documents service holds, linked to the entry as an upload from its
  // documents dialog leaves it: the journal counts what is linked, and the dialog lists the same.
  FakeDocuments& documents = backend.state().area<FakeDocuments>();
  const int64_t refillAt = demoDaysAgo(5, 9, 30);
  const std::string waybill = demoWaybillPdf(refillAt);
  const std::string refill = stocks.bookJournalEntry(ws, Entry{.productId = kDemoBoltId,
                                                               .quantity = "5",
                                                               .stockDtId = shop,
                                                               .stockKtId = main,
                                                               .userId = user,
                                                               .note = "Пополнение зала",
                                                               .operationId = "op-demo-1",
                                                               .createdAt = refillAt});
  documents.addDocument("накладная.pdf", waybill, "stock_journal", refill, ws, user, refillAt);
  // Its invoice as accounting exports write one: set in Arial, which the PDF names and does not embed.
  const QString day = QDateTime::fromSecsSinceEpoch(refillAt).toString(QStringLiteral("dd.MM.yyyy"));
  const QByteArray invoice = unembeddedTextPdf(
      UnembeddedFont::arialCp1251,
      {QStringLiteral("Счёт-фактура № 12 от ") + day, QStringLiteral("Продавец: ООО «Главный склад»"),
       QStringLiteral("Покупатель: Торговый зал"), QStringLiteral("Болт М6 (BM6-30): 5 шт по 12,50 руб.")});
  documents.addDocument("счёт-фактура.pdf", invoice.toStdString(), "stock_journal", refill, ws, user,
                        refillAt);
  // A count of the main stock found two nuts fewer than booked.
  stocks.bookJournalEntry(ws, Entry{.productId = kDemoNutId,
                                    .quantity = "2",
                                    .stockKtId = main,
                                    .userId = user,
                                    .note = "Инвентаризация",
                                    .isInventory = true,
                                    .createdAt = demoDaysAgo(4, 17)});
  const std::string wrong = stocks.bookJournalEntry(ws, Entry{.productId = kDemoWasherId,
                                                              .quantity = "12",
                                                              .stockDtId = shop,
                                                              .stockKtId = main,
                                                              .userId = user,
                                                              .note = "Ошибочное перемещение",
                                                              .createdAt = demoDaysAgo(3, 12)});
  stocks.seedStorno(ws, wrong, user, "Ошибка ввода", demoDaysAgo(3, 12, 20));
  stocks.bookJournalEntry(ws, Entry{.productId = kDemoWasherId,
                                    .quantity = "3",
                                    .stockDtId = shop,
                                    .userId = user,
                                    .note = "Пересчёт",
                                    .isInventory = true,
                                    .createdAt = demoDaysAgo(1, 16)});
}

}  // namespace test
