#include "helpers/widgets/documents/pdf_render_process.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "helpers/widgets/documents/pdf_renderer_channel.h"
#include "helpers/widgets/documents/pdf_renderer_keeper.h"
#include "renderer/pdf_render_protocol.h"

namespace {

QString& rendererForTests() {
  static QString program;
  return program;
}

QStringList& rendererArgumentsForTests() {
  static QStringList arguments;
  return arguments;
}

// More pages than any real document has; the count only chooses the view and numbers the pages.
constexpr quint32 kMostPdfPages = 10'000'000;
// A page's side in points: the format's own limit is 14,400 at a user unit of 75.
constexpr float kLongestPdfPageSide = 1'080'000.0f;

// The `count` sizes at `at`; nothing when one is not a page's size.
std::optional<QList<QSizeF>> pdfPageSizesAt(const char* at, quint32 count) {
  QList<QSizeF> sizes;
  sizes.reserve(qsizetype(count));
  for (quint32 i = 0; i < count; ++i, at += 8) {
    const float width = pdf_render::sizeAt(at);
    const float height = pdf_render::sizeAt(at + 4);
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 ||
        width > kLongestPdfPageSide || height > kLongestPdfPageSide)
      return std::nullopt;
    sizes.append(QSizeF(width, height));
  }
  return sizes;
}

// The document in a memory file sealed against any change: each renderer started for it reads the
// same bytes, whatever one broken by it did. -1 when it cannot be made or is past what is read.
int sealedDocumentFile(const QByteArray& document) {
  if (document.isEmpty() || quint64(document.size()) > pdf_render::kMaxDocumentBytes) return -1;
  const int file = ::memfd_create("zenmor-pdf-document", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (file < 0) return -1;
  const char* at = document.constData();
  qsizetype left = document.size();
  while (left > 0) {
    const ssize_t put = ::write(file, at, size_t(left));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ::close(file);
      return -1;
    }
    at += put;
    left -= put;
  }
  if (::fcntl(file, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) != 0) {
    ::close(file);
    return -1;
  }
  return file;
}

}  // namespace

PdfRenderProcess::PdfRenderProcess(QByteArray document, QObject* parent)
    : QObject(parent), _document(std::move(document)) {
  _bound.setSingleShot(true);
  connect(&_bound, &QTimer::timeout, this, [this] { fail(); });
}

PdfRenderProcess::~PdfRenderProcess() {
  retire();
  if (_documentFile >= 0) ::close(_documentFile);
}

void PdfRenderProcess::setProgramForTests(const QString& program, const QStringList& arguments) {
  rendererForTests() = program;
  rendererArgumentsForTests() = arguments;
}

qint64 PdfRenderProcess::rendererProcessId() const {
  return _renderer ? _renderer->processId() : 0;
}

void PdfRenderProcess::start() {
  if (_renderer || _broken || _pageCount >= 0 || !_sent.isEmpty()) return;
  launch();
}

void PdfRenderProcess::launch() {
  const bool forTests = !rendererForTests().isEmpty();
  const auto fresh = [forTests] {
    return forTests ? PdfRendererChannel::start(rendererForTests(), rendererArgumentsForTests())
                    : PdfRendererChannel::startRenderer();
  };
  _sent = {Request{}};
  _bound.start(kOpenBound);
  if (_documentFile < 0) {
    _documentFile = sealedDocumentFile(_document);
    _documentBytes = quint32(_document.size());
    // The file holds the document for every renderer started for it.
    if (_documentFile >= 0) _document = QByteArray();
  }
  PdfRendererChannel* channel = nullptr;
  if (_documentFile >= 0) {
    const auto given = [this](PdfRendererChannel* renderer) {
      if (renderer && !renderer->sendDocument(_documentFile, _documentBytes)) {
        renderer->retire();
        return static_cast<PdfRendererChannel*>(nullptr);
      }
      return renderer;
    };
    // A spare that ended while it waited gives way to a new renderer.
    PdfRendererKeeper* keeper = forTests ? nullptr : PdfRendererKeeper::instance();
    channel = keeper ? given(keeper->takeSpare()) : nullptr;
    if (!channel) channel = given(fresh());
  }
  if (!channel) {
    // Answered as the event loop goes on, not inside the caller's start.
    QTimer::singleShot(0, this, [this] {
      if (!_renderer && !_sent.isEmpty() && _sent.first().kind == Request::Kind::open) fail();
    });
    return;
  }
  channel->setParent(this);
  _renderer = channel;
  // Each handler first checks that the channel is still the one running: an end already dealt with
  // (a kill past the bound) may still have its notices on their way.
  connect(channel->readable(), &QSocketNotifier::activated, this, [this, channel] {
    if (channel == _renderer) readAnswers();
  });
  connect(channel->process(), &QProcess::finished, this, [this, channel] {
    if (channel == _renderer) fail();
  });
  connect(
      channel->process(), &QProcess::errorOccurred, this,
      [this, channel](QProcess::ProcessError error) {
        if (channel == _renderer && error == QProcess::FailedToStart) fail();
      },
      Qt::QueuedConnection);
  channel->readable()->setEnabled(true);
  if (!channel->alive()) {
    QTimer::singleShot(0, this, [this, channel] {
      if (channel == _renderer) fail();
    });
  }
}

void PdfRenderProcess::send(const Request& request) {
  _sent.append(request);
  if (_sent.size() == 1) _bound.start(kRequestBound);
  const QByteArray message =
      request.kind == Request::Kind::sizes
          ? pdf_render::message(pdf_render::kSizes, {quint32(request.page), quint32(request.count)})
          : pdf_render::message(pdf_render::kRender, {quint32(request.page), quint32(request.pixels.width()),
                                                      quint32(request.pixels.height())});
  // A renderer that has closed its end is ending: its end, or the bound, answers the request.
  _renderer->send(message);
}

void PdfRenderProcess::requestFirstPage(int width) {
  if (_firstPageAsked || _pageCount >= 0 || _broken || !_renderer || width <= 0) return;
  _firstPageAsked = true;
  send(Request{Request::Kind::render, 0, 1, QSize(std::min(width, int(pdf_render::kMaxImageSide)), 0)});
}

void PdfRenderProcess::requestPages(const QList<PdfPageRequest>& pages) {
  if (_broken) {
    // Answered as the event loop goes on, not inside the caller's own update.
    QMetaObject::invokeMethod(
        this,
        [this, pages] {
          const QPointer<PdfRenderProcess> self(this);
          for (const PdfPageRequest& page : pages) {
            if (!self) return;
            emit pageNotDrawn(page.page);
          }
        },
        Qt::QueuedConnection);
    return;
  }
  const auto beingDrawn = [this](const PdfPageRequest& page) {
    for (const Request& sent : _sent)
      if (sent.kind == Request::Kind::render && sent.page == page.page && sent.pixels == page.pixels)
        return true;
    return false;
  };
  QList<Request> kept;
  for (const Request& request : _pending)
    if (request.kind == Request::Kind::sizes) kept.append(request);
  for (const PdfPageRequest& page : pages) {
    const QSize pixels = page.pixels;
    if (page.page < 0 || (_pageCount >= 0 && page.page >= _pageCount) || pixels.isEmpty() ||
        pixels.width() > int(pdf_render::kMaxImageSide) || pixels.height() > int(pdf_render::kMaxImageSide) ||
        quint64(pixels.width()) * quint64(pixels.height()) > pdf_render::kMaxImagePixels || beingDrawn(page))
      continue;
    kept.append(Request{Request::Kind::render, page.page, 1, pixels});
  }
  _pending = kept;
  sendNext();
}

void PdfRenderProcess::requestSizes(int first, int count) {
  if (_pageCount < 0 || first < 0 || first >= _pageCount || count <= 0) return;
  count = std::min({count, _pageCount - first, int(pdf_render::kMaxSizesAsked)});
  if (_broken) {
    QMetaObject::invokeMethod(
        this,
        [this, first, count] {
          const QPointer<PdfRenderProcess> self(this);
          for (int page = first; page < first + count && self; ++page) emit pageNotDrawn(page);
        },
        Qt::QueuedConnection);
    return;
  }
  _pending.prepend(Request{Request::Kind::sizes, first, count, {}});
  sendNext();
}

void PdfRenderProcess::sendNext() {
  if (!_sent.isEmpty() || _broken || _pageCount < 0 || _pending.isEmpty()) return;
  if (!_renderer) {
    // The renderer ended with the request before: a new one opens the document again first.
    ++_restarts;
    launch();
    return;
  }
  send(_pending.takeFirst());
}

void PdfRenderProcess::readAnswers() {
  const QPointer<PdfRenderProcess> self(this);
  if (_answer.isEmpty()) _answer.resize(pdf_render::kMaxMessageBytes);
  while (self && _renderer) {
    // A message longer than any answer is told by its whole length (MSG_TRUNC) and is not one.
    const ssize_t got =
        ::recv(_renderer->socket(), _answer.data(), size_t(_answer.size()), MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The renderer's end closed, a broken socket, or an answer to nothing asked.
    if (got <= 0 || got > _answer.size() || _sent.isEmpty()) {
      fail();
      return;
    }
    if (!takeAnswer(_answer.constData(), qsizetype(got))) {
      if (self) fail();
      return;
    }
  }
}

void PdfRenderProcess::answered() {
  _sent.removeFirst();
  if (_sent.isEmpty()) {
    _bound.stop();
  } else {
    _bound.start(kRequestBound);
  }
}

bool PdfRenderProcess::takeAnswer(const char* data, qsizetype size) {
  const Request request = _sent.first();
  const char kind = data[0];
  const QPointer<PdfRenderProcess> self(this);
  switch (request.kind) {
    case Request::Kind::open: {
      if (kind == pdf_render::kUnreadable && size == 1 && _pageCount < 0) {
        _sent.clear();
        _pending.clear();
        _bound.stop();
        _broken = true;
        retire();
        emit unreadable();
        return true;
      }
      if (kind != pdf_render::kOpened || size != 13) return false;
      const quint32 count = pdf_render::numberAt(data + 1);
      const std::optional<QList<QSizeF>> first = pdfPageSizesAt(data + 5, 1);
      if (count == 0 || count > kMostPdfPages || !first) return false;
      const QSizeF firstPage = first->first();
      // A renderer started again must find the document it found before.
      if (_pageCount >= 0 && (int(count) != _pageCount || firstPage != _firstPage)) return false;
      // The first page asked for with the document: its height follows from its size.
      for (Request& sent : _sent)
        if (sent.kind == Request::Kind::render && sent.pixels.height() == 0)
          sent.pixels = pdf_render::pagePixels(sent.pixels.width(), firstPage);
      answered();
      const bool opening = _pageCount < 0;
      _pageCount = int(count);
      _firstPage = firstPage;
      if (opening) emit opened(_pageCount, _firstPage);
      break;
    }
    case Request::Kind::sizes: {
      if (kind != pdf_render::kSizes || quint64(size) != 9 + 8ull * quint64(request.count) ||
          pdf_render::numberAt(data + 1) != quint32(request.page) ||
          pdf_render::numberAt(data + 5) != quint32(request.count))
        return false;
      const std::optional<QList<QSizeF>> sizes = pdfPageSizesAt(data + 9, quint32(request.count));
      if (!sizes) return false;
      answered();
      emit sizesArrived(request.page, *sizes);
      break;
    }
    case Request::Kind::render: {
      askForSpare();
      if (kind == pdf_render::kNotRendered && size == 5 &&
          pdf_render::numberAt(data + 1) == quint32(request.page)) {
        answered();
        emit pageNotDrawn(request.page);
        break;
      }
      const int width = request.pixels.width();
      const int height = request.pixels.height();
      const bool textMissing = kind == pdf_render::kRenderedWithoutFonts;
      if ((kind != pdf_render::kRender && !textMissing) || size != 13 ||
          pdf_render::numberAt(data + 1) != quint32(request.page) ||
          pdf_render::numberAt(data + 5) != quint32(width) ||
          pdf_render::numberAt(data + 9) != quint32(height))
        return false;
      QImage image(width, height, QImage::Format_RGB32);
      answered();
      if (image.isNull()) {
        emit pageNotDrawn(request.page);
        break;
      }
      // One copy out of the pixels' memory, which the next page is drawn into. The request's size is
      // within the bounds of a drawn page, which the memory holds, and rows of 32-bit pixels have no
      // padding.
      std::memcpy(image.bits(), _renderer->pixels(), size_t(width) * size_t(height) * 4);
      emit pageDrawn(request.page, image, textMissing);
      break;
    }
  }
  if (self) sendNext();
  return true;
}

void PdfRenderProcess::fail() {
  _bound.stop();
  retire();
  askForSpare();
  const QList<Request> sent = std::exchange(_sent, {});
  if (sent.isEmpty()) return;  // ended between requests: the next one starts it again
  const QPointer<PdfRenderProcess> self(this);
  if (sent.first().kind == Request::Kind::open) {
    // Not opened, or not opened again as before: no page of it is drawn.
    _broken = true;
    const QList<Request> pending = sent.mid(1) + std::exchange(_pending, {});
    if (_pageCount < 0) {
      emit unreadable();
      return;
    }
    for (const Request& each : pending) {
      if (!self) return;
      failRequest(each);
    }
    return;
  }
  // What was sent after the request that failed goes to the renderer started for it. Sizes lost with a
  // renderer go to it too, once: up to kMaxSizesAsked pages hang on them, where a drawing costs one.
  _pending = sent.mid(1) + _pending;
  Request failed = sent.first();
  if (failed.kind == Request::Kind::sizes && !failed.askedAgain) {
    failed.askedAgain = true;
    _pending.prepend(failed);
  } else {
    failRequest(failed);
  }
  if (self) sendNext();
}

void PdfRenderProcess::askForSpare() {
  if (std::exchange(_spareAsked, true) || !rendererForTests().isEmpty()) return;
  if (PdfRendererKeeper* keeper = PdfRendererKeeper::instance()) keeper->startSpareSoon();
}

void PdfRenderProcess::failRequest(const Request& request) {
  const QPointer<PdfRenderProcess> self(this);
  for (int page = request.page; page < request.page + request.count && self; ++page) emit pageNotDrawn(page);
}

void PdfRenderProcess::retire() {
  PdfRendererChannel* channel = _renderer;
  _renderer = nullptr;
  if (!channel) return;
  QObject::disconnect(channel->process(), nullptr, this, nullptr);
  QObject::disconnect(channel->readable(), nullptr, this, nullptr);
  channel->retire();
}
