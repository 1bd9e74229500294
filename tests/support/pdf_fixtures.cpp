#include "pdf_fixtures.h"

#include <vector>

namespace test {
namespace {

// A PDF of the objects, numbered from 1 in the order given (the first its catalogue), with the
// cross-reference table and trailer that find them.
class PdfWriter {
 public:
  void object(const QByteArray& body) {
    _offsets.push_back(_pdf.size());
    _pdf += QByteArray::number(qsizetype(_offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
  }

  QByteArray finished() {
    const qsizetype xref = _pdf.size();
    const QByteArray size = QByteArray::number(qsizetype(_offsets.size()) + 1);
    _pdf += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const qsizetype offset : _offsets)
      _pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    _pdf +=
        "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return _pdf;
  }

 private:
  QByteArray _pdf = "%PDF-1.4\n";
  std::vector<qsizetype> _offsets;
};

}  // namespace

QByteArray emptyPagesPdf(int pages) {
  PdfWriter pdf;
  pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
  QByteArray kids;
  kids.reserve(qsizetype(pages) * 9);
  for (int i = 0; i < pages; ++i) kids += QByteArray::number(i + 3) + " 0 R ";
  pdf.object("<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>");
  for (int i = 0; i < pages; ++i) pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  return pdf.finished();
}

QByteArray strokedLinesPdf(int lines) {
  QByteArray content;
  content.reserve(qsizetype(lines) * 21);
  for (int i = 0; i < lines; ++i) content += "10 10 m 600 780 l S\n";
  // A deflated stream is a zlib stream: qCompress's without the length it puts before it.
  const QByteArray stream = qCompress(content, 9).mid(4);
  PdfWriter pdf;
  pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  pdf.object("<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n" +
             stream + "\nendstream");
  return pdf.finished();
}

}  // namespace test
