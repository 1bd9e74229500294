#include "text_fit.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "core/app_paths.h"

namespace test {

namespace {

const QChar kEllipsis(0x2026);
// Less than this much of a text out of sight is rounding, not a cut.
constexpr double kSlack = 1.0;
// Shorter starts of a cut text say too little to tell it from data.
constexpr int kShortestTellingStart = 3;

// ----- The shipped texts

struct Template {
  QString head;  // the literal text before the first placeholder
  QRegularExpression pattern;
};

struct Catalog {
  QSet<QString> exact;
  QStringList sorted;  // for the texts that begin with a given start
  // Texts with placeholders, by the first characters of their head.
  QHash<QString, std::vector<Template>> templates;
};

void collectStrings(const QJsonValue& value, QStringList& out) {
  if (value.isString()) {
    out.append(value.toString());
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) collectStrings(it.value(), out);
  } else if (value.isArray()) {
    for (const QJsonValue& each : value.toArray()) collectStrings(each, out);
  }
}

QString headKey(const QString& text) {
  return text.left(kShortestTellingStart);
}

const Catalog& catalog() {
  static const Catalog built = [] {
    const QStringList texts = interfaceTexts();
    Catalog c;
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    for (QString text : texts) {
      text = text.trimmed();
      if (text.isEmpty()) continue;
      if (!text.contains(placeholder)) {
        c.exact.insert(text);
        c.sorted.append(text);
        continue;
      }
      // "Роли: {count}" → ^Роли: .+$ ; a text made of placeholders and little else tells nothing.
      QString pattern;
      int from = 0;
      QString literal;
      for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString piece = text.mid(from, m.capturedStart() - from);
        literal += piece;
        pattern += QRegularExpression::escape(piece) + QStringLiteral(".+");
        from = m.capturedEnd();
      }
      literal += text.mid(from);
      pattern += QRegularExpression::escape(text.mid(from));
      const QString head = text.left(text.indexOf(placeholder));
      if (literal.trimmed().size() < kShortestTellingStart || head.size() < kShortestTellingStart) continue;
      c.templates[headKey(head)].push_back(
          {head, QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                                    QRegularExpression::DotMatchesEverythingOption)});
    }
    c.sorted.sort();
    c.sorted.removeDuplicates();
    return c;
  }();
  return built;
}

// ----- The recording device

struct DrawnText {
  QString text;
  QRectF rect;                 // the whole run, in the widget
  std::optional<QRectF> clip;  // the clip it was drawn under, in the widget
  double xHeight = 0;
  double baseline = 0;
};

class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  std::vector<DrawnText> drawn;

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  Type type() const override { return QPaintEngine::User; }

  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    const QString text = item.text();
    if (text.trimmed().isEmpty()) return;
    QPainter* p = painter();
    const QTransform toDevice = p ? p->deviceTransform() : QTransform();
    const QRectF logical(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    DrawnText d;
    d.text = text;
    d.rect = toDevice.mapRect(logical);
    d.baseline = toDevice.map(at).y();
    d.xHeight = QFontMetricsF(item.font()).xHeight() * std::abs(toDevice.m22());
    // The clip the widget's code set; what lies beyond the widget's own box is judged with its
    // containers (scrolled content is not cut by the edge of its view).
    if (p && p->hasClipping()) d.clip = toDevice.mapRect(p->clipBoundingRect());
    // One text may come in several runs (a change of script or font): they continue one another.
    if (!drawn.empty()) {
      DrawnText& last = drawn.back();
      if (std::abs(last.baseline - d.baseline) < 0.5 && std::abs(last.rect.right() - d.rect.left()) < 1.0 &&
          last.clip == d.clip) {
        last.text += text;
        last.rect = last.rect.united(d.rect);
        return;
      }
    }
    drawn.push_back(std::move(d));
  }
};

class RecordingDevice : public QPaintDevice {
 public:
  explicit RecordingDevice(const QWidget* widget) : _widget(widget) {}
  ~RecordingDevice() override = default;

  QPaintEngine* paintEngine() const override { return &_engine; }
  std::vector<DrawnText>& drawn() { return _engine.drawn; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return std::max(1, _widget->width());
      case PdmHeight:
        return std::max(1, _widget->height());
      case PdmWidthMM:
        return std::max(1, _widget->widthMM());
      case PdmHeightMM:
        return std::max(1, _widget->heightMM());
      case PdmNumColors:
        return INT_MAX;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return _widget->logicalDpiX();
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return _widget->logicalDpiY();
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  const QWidget* _widget;
  mutable RecordingEngine _engine;
};

// ----- Where a text is out of sight

bool isScrolledContent(const QWidget* widget) {
  auto* area = widget->parentWidget() ? qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
  return area && area->viewport() == widget;
}

QString describeWidget(const QWidget* widget) {
  QStringList path;
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w != widget && w->objectName().isEmpty()) continue;
    path.prepend(QString::fromLatin1(w->metaObject()->className()) +
                 (w->objectName().isEmpty() ? QString() : QLatin1Char('#') + w->objectName()));
    if (path.size() == 4 || w->isWindow()) break;
  }
  return path.join(QStringLiteral(" > "));
}

// The part of `rect` (in the widget) that the widget and its containers leave in sight: each cuts
// what lies beyond its box, up to the window or to content that scrolls (there the rest is a scroll
// away, not cut).
QRectF visiblePart(const QWidget* widget, QRectF rect, const std::optional<QRectF>& clip) {
  if (clip) rect = rect.intersected(*clip);
  QPointF offset;
  for (const QWidget* w = widget; w && !isScrolledContent(w); w = w->parentWidget()) {
    rect = rect.intersected(QRectF(offset, QSizeF(w->size())));
    if (w->isWindow()) break;
    offset -= QPointF(w->pos());
  }
  return rect;
}

}  // namespace

QStringList interfaceTexts() {
  static const QStringList texts = [] {
    QStringList read;
    for (const char* folder : {"assets/lang", "assets/errors", "assets/event", "assets/perm"}) {
      const QDir dir(AppPaths::assetPath(QString::fromLatin1(folder)));
      for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        collectStrings(QJsonDocument::fromJson(file.readAll()).object(), read);
      }
    }
    return read;
  }();
  return texts;
}

std::string CutText::describe() const {
  const QString clipped = clip ? QStringLiteral(", clip %1..%2 x %3..%4")
                                     .arg(clip->left(), 0, 'f', 1)
                                     .arg(clip->right(), 0, 'f', 1)
                                     .arg(clip->top(), 0, 'f', 1)
                                     .arg(clip->bottom(), 0, 'f', 1)
                               : QString();
  return QStringLiteral("%1: \"%2\" is %3 (drawn over %4..%5 x %6..%7, in sight %8..%9 x %10..%11%12)")
      .arg(widget, text, how)
      .arg(drawn.left(), 0, 'f', 1)
      .arg(drawn.right(), 0, 'f', 1)
      .arg(drawn.top(), 0, 'f', 1)
      .arg(drawn.bottom(), 0, 'f', 1)
      .arg(shown.left(), 0, 'f', 1)
      .arg(shown.right(), 0, 'f', 1)
      .arg(shown.top(), 0, 'f', 1)
      .arg(shown.bottom(), 0, 'f', 1)
      .arg(clipped)
      .toStdString();
}

namespace {

// A count or a figure the interface writes ("8 / 12", "3/120", "1 250,5"): cut, it says another number.
bool isFigure(const QString& text) {
  static const QRegularExpression figure(QStringLiteral("^[0-9][0-9\\s/.,:%+\\-\\x{2212}\\x{00A0}]*$"));
  return figure.match(text).hasMatch();
}

bool isOneInterfaceText(const QString& text) {
  const Catalog& c = catalog();
  if (c.exact.contains(text)) return true;
  const auto it = c.templates.constFind(headKey(text));
  if (it == c.templates.constEnd()) return false;
  return std::any_of(it->begin(), it->end(),
                     [&](const Template& t) { return t.pattern.match(text).hasMatch(); });
}

// Whether `start` begins a shipped text (at least kShortestTellingStart characters of it, unless
// `anyLength`: after other shipped texts of a list any start tells).
bool beginsInterfaceText(const QString& start, bool anyLength) {
  if (start.isEmpty() || (!anyLength && start.size() < kShortestTellingStart)) return false;
  const Catalog& c = catalog();
  const auto found = std::lower_bound(c.sorted.begin(), c.sorted.end(), start);
  if (found != c.sorted.end() && found->startsWith(start)) return true;
  const auto it = c.templates.constFind(headKey(start));
  if (it == c.templates.constEnd()) return false;
  return std::any_of(it->begin(), it->end(), [&](const Template& t) {
    if (t.head.startsWith(start)) return true;
    const QRegularExpressionMatch m = t.pattern.match(start, 0, QRegularExpression::PartialPreferFirstMatch);
    return m.hasPartialMatch() || m.hasMatch();
  });
}

const QString kListSeparator = QStringLiteral(", ");

}  // namespace

bool isInterfaceText(const QString& rawText) {
  const QString text = rawText.trimmed();
  if (text.isEmpty()) return false;
  if (isFigure(text) || isOneInterfaceText(text)) return true;
  // A list of them, as the roles of a member are shown.
  const QStringList parts = text.split(kListSeparator);
  return parts.size() > 1 && std::all_of(parts.begin(), parts.end(), isOneInterfaceText);
}

bool isCutInterfaceText(const QString& elided) {
  QString start = elided.trimmed();
  if (!start.endsWith(kEllipsis)) return false;
  start.chop(1);
  start = start.trimmed();
  if (isFigure(start)) return true;
  QStringList parts = start.split(kListSeparator);
  const QString last = parts.takeLast();
  if (!std::all_of(parts.begin(), parts.end(), isOneInterfaceText)) return false;
  return beginsInterfaceText(last, !parts.isEmpty()) || (!parts.isEmpty() && last.isEmpty());
}

std::vector<CutText> cutInterfaceTexts(QWidget* root) {
  std::vector<CutText> cuts;
  if (!root) return cuts;
  QList<QWidget*> widgets{root};
  widgets += root->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) continue;
    RecordingDevice device(widget);
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    for (const DrawnText& d : device.drawn()) {
      if (isCutInterfaceText(d.text)) {
        cuts.push_back({describeWidget(widget), d.text, QStringLiteral("elided"), d.rect,
                        visiblePart(widget, d.rect, d.clip), d.clip});
        continue;
      }
      if (!isInterfaceText(d.text)) continue;
      const QRectF shown = visiblePart(widget, d.rect, d.clip);
      // Sideways the whole text must be in sight; upright at least the band of its small letters.
      const bool cutSideways =
          shown.isEmpty() || shown.left() > d.rect.left() + kSlack || shown.right() < d.rect.right() - kSlack;
      const bool cutUpright = shown.isEmpty() || shown.top() > d.baseline - d.xHeight + kSlack ||
                              shown.bottom() < d.baseline - kSlack;
      if (cutSideways || cutUpright)
        cuts.push_back({describeWidget(widget), d.text, QStringLiteral("clipped"), d.rect, shown, d.clip});
    }
  }
  return cuts;
}

std::vector<PaintedText> paintedTexts(QWidget* widget) {
  RecordingDevice device(widget);
  widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
  std::vector<PaintedText> painted;
  for (const DrawnText& d : device.drawn()) painted.push_back({d.text, d.rect});
  return painted;
}

}  // namespace test
