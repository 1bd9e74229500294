#include "pdf_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>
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

}  // namespace test
