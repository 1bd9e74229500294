#include "pdf_fixtures.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <map>
#include <vector>

namespace test {

namespace {

// Objects numbered from 1 in the order they are added or reserved, each written out as it is given: a
// hundred thousand pages take no time to make. The first is the catalogue.
class PdfWriterByHand {
 public:
  // A number for an object given later (set).
  int reserve() {
    _offsets.push_back(-1);
    return int(_offsets.size());
  }
  void set(int number, const QByteArray& body) {
    _offsets[size_t(number - 1)] = _pdf.size();
    _pdf += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  int add(const QByteArray& body) {
    const int number = reserve();
    set(number, body);
    return number;
  }
  // A stream object: `dictionary` holds the entries but /Length; deflated when asked.
  int addStream(QByteArray dictionary, const QByteArray& data, bool deflate) {
    QByteArray stored = data;
    if (deflate) {
      stored = qCompress(data, 9).mid(4);  // qCompress puts the length before the zlib stream
      dictionary += " /Filter /FlateDecode";
    }
    return add("<< " + dictionary + " /Length " + QByteArray::number(stored.size()) + " >>\nstream\n" +
               stored + "\nendstream");
  }

  QByteArray bytes() const {
    QByteArray pdf = _pdf;
    const qsizetype xref = pdf.size();
    const QByteArray size = QByteArray::number(qsizetype(_offsets.size()) + 1);
    pdf += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const qsizetype offset : _offsets)
      pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
  }

 private:
  QByteArray _pdf = "%PDF-1.4\n";
  std::vector<qsizetype> _offsets;
};

constexpr const char* kA4 = "[0 0 595 842]";

// A document of pages each given by its content stream and resources; page objects follow the tree.
QByteArray pagesPdf(PdfWriterByHand& pdf,
                    const std::vector<std::pair<int, QByteArray>>& contentsAndResources) {
  QByteArray kids;
  for (const auto& [contents, resources] : contentsAndResources) {
    const int page = pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox " + QByteArray(kA4) + " /Contents " +
                             QByteArray::number(contents) + " 0 R /Resources " + resources + " >>");
    kids += QByteArray::number(page) + " 0 R ";
  }
  pdf.set(2, "<< /Type /Pages /Count " + QByteArray::number(qsizetype(contentsAndResources.size())) +
                 " /Kids [" + kids + "] >>");
  return pdf.bytes();
}

// A content stream of `operators` path operators.
int addManyPathOperators(PdfWriterByHand& pdf, int operators) {
  QByteArray content = "1 w 50 50 m\n";
  content.reserve(qsizetype(operators) * 9);
  // The points repeat every 1,200 lines, within what deflate looks back over: the page stays small.
  for (int i = 0; i < operators - 2; ++i)
    content +=
        QByteArray::number(50 + (i * 37) % 400) + ' ' + QByteArray::number(50 + (i * 91) % 600) + " l\n";
  content += "S\n";
  return pdf.addStream("", content, true);
}

PdfWriterByHand startedPdf() {
  PdfWriterByHand pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.reserve();  // the page tree, set once its pages are known
  return pdf;
}

}  // namespace

QByteArray emptyPagesPdf(int pages) {
  PdfWriterByHand pdf = startedPdf();
  QByteArray kids;
  kids.reserve(qsizetype(pages) * 9);
  for (int i = 0; i < pages; ++i) kids += QByteArray::number(i + 3) + " 0 R ";
  pdf.set(2, "<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>");
  for (int i = 0; i < pages; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  return pdf.bytes();
}

QByteArray manyPathOperatorsPdf(int operators) {
  PdfWriterByHand pdf = startedPdf();
  const int contents = addManyPathOperators(pdf, operators);
  return pagesPdf(pdf, {{contents, "<< >>"}});
}

QByteArray slowPageBetweenOrdinaryOnesPdf() {
  PdfWriterByHand pdf = startedPdf();
  const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const QByteArray resources = "<< /Font << /F1 " + QByteArray::number(font) + " 0 R >> >>";
  const int first = pdf.addStream("", "BT /F1 24 Tf 72 700 Td (The first page) Tj ET\n", false);
  const int slow = addManyPathOperators(pdf, 2'000'000);
  const int last = pdf.addStream("", "BT /F1 24 Tf 72 700 Td (The last page) Tj ET\n", false);
  return pagesPdf(pdf, {{first, resources}, {slow, "<< >>"}, {last, resources}});
}

QByteArray nestedFormsPdf(int fanOut, int levels) {
  PdfWriterByHand pdf = startedPdf();
  // The deepest form first, so that each one above can name the one it draws.
  int inner = pdf.addStream("/Type /XObject /Subtype /Form /BBox " + QByteArray(kA4),
                            "2 w 0 0 m 595 842 l 595 0 l h S 0 842 m 595 0 l S\n", false);
  for (int level = 1; level < levels; ++level) {
    QByteArray content;
    for (int i = 0; i < fanOut; ++i)
      content +=
          "q 0.9 0 0 0.9 " + QByteArray::number(i * 5) + ' ' + QByteArray::number(i * 7) + " cm /F Do Q\n";
    inner = pdf.addStream("/Type /XObject /Subtype /Form /BBox " + QByteArray(kA4) +
                              " /Resources << /XObject << /F " + QByteArray::number(inner) + " 0 R >> >>",
                          content, false);
  }
  QByteArray page;
  for (int i = 0; i < fanOut; ++i) page += "q 1 0 0 1 " + QByteArray::number(i) + " 0 cm /F Do Q\n";
  const int contents = pdf.addStream("", page, false);
  return pagesPdf(pdf, {{contents, "<< /XObject << /F " + QByteArray::number(inner) + " 0 R >> >>"}});
}

QByteArray hugeCanvasPdf() {
  // JBIG2 segments as a PDF embeds them: a header (number, type, no referred segments, page 1, the
  // data's length) and the data, all numbers big-endian.
  const auto number = [](quint32 value) {
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
  };
  const auto segment = [&](quint32 index, char type, const QByteArray& data) {
    return number(index) + type + QByteArray(1, '\0') + '\1' + number(quint32(data.size())) + data;
  };
  // The largest side the library takes for a square: 46,000 x 46,000 bits are just within 2^31.
  constexpr quint32 kSide = 46'000;
  const QByteArray size = number(kSide) + number(kSide);
  // The page's information (its size, no resolution, flags, no stripes), then an immediate generic
  // region of the page's size, coded as MMR with no data.
  const QByteArray picture = segment(0, 48, size + number(0) + number(0) + QByteArray(3, '\0')) +
                             segment(1, 38, size + number(0) + number(0) + '\0' + '\1' + QByteArray(8, '\0'));
  PdfWriterByHand pdf = startedPdf();
  const int image = pdf.addStream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(kSide) +
                                      " /Height " + QByteArray::number(kSide) +
                                      " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
                                  picture, false);
  const int contents = pdf.addStream("", "q 595 0 0 842 0 0 cm /Im Do Q\n", false);
  return pagesPdf(pdf, {{contents, "<< /XObject << /Im " + QByteArray::number(image) + " 0 R >> >>"}});
}

QByteArray scannedInvoicePdf() {
  // A4 at 200 dpi, with the shades and grain of paper under a scanner.
  QImage scan(1654, 2339, QImage::Format_RGB32);
  for (int y = 0; y < scan.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(scan.scanLine(y));
    for (int x = 0; x < scan.width(); ++x) {
      const int grain = int((unsigned(x * 7919 + y * 104729) * 2654435761u) >> 28);
      const int shade = 236 + grain - int(8 * std::sin(x / 300.0) * std::cos(y / 400.0));
      line[x] = qRgb(shade, shade - 2, shade - 6);
    }
  }
  {
    QPainter painter(&scan);
    painter.setPen(QColor(40, 40, 50));
    QFont font = painter.font();
    font.setPixelSize(36);
    painter.setFont(font);
    painter.drawText(150, 250, QStringLiteral("INVOICE 2024-0113"));
    font.setPixelSize(24);
    painter.setFont(font);
    for (int row = 0; row < 30; ++row) {
      painter.drawText(150, 400 + row * 50,
                       QStringLiteral("Item %1  ........  %2.00").arg(row + 1).arg(row * 37 + 12));
      painter.drawLine(150, 410 + row * 50, 1500, 410 + row * 50);
    }
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  scan.save(&buffer, "JPEG", 80);

  PdfWriterByHand pdf = startedPdf();
  const int image = pdf.addStream(
      "/Type /XObject /Subtype /Image /Width 1654 /Height 2339 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode",
      jpeg, false);
  const int contents = pdf.addStream("", "q 595 0 0 842 0 0 cm /Im Do Q\n", true);
  return pagesPdf(pdf, {{contents, "<< /XObject << /Im " + QByteArray::number(image) + " 0 R >> >>"}});
}

QByteArray textManualPdf(int pages) {
  PdfWriterByHand pdf = startedPdf();
  const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const QByteArray resources = "<< /Font << /F1 " + QByteArray::number(font) + " 0 R >> >>";
  std::vector<std::pair<int, QByteArray>> contents;
  for (int p = 0; p < pages; ++p) {
    QByteArray text = "BT /F1 18 Tf 72 780 Td (Chapter " + QByteArray::number(p / 10 + 1) + ", page " +
                      QByteArray::number(p + 1) + ") Tj ET\nBT /F1 10 Tf 72 750 Td 16 TL\n";
    for (int line = 0; line < 40; ++line)
      text += "(Step " + QByteArray::number(line + 1) +
              ": open the stock list, choose the warehouse and check the balance against the plan.) '\n";
    text += "ET\n0.5 w 72 60 m 523 60 l S\n";
    contents.emplace_back(pdf.addStream("", text, true), resources);
  }
  return pagesPdf(pdf, contents);
}

namespace {

// The first baseline of a page of lines, from the top, and the step between them, in points.
constexpr int kFirstLineFromTop = 72;
constexpr int kLineStep = 30;
constexpr int kLinePoints = 20;

// A character's code in Windows-1251 (the Latin half as in ASCII, where WinAnsi agrees); 0 for one it
// has no code for.
uchar cp1251Code(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return uchar(u);
  if (u >= 0x0410 && u <= 0x044F) return uchar(0xC0 + (u - 0x0410));
  if (u == 0x0401) return 0xA8;  // Ё
  if (u == 0x0451) return 0xB8;  // ё
  if (u == 0x2116) return 0xB9;  // №
  if (u == 0x00AB) return 0xAB;  // «
  if (u == 0x00BB) return 0xBB;  // »
  return 0;
}

// The /Differences of cp1251 over WinAnsi: the Cyrillic codes to their glyph names (afii100xx, in the
// order of the letters, Ё and ё apart).
QByteArray cp1251Differences() {
  QByteArray differences = "[168 /afii10023 184 /afii10071 185 /afii61352 192";
  for (const int first : {10017, 10065})
    for (int letter = 0; letter < 32; ++letter)
      differences += " /afii" + QByteArray::number(first + letter + (letter >= 6 ? 1 : 0));
  return differences + "]";
}

// A character's width in thousandths of the font's size, as the font the document names has it on this
// machine (or the face that stands in for it): what an export writes from the font it set the text in.
int widthIn(const QFontMetricsF& metrics, QChar c) {
  return int(std::lround(metrics.horizontalAdvance(c)));
}

QFontMetricsF metricsOf(const QString& family) {
  QFont font(family);
  font.setPixelSize(1000);
  return QFontMetricsF(font);
}

// The widths of codes 32..255 in cp1251 (or WinAnsi where the two agree).
QByteArray simpleWidths(const QString& family) {
  const QFontMetricsF metrics = metricsOf(family);
  QList<int> widths(224, widthIn(metrics, u' '));
  for (char16_t u = 0x20; u < 0x7F; ++u) widths[u - 32] = widthIn(metrics, QChar(u));
  for (char16_t u = 0x80; u <= 0x2116; u = u == 0x0451 ? 0x2116 : char16_t(u + 1))
    if (const uchar code = cp1251Code(QChar(u)); code >= 32) widths[code - 32] = widthIn(metrics, QChar(u));
  QByteArray text = "/FirstChar 32 /LastChar 255 /Widths [";
  for (const int width : widths) text += QByteArray::number(width) + ' ';
  return text + "]";
}

QByteArray hexOf(const QByteArray& bytes) {
  return "<" + bytes.toHex() + ">";
}

// A page of the lines, each shown by its codes, in the font /F1.
QByteArray linesContent(const QList<QByteArray>& codes) {
  QByteArray content;
  for (int i = 0; i < codes.size(); ++i)
    content += "BT /F1 " + QByteArray::number(kLinePoints) + " Tf 72 " +
               QByteArray::number(842 - kFirstLineFromTop - i * kLineStep) + " Td " + hexOf(codes[i]) +
               " Tj ET\n";
  return content;
}

int addDescriptor(PdfWriterByHand& pdf, const QByteArray& name, int flags) {
  return pdf.add("<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags) +
                 " /FontBBox [-665 -325 2000 1040] /ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 "
                 "/StemV 80 >>");
}

}  // namespace

QByteArray unembeddedTextPdf(UnembeddedFont font, const QStringList& lines) {
  PdfWriterByHand pdf = startedPdf();
  QList<QByteArray> codes;
  int fontObject = 0;
  if (font == UnembeddedFont::arialIdentityH) {
    // Two-byte codes numbered in the order the characters first come, as a subsetting writer numbers
    // its glyphs; the ToUnicode map says which character each is.
    std::map<char16_t, int> numbers;
    for (const QString& line : lines) {
      QByteArray code;
      for (const QChar c : line) {
        const auto [at, added] = numbers.emplace(c.unicode(), int(numbers.size()) + 1);
        code += char(at->second >> 8);
        code += char(at->second & 0xFF);
      }
      codes.append(code);
    }
    QByteArray map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
        QByteArray::number(qsizetype(numbers.size())) + " beginbfchar\n";
    const QFontMetricsF metrics = metricsOf(QStringLiteral("Arial"));
    QByteArray widths = "[";
    for (const auto& [character, number] : numbers) {
      const QByteArray cid = QByteArray::number(number, 16).rightJustified(4, '0');
      map += "<" + cid + "> <" + QByteArray::number(character, 16).rightJustified(4, '0') + ">\n";
      widths +=
          QByteArray::number(number) + " [" + QByteArray::number(widthIn(metrics, QChar(character))) + "] ";
    }
    map += "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicode = pdf.addStream("", map, false);
    const int descriptor = addDescriptor(pdf, "ArialMT", 32);
    const int descendant = pdf.add(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ArialMT /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
        QByteArray::number(descriptor) + " 0 R /DW 556 /W " + widths + "] >>");
    fontObject = pdf.add(
        "<< /Type /Font /Subtype /Type0 /BaseFont /ArialMT /Encoding /Identity-H "
        "/DescendantFonts [" +
        QByteArray::number(descendant) + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
  } else {
    for (const QString& line : lines) {
      QByteArray code;
      for (const QChar c : line) code += char(cp1251Code(c));
      codes.append(code);
    }
    const bool cyrillic = font != UnembeddedFont::arialWinAnsi;
    const QByteArray encoding = cyrillic ? "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences " +
                                               cp1251Differences() + " >>"
                                         : QByteArray("/WinAnsiEncoding");
    if (font == UnembeddedFont::helveticaCp1251) {
      fontObject = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica " +
                           simpleWidths(QStringLiteral("Helvetica")) + " /Encoding " + encoding + " >>");
    } else {
      const bool times = font == UnembeddedFont::timesNewRomanCp1251;
      // Office exports write the name with its spaces: #20 in a PDF name.
      const QByteArray name = times ? "Times#20New#20Roman" : "Arial";
      const QString family = times ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
      const int descriptor = addDescriptor(pdf, name, times ? 34 : 32);
      fontObject = pdf.add("<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " " +
                           simpleWidths(family) + " /Encoding " + encoding + " /FontDescriptor " +
                           QByteArray::number(descriptor) + " 0 R >>");
    }
  }
  const int contents = pdf.addStream("", linesContent(codes), true);
  return pagesPdf(pdf, {{contents, "<< /Font << /F1 " + QByteArray::number(fontObject) + " 0 R >> >>"}});
}

QByteArray embeddedTextPdf(const QStringList& lines, const QString& family) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(family);
    font.setPixelSize(kLinePoints);
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i)
      painter.drawText(QPointF(72, kFirstLineFromTop + i * kLineStep), lines[i]);
  }
  return buffer.data();
}

}  // namespace test
