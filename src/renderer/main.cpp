// zenmor-renderer: opens one PDF that the program hands it and draws its pages on request, over the
// socket and the memory files of pdf_render_protocol.h. It runs apart from the program because the PDF
// library can spend minutes and gigabytes on one page of a few kilobytes: here a page past its bounds
// ends this process, not the window. The program bounds each request's time and kills the process past
// it; the process bounds its own memory (renderer_process.h), since the sanitizers' reserved address
// space rules out an address-space limit. A document that takes the library over gets a process
// confined before the document came: no file but the fonts, read-only; no socket, program or process of
// its own (confineRenderer).
//
// The library is Poppler, which draws text in a font the document names and does not embed (office
// exports rely on Arial or Times New Roman being installed) with an installed font that holds its
// characters, found through fontconfig.
//
//   zenmor-renderer [MEMORY_MIB [HOME [without-path-rules]]]
//
// HOME is the user's home folder, where fontconfig finds the user's own fonts; the last argument
// confines the renderer as on a kernel without Landlock, for the tests.

#include <poppler-qt6.h>

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayList>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include "pdf_render_protocol.h"
#include "renderer_process.h"

namespace {

using namespace pdf_render;

// Poppler reports every fault it meets in a document, and a hostile one has millions: the program's
// log is not the document's to fill.
void dropMessage(const QString&, const QVariant&) {}

// A page the library cannot read keeps a place of the usual size, and is answered as not drawn.
constexpr QSizeF kUnreadablePage(595, 842);

QSizeF sizeOfPage(const Poppler::Document& document, int index) {
  const std::unique_ptr<Poppler::Page> page = document.page(index);
  const QSizeF size = page ? page->pageSizeF() : QSizeF();
  return size.width() > 0 && size.height() > 0 ? size : kUnreadablePage;
}

void appendSizeOf(QByteArray& to, const Poppler::Document& document, int page) {
  const QSizeF size = sizeOfPage(document, page);
  appendSize(to, float(size.width()));
  appendSize(to, float(size.height()));
}

// Past this size a document is read in place, through a device over the file's memory, as the library
// needs its parts; up to it the library is given the bytes, which it copies: it reads them faster so
// (a scanned invoice's page draws 10 ms sooner), and a copy of a large document would double its memory.
constexpr qsizetype kMostCopiedBytes = 16 * 1024 * 1024;

std::unique_ptr<Poppler::Document> open(const Mapped& mapped, QByteArray& bytes, QBuffer& inPlace) {
  bytes = QByteArray::fromRawData(mapped.document, mapped.documentBytes);
  std::unique_ptr<Poppler::Document> document;
  if (bytes.size() <= kMostCopiedBytes) {
    document = Poppler::Document::loadFromData(bytes);
  } else {
    inPlace.setBuffer(&bytes);
    inPlace.open(QIODevice::ReadOnly);
    document = Poppler::Document::load(&inPlace);
  }
  if (!document || document->isLocked() || document->numPages() <= 0) return nullptr;
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  document->setPaperColor(Qt::white);
  return document;
}

// A PDF of one page of `content` within `mediaBox`, whose font /F1 is the standard Helvetica, drawn
// with the installed face fontconfig finds for it. No other font: the library keeps the face it found
// for a font's name for the renderer's life, and a document's own fonts are found as it describes them.
QByteArray onePagePdf(const QByteArray& mediaBox, const QByteArray& content) {
  const QByteArrayList objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
          " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  QByteArray pdf = "%PDF-1.4\n";
  QByteArray xref = "xref\n0 6\n0000000000 65535 f \n";
  for (int i = 0; i < objects.size(); ++i) {
    xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype at = pdf.size();
  return pdf + xref + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(at) +
         "\n%%EOF\n";
}

// A page of A4 set as a manual or a letter sets it: a heading and some forty lines of text.
QByteArray pageOfText() {
  QByteArray content =
      "BT /F1 16 Tf 72 780 Td (Chapter 1: the stock count) Tj ET\nBT /F1 11 Tf 72 750 Td 15 TL\n";
  for (int line = 0; line < 44; ++line)
    content += line % 2 ? "(ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;!?%&@) '\n"
                        : "(Step " + QByteArray::number(line / 2 + 1) +
                              ": count the shelves, compare them with the plan and sign the act.) '\n";
  return onePagePdf("[0 0 595 842]", content + "ET\n0.5 w 72 60 m 523 60 l S\n");
}

// Blocks of the heap up to this size come from the heap itself, not from a mapping of their own, and
// the heap keeps up to kKeptHeapBytes it is given back: the pixels of a page (some MiB) are drawn into
// memory the process has touched before, where a mapping of their own would be new at every page.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;  // the most the C library allows
constexpr int kKeptHeapBytes = 64 * 1024 * 1024;

// A page drawn before any document comes: the renderer's own, nothing from outside. The library keeps
// its tables and the fonts it found through fontconfig while one document lives, and this one lives as
// long as the renderer. The renderer started ahead draws a page of text at a screen's size, whose
// drawing leaves the heap, the font engine and the caches as the document's first page needs them: it
// comes some milliseconds sooner (a manual's page of text, 20 ms drawn cold, 15 ms so). A renderer
// whose document is already here draws a line only.
std::unique_ptr<Poppler::Document> warmedEngine(bool documentWaiting) {
  ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  ::mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
  std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(
      documentWaiting ? onePagePdf("[0 0 100 60]", "BT /F1 12 Tf 10 40 Td (Warm) Tj ET") : pageOfText());
  if (!document) return nullptr;
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  document->setPaperColor(Qt::white);
  if (const std::unique_ptr<Poppler::Page> page = document->page(0)) page->renderToImage(144, 144);
  return document;
}

// Whether the document's message is here already: the program sends it as soon as it starts a renderer
// for a preview, and only the one started ahead waits for it.
bool documentWaiting() {
  pollfd socket{kSocketFile, POLLIN, 0};
  return ::poll(&socket, 1, 0) == 1;
}

bool opened(const Poppler::Document& document) {
  // The first page's size only: the first page draws before the sizes of the others are read, which
  // take some milliseconds a hundred pages.
  QByteArray answer = message(kOpened, {quint32(document.numPages())});
  appendSizeOf(answer, document, 0);
  return send(answer);
}

bool sizes(const Poppler::Document& document, const QByteArray& request) {
  if (request.size() != 9) return false;
  const quint32 first = numberAt(request.constData() + 1);
  const quint32 count = numberAt(request.constData() + 5);
  const quint32 pages = quint32(document.numPages());
  if (count == 0 || count > kMaxSizesAsked || first >= pages || count > pages - first) return false;
  QByteArray answer = message(kSizes, {first, count});
  for (quint32 i = 0; i < count; ++i) appendSizeOf(answer, document, int(first + i));
  return send(answer);
}

// Whether the page sets text in a font it does not embed, which a renderer that cannot read the
// installed fonts draws without.
bool namesFontsItLacks(const Poppler::Document& document, int page) {
  const std::unique_ptr<Poppler::FontIterator> fonts = document.newFontIterator(page);
  if (!fonts || !fonts->hasNext()) return false;
  const QList<Poppler::FontInfo> used = fonts->next();
  return std::any_of(used.cbegin(), used.cend(), [](const Poppler::FontInfo& font) {
    return !font.isEmbedded() && font.type() != Poppler::FontInfo::Type3;
  });
}

bool render(const Poppler::Document& document, const QByteArray& request, uchar* pixels, bool fontsReadable) {
  if (request.size() != 13) return false;
  const quint32 index = numberAt(request.constData() + 1);
  quint32 width = numberAt(request.constData() + 5);
  quint32 height = numberAt(request.constData() + 9);
  if (index >= quint32(document.numPages()) || width == 0 || width > kMaxImageSide) return false;
  const std::unique_ptr<Poppler::Page> page = document.page(int(index));
  const QSizeF points = page ? page->pageSizeF() : QSizeF();
  const bool readable = points.width() > 0 && points.height() > 0;
  if (height == 0) {
    const QSize shaped = pagePixels(int(width), readable ? points : kUnreadablePage);
    width = quint32(shaped.width());
    height = quint32(shaped.height());
  }
  if (height > kMaxImageSide || quint64(width) * height > kMaxImagePixels) return false;
  if (!readable) return send(message(kNotRendered, {index}));
  // The pixels' memory is touched on a thread of its own while the library draws: a first page's
  // memory is new to the process, and touching it the first time costs some milliseconds a page. A byte
  // written a page: the kernel's own filling of a range (MADV_POPULATE_WRITE) holds the process's map
  // of memory meanwhile, and the drawing's allocations waited for it (a manual's page 1 ms later).
  const size_t bytes = size_t(width) * height * 4;
  std::thread touching([pixels, bytes] {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    for (size_t at = 0; at < bytes; at += page) pixels[at] = 0xff;
  });
  // Drawn at the size asked: each side at its own resolution, so that the page fills it.
  QImage drawn = page->renderToImage(width * 72.0 / points.width(), height * 72.0 / points.height(), 0, 0,
                                     int(width), int(height));
  touching.join();
  if (drawn.isNull()) return send(message(kNotRendered, {index}));
  if (drawn.format() != QImage::Format_RGB32 && drawn.format() != QImage::Format_ARGB32)
    drawn.convertTo(QImage::Format_RGB32);
  // The page on white paper, opaque; a drawing smaller than asked leaves the rest white.
  const int rows = std::min(drawn.height(), int(height));
  const size_t row = size_t(std::min(drawn.width(), int(width))) * 4;
  if (rows < int(height) || row < size_t(width) * 4) std::memset(pixels, 0xff, bytes);
  for (int y = 0; y < rows; ++y) std::memcpy(pixels + size_t(y) * width * 4, drawn.constScanLine(y), row);
  const char answer =
      !fontsReadable && namesFontsItLacks(document, int(index)) ? kRenderedWithoutFonts : kRender;
  return send(message(answer, {index, width, height}));
}

}  // namespace

int main(int argc, char** argv) {
  beginRenderer(argc > 1 ? std::strtol(argv[1], nullptr, 10) : kDefaultMemoryMiB);
  readFontSetup(argc > 2 ? QByteArray(argv[2]) : QByteArray());
  const bool withPathRules = !(argc > 3 && std::strcmp(argv[3], "without-path-rules") == 0);
  Poppler::setDebugErrorFunction(dropMessage, QVariant());
  const std::unique_ptr<Poppler::Document> warmed = warmedEngine(documentWaiting());
  // Confined before the document comes: a renderer started ahead waits confined, and the first page
  // does not wait for the confinement to be laid.
  const Confinement confinement = confineRenderer(withPathRules);
  if (!confinement.laid) endRenderer(1);
  Mapped mapped;
  if (!receiveDocument(mapped)) endRenderer(1);
  QByteArray bytes;
  QBuffer inPlace;
  const std::unique_ptr<Poppler::Document> document = open(mapped, bytes, inPlace);
  if (!document) {
    send(QByteArray(1, kUnreadable));
    endRenderer(0);
  }
  if (!opened(*document)) endRenderer(1);
  // Requests follow until the program closes its end; anything else ends the process.
  for (QByteArray request = nextRequest(); !request.isEmpty(); request = nextRequest()) {
    const bool answered = request[0] == kSizes ? sizes(*document, request)
                          : request[0] == kRender
                              ? render(*document, request, mapped.pixels, confinement.fontsReadable)
                              : false;
    if (!answered) endRenderer(1);
  }
  endRenderer(0);
}
