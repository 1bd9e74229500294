#pragma once

#include <QObject>
#include <QPointer>

class PdfRendererChannel;

// The renderers no preview holds, one keeper for the program (a child of the application object): the
// spare, started ahead and waiting for its document, which the next preview takes to skip the start of
// a process; and the renderers killed whose end is still to be collected. At the program's end each is
// ended before its process object goes.
class PdfRendererKeeper : public QObject {
 public:
  // Null without an application object.
  static PdfRendererKeeper* instance();
  ~PdfRendererKeeper() override;

  // A renderer to hold until its object goes.
  void keep(PdfRendererChannel* channel);
  // The spare, started a moment from now unless one waits already. A preview asks for it once its
  // first page is answered, so that the start competes neither with that page's way to the screen nor
  // with the next pages, and a session that opens no PDF starts none.
  void startSpareSoon();
  // The spare while it waits alive, for the caller to hold; null when there is none.
  PdfRendererChannel* takeSpare();

 private:
  using QObject::QObject;

  QPointer<PdfRendererChannel> _spare;
};
