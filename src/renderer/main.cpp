// zenmor-renderer: opens one PDF that the program hands it and draws its pages on request, over the
// socket and the memory files of pdf_render_protocol.h. It runs apart from the program because the PDF
// library can spend minutes and gigabytes on one page of a few kilobytes, holding a lock that the
// program's window would wait on: here a page past its bounds ends this process, not the window. The
// program bounds each request's time and kills the process past it; the process bounds its own memory
// (renderer_process.h), since the sanitizers' reserved address space rules out an address-space limit.
// A document that takes the library over gets a process confined before the document is read: no file,
// socket, program or process of its own (confineRenderer).

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

#include <cstdlib>
#include <thread>

#include "pdf_render_protocol.h"
#include "renderer_process.h"

namespace {

using namespace pdf_render;

// A page's size as the program receives it: the pixels of a page drawn by its shape follow from it.
QSizeF sizeOfPage(const QPdfDocument& document, int page) {
  const QSizeF size = document.pagePointSize(page);
  return QSizeF(float(size.width()), float(size.height()));
}

void appendSizeOf(QByteArray& to, const QPdfDocument& document, int page) {
  const QSizeF size = sizeOfPage(document, page);
  appendSize(to, float(size.width()));
  appendSize(to, float(size.height()));
}

bool open(QPdfDocument& document, QBuffer& buffer, const Mapped& mapped) {
  // The document in place, read from the file's memory as the library needs it.
  buffer.setData(QByteArray::fromRawData(mapped.document, mapped.documentBytes));
  buffer.open(QIODevice::ReadOnly);
  QEventLoop loop;
  QObject::connect(&document, &QPdfDocument::statusChanged, &loop, &QEventLoop::quit);
  document.load(&buffer);
  while (document.status() == QPdfDocument::Status::Loading) loop.exec();
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0) {
    return send(QByteArray(1, kUnreadable));
  }
  // The first page's size only: the first page draws before the sizes of the others are read, which
  // take some milliseconds a hundred pages.
  QByteArray answer = message(kOpened, {quint32(document.pageCount())});
  appendSizeOf(answer, document, 0);
  return send(answer);
}

bool sizes(const QPdfDocument& document, const QByteArray& request) {
  if (request.size() != 9) return false;
  const quint32 first = numberAt(request.constData() + 1);
  const quint32 count = numberAt(request.constData() + 5);
  if (count == 0 || count > kMaxSizesAsked || first >= quint32(document.pageCount()) ||
      count > quint32(document.pageCount()) - first)
    return false;
  QByteArray answer = message(kSizes, {first, count});
  for (quint32 i = 0; i < count; ++i) appendSizeOf(answer, document, int(first + i));
  return send(answer);
}

bool render(QPdfDocument& document, const QByteArray& request, uchar* pixels) {
  if (request.size() != 13) return false;
  const quint32 page = numberAt(request.constData() + 1);
  quint32 width = numberAt(request.constData() + 5);
  quint32 height = numberAt(request.constData() + 9);
  if (page >= quint32(document.pageCount()) || width == 0 || width > kMaxImageSide) return false;
  if (height == 0) {
    const QSize shaped = pagePixels(int(width), sizeOfPage(document, int(page)));
    width = quint32(shaped.width());
    height = quint32(shaped.height());
  }
  if (height > kMaxImageSide || quint64(width) * height > kMaxImagePixels) return false;
  // The paper is laid white on a thread of its own while the library draws: a first page's memory is
  // new to the process, and touching it the first time costs some milliseconds a page.
  QImage paper(pixels, int(width), int(height), qsizetype(width) * 4, QImage::Format_RGB32);
  std::thread laying([&paper] { paper.fill(Qt::white); });
  const QImage drawn = document.render(int(page), QSize(int(width), int(height)));
  laying.join();
  if (drawn.isNull()) return send(message(kNotRendered, {page}));
  // The library leaves the paper transparent: the page goes over the white, opaque.
  {
    QPainter painter(&paper);
    painter.drawImage(QPoint(0, 0), drawn);
  }
  return send(message(kRender, {page, width, height}));
}

}  // namespace

int main(int argc, char** argv) {
  beginRenderer(argc > 1 ? std::strtol(argv[1], nullptr, 10) : kDefaultMemoryMiB);
  QCoreApplication app(argc, argv);
  QPdfDocument document;
  QBuffer buffer;
  Mapped mapped;
  if (!receiveDocument(mapped) || !confineRenderer()) endRenderer(1);
  if (!open(document, buffer, mapped)) endRenderer(1);
  if (document.status() != QPdfDocument::Status::Ready) endRenderer(0);
  // Requests follow until the program closes its end; anything else ends the process.
  for (QByteArray request = nextRequest(); !request.isEmpty(); request = nextRequest()) {
    const bool answered = request[0] == kSizes    ? sizes(document, request)
                          : request[0] == kRender ? render(document, request, mapped.pixels)
                                                  : false;
    if (!answered) endRenderer(1);
  }
  endRenderer(0);
}
