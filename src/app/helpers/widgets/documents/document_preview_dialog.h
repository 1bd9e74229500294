#pragma once

#include <QByteArray>
#include <QGraphicsView>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "helpers/utils/document_archive.h"
#include "helpers/utils/document_preview.h"
#include "helpers/widgets/kit/outside_text_view.h"

class QGraphicsPixmapItem;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// Gives the bytes of the file to preview; may throw.
using DocumentBytesLoader = std::function<QCoro::Task<QByteArray>()>;

// The icon of a file's preview kind: a text document for PDF, markdown and text, an image, an archive,
// or a plain file.
QIcon documentKindIcon(const std::optional<DocumentPreviewKind>& kind, const QColor& color, int size = 20);

// A decoded image that can be panned, zoomed (0.5 to 6 times the fitted size) and turned in quarter
// turns; it stays fitted inside the view.
class ImagePanZoomView : public QGraphicsView {
  Q_OBJECT
 public:
  explicit ImagePanZoomView(const QImage& image, QWidget* parent = nullptr);

  void setQuarterTurns(int turns);
  int quarterTurns() const { return _turns; }
  void setZoom(double zoom);
  double zoom() const { return _zoom; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void refit();

  QGraphicsPixmapItem* _item;
  int _turns = 0;
  double _zoom = 1.0;
};

// The files of an archive, each opening a nested preview. An encrypted ZIP asks for its password at
// once; a cancelled password dialog leaves the list locked with a button to try again. An archive holds
// up to the reader's 50,000 entries: they are the rows of an item view, drawn as they come into sight
// (a widget per entry took 20 s to open and minutes to close); a click, Enter or a double-click on a
// row that can be previewed opens it.
class ArchivePreviewList : public QWidget {
  Q_OBJECT
 public:
  ArchivePreviewList(QString name, QString contentType, QByteArray bytes, QWidget* parent = nullptr);

  bool loading() const { return _loading; }
  bool needsPassword() const { return _needsPassword; }
  std::optional<QString> error() const { return _error; }
  const QList<DocumentArchiveEntry>& entries() const { return _entries; }
  void openEntry(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> decode();
  QCoro::Task<> unlockWithPassword();
  void rebuild();
  QWidget* entriesView();

  QString _name;
  QString _contentType;
  QByteArray _bytes;
  QList<DocumentArchiveEntry> _entries;
  std::optional<QString> _error;
  bool _loading = true;
  bool _needsPassword = false;
  bool _started = false;
  QVBoxLayout* _layout;
  QWidget* _content = nullptr;
};

// The body of the preview window: loads the bytes once, then shows them by the file's kind.
class DocumentPreviewView : public QWidget {
  Q_OBJECT
 public:
  DocumentPreviewView(QString name, DocumentBytesLoader loadBytes, QString contentType,
                      QWidget* parent = nullptr);

  bool loading() const { return _loading; }
  std::optional<QString> error() const { return _error; }
  QString name() const { return _name; }
  std::optional<DocumentPreviewKind> kind() const;
  int quarterTurns() const { return _quarterTurns; }
  bool showSource() const { return _showSource; }

  void rotateClockwise();
  void rotateCounterClockwise();
  void setShowSource(bool source);

 private:
  QCoro::Task<> load();
  void rebuild();
  QWidget* centredText(const QString& text, const char* objectName, bool isError);
  QWidget* pdfBody();
  QWidget* imageBody();
  QWidget* markdownBody();
  void restyleMarkdownToggles();

  QString _name;
  QString _contentType;
  DocumentBytesLoader _loadBytes;
  std::optional<QByteArray> _bytes;
  // A text's or a markdown text's decoded text and its plain view's data, made off the UI thread.
  QString _text;
  std::shared_ptr<const OutsideTextView::Prepared> _preparedText;
  QImage _picture;  // an image's bytes decoded
  std::optional<QString> _error;
  bool _loading = true;
  int _quarterTurns = 0;
  bool _showSource = false;
  QVBoxLayout* _layout;
  QWidget* _body = nullptr;
  QPointer<ImagePanZoomView> _image;
  QList<QPushButton*> _markdownToggles;
  QStackedLayout* _markdownStack = nullptr;
};

// The read-only, selectable view of a text file in the preview's monospace look; `highlight` paints it
// as a support log (highlightZenmorLog).
QPlainTextEdit* documentPreviewTextView(const QString& text, bool highlight);
// The same view of a text prepared beforehand (documentPreviewTextData), painted as a log when it was
// prepared as one.
QPlainTextEdit* documentPreviewTextView(std::shared_ptr<const OutsideTextView::Prepared> prepared);

// The decoded text of a text file's bytes and its view's data, as the preview shows them: a support log
// is painted when `highlightLogs` is set. Touches nothing of the UI thread (`palette` is taken there).
struct DocumentPreviewText {
  QString text;
  std::shared_ptr<const OutsideTextView::Prepared> prepared;
};
DocumentPreviewText documentPreviewTextData(const QByteArray& bytes, bool highlightLogs,
                                            const ZenmorLogPalette& palette);

// Opens the preview of a file whose bytes the loader gives, titled with its name, over the parent's
// window; completes when the preview closes. A click outside closes it.
QCoro::Task<> showDocumentBytesPreviewDialog(QWidget* parent, QString name, DocumentBytesLoader loadBytes,
                                             QString contentType = {});
