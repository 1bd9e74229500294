/*
 * Holds renderer channels as its child objects, and that parentage decides which ones the
 * destructor ends. The spare is one such child that _spare also points to: taking it clears the
 * pointer but leaves the keeper as parent until another is set.
 */
#include "helpers/widgets/documents/pdf_renderer_keeper.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <utility>

#include "helpers/widgets/documents/pdf_renderer_channel.h"

namespace {

constexpr std::chrono::milliseconds kSpareDelay{50};

}  // namespace

PdfRendererKeeper* PdfRendererKeeper::instance() {
  static QPointer<PdfRendererKeeper> keeper;
  if (!keeper && QCoreApplication::instance()) keeper = new PdfRendererKeeper(QCoreApplication::instance());
  return keeper;
}

PdfRendererKeeper::~PdfRendererKeeper() {
  for (PdfRendererChannel* channel : findChildren<PdfRendererChannel*>(Qt::FindDirectChildrenOnly))
    channel->end();
}

void PdfRendererKeeper::keep(PdfRendererChannel* channel) {
  channel->setParent(this);
}

void PdfRendererKeeper::startSpareSoon() {
  QTimer::singleShot(kSpareDelay, this, [this] {
    // Checked when the timer fires, not when it is set, so two calls within the delay start one
    // spare.
    if (_spare) return;
    _spare = PdfRendererChannel::startRenderer();
    if (_spare) keep(_spare);
  });
}

PdfRendererChannel* PdfRendererKeeper::takeSpare() {
  PdfRendererChannel* spare = std::exchange(_spare, nullptr);
  if (spare && !spare->alive()) {
    spare->retire();
    return nullptr;
  }
  return spare;
}
