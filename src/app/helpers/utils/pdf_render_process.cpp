#include "helpers/utils/pdf_render_process.h"

#include <QCoreApplication>
#include <QProcess>

#include <cmath>
#include <cstring>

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

}  // namespace

PdfRenderProcess::PdfRenderProcess(QByteArray document, QObject* parent)
    : QObject(parent), _document(std::move(document)) {
  _bound.setSingleShot(true);
  connect(&_bound, &QTimer::timeout, this, [this] { fail(); });
}

PdfRenderProcess::~PdfRenderProcess() {
  retire();
}

void PdfRenderProcess::setProgramForTests(const QString& program, const QStringList& arguments) {
  rendererForTests() = program;
  rendererArgumentsForTests() = arguments;
}

QString PdfRenderProcess::rendererPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/zenmor-renderer");
}

void PdfRenderProcess::start() {
  if (_process || _broken || _pageCount >= 0) return;
  launch();
}

// A renderer started ahead and waiting for its document: the next preview takes it and skips the
// start of a process (some 40 ms under the sanitizers, a tenth of a drawn page's way to the screen).
// It is started once a preview has taken one, so a session that opens no PDF starts none.
QPointer<QProcess>& spareRenderer() {
  static QPointer<QProcess> spare;
  return spare;
}

QProcess* startedRenderer() {
  auto* process = new QProcess(QCoreApplication::instance());
  // The renderer's own warnings (and under the sanitizers their reports) go where the program's go.
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(PdfRenderProcess::rendererPath(), {QString::number(PdfRenderProcess::kMemoryMiB)});
  return process;
}

void PdfRenderProcess::launch() {
  const bool forTests = !rendererForTests().isEmpty();
  QProcess* process = nullptr;
  if (!forTests) {
    QPointer<QProcess>& spare = spareRenderer();
    if (spare && spare->state() != QProcess::NotRunning) {
      process = spare.data();
    } else if (spare) {
      spare->deleteLater();
    }
    spare = nullptr;
    // The next one, once this one is on its way.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
      if (!spareRenderer()) spareRenderer() = startedRenderer();
    });
  }
  const bool running = process != nullptr;
  if (!process) {
    process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  process->setParent(this);
  _process = process;
  _incoming.clear();
  // Each handler first checks that the process is still the one running: an end already dealt with
  // (a kill past the bound) may still have its notices on their way.
  connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
    if (process == _process) readAnswers();
  });
  connect(process, &QProcess::finished, this, [this, process] {
    if (process == _process) onEnded();
  });
  connect(
      process, &QProcess::errorOccurred, this,
      [this, process](QProcess::ProcessError error) {
        if (process == _process && error == QProcess::FailedToStart) onEnded();
      },
      Qt::QueuedConnection);
  const auto sendDocument = [this, process] {
    if (process != _process) return;
    QByteArray payload;
    payload.reserve(_document.size() + 1);
    payload += pdf_render::kDocument;
    payload += _document;
    process->write(pdf_render::framed(payload));
  };
  _busy = Request{};
  _bound.start(kOpenBound);
  if (running && process->state() == QProcess::Running) {
    sendDocument();
    return;
  }
  connect(process, &QProcess::started, this, sendDocument);
  if (!running)
    process->start(forTests ? rendererForTests() : rendererPath(),
                   forTests ? rendererArgumentsForTests() : QStringList{QString::number(kMemoryMiB)});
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
  QList<Request> kept;
  for (const Request& request : _pending)
    if (request.kind == Request::Kind::sizes) kept.append(request);
  for (const PdfPageRequest& page : pages) {
    if (page.page < 0 || (_pageCount >= 0 && page.page >= _pageCount) || page.pixels.isEmpty()) continue;
    if (_busy && _busy->kind == Request::Kind::render && _busy->page == page.page &&
        _busy->pixels == page.pixels)
      continue;
    kept.append(Request{Request::Kind::render, page.page, 1, page.pixels});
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
  if (_busy || _broken || _pageCount < 0 || _pending.isEmpty()) return;
  if (!_process) {
    // The renderer ended with the request before: a new one opens the document again first.
    ++_restarts;
    launch();
    return;
  }
  const Request request = _pending.takeFirst();
  QByteArray payload;
  if (request.kind == Request::Kind::sizes) {
    payload += pdf_render::kSizes;
    pdf_render::appendNumber(payload, quint32(request.page));
    pdf_render::appendNumber(payload, quint32(request.count));
  } else {
    payload += pdf_render::kRender;
    pdf_render::appendNumber(payload, quint32(request.page));
    pdf_render::appendNumber(payload, quint32(request.pixels.width()));
    pdf_render::appendNumber(payload, quint32(request.pixels.height()));
  }
  _busy = request;
  _bound.start(kRequestBound);
  _process->write(pdf_render::framed(payload));
}

void PdfRenderProcess::readAnswers() {
  const QPointer<PdfRenderProcess> self(this);
  _incoming += _process->readAllStandardOutput();
  while (self && _process && _incoming.size() >= 4) {
    // The longest answer that the request waited for may have.
    quint64 limit = 0;
    if (_busy) {
      switch (_busy->kind) {
        case Request::Kind::open:
          limit = 9 + 8ull * pdf_render::kSizesWhenOpened;
          break;
        case Request::Kind::sizes:
          limit = 9 + 8ull * quint64(_busy->count);
          break;
        case Request::Kind::render:
          limit = 13 + 4ull * quint64(_busy->pixels.width()) * quint64(_busy->pixels.height());
          break;
      }
    }
    const quint32 length = pdf_render::numberAt(_incoming.constData());
    if (length == 0 || length > limit) {
      fail();
      return;
    }
    if (quint64(_incoming.size()) < 4ull + length) return;
    const QByteArray payload = _incoming.mid(4, qsizetype(length));
    _incoming.remove(0, qsizetype(length) + 4);
    if (!takeAnswer(payload)) {
      if (self) fail();
      return;
    }
  }
}

bool PdfRenderProcess::takeAnswer(const QByteArray& payload) {
  const Request request = *_busy;
  const char kind = payload[0];
  const qsizetype size = payload.size();
  const char* data = payload.constData();
  const QPointer<PdfRenderProcess> self(this);
  const auto answered = [this] {
    _busy.reset();
    _bound.stop();
  };
  switch (request.kind) {
    case Request::Kind::open: {
      if (kind == pdf_render::kUnreadable && size == 1 && _pageCount < 0) {
        answered();
        _broken = true;
        retire();
        emit unreadable();
        return true;
      }
      if (kind != pdf_render::kOpened || size < 9) return false;
      const quint32 count = pdf_render::numberAt(data + 1);
      const quint32 sent = pdf_render::numberAt(data + 5);
      if (count == 0 || count > kMostPdfPages || sent != std::min(count, pdf_render::kSizesWhenOpened) ||
          quint64(size) != 9 + 8ull * sent)
        return false;
      // A renderer started again must find the document it found before.
      if (_pageCount >= 0 && int(count) != _pageCount) return false;
      const std::optional<QList<QSizeF>> sizes = pdfPageSizesAt(data + 9, sent);
      if (!sizes) return false;
      answered();
      const bool first = _pageCount < 0;
      _pageCount = int(count);
      if (first) emit opened(_pageCount, *sizes);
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
      if (kind == pdf_render::kNotRendered && size == 5 &&
          pdf_render::numberAt(data + 1) == quint32(request.page)) {
        answered();
        emit pageNotDrawn(request.page);
        break;
      }
      const int width = request.pixels.width();
      const int height = request.pixels.height();
      if (kind != pdf_render::kRender || quint64(size) != 13 + 4ull * quint64(width) * quint64(height) ||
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
      for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), data + 13 + qsizetype(y) * width * 4, size_t(width) * 4);
      emit pageDrawn(request.page, image);
      break;
    }
  }
  if (self) sendNext();
  return true;
}

void PdfRenderProcess::onEnded() {
  fail();
}

void PdfRenderProcess::fail() {
  _bound.stop();
  retire();
  const std::optional<Request> request = _busy;
  _busy.reset();
  if (!request) return;  // ended between requests: the next one starts it again
  if (request->kind == Request::Kind::open) {
    // Not opened, or not opened again as before: no page of it is drawn.
    _broken = true;
    const QList<Request> pending = std::exchange(_pending, {});
    const QPointer<PdfRenderProcess> self(this);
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
  const QPointer<PdfRenderProcess> self(this);
  failRequest(*request);
  if (self) sendNext();
}

void PdfRenderProcess::failRequest(const Request& request) {
  const QPointer<PdfRenderProcess> self(this);
  for (int page = request.page; page < request.page + request.count && self; ++page) emit pageNotDrawn(page);
}

void PdfRenderProcess::retire() {
  QProcess* process = _process;
  _process = nullptr;
  _incoming.clear();
  if (!process) return;
  QObject::disconnect(process, nullptr, this, nullptr);
  if (process->state() == QProcess::NotRunning) {
    process->deleteLater();
    return;
  }
  // Killed now; the object goes once the end is collected, which the event loop does, so nothing here
  // waits for the process (QProcess's destructor would). Held by the application meanwhile.
  process->kill();
  connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->setParent(QCoreApplication::instance());
}
