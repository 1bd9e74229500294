#include "pdf_fixtures.h"

#include <vector>

namespace test {

QByteArray emptyPagesPdf(int pages) {
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  const auto object = [&](const QByteArray& body) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  QByteArray kids;
  kids.reserve(qsizetype(pages) * 9);
  for (int i = 0; i < pages; ++i) kids += QByteArray::number(i + 3) + " 0 R ";
  object("<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>");
  for (int i = 0; i < pages; ++i) object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  const qsizetype xref = pdf.size();
  const QByteArray size = QByteArray::number(qsizetype(offsets.size()) + 1);
  pdf += "xref\n0 " + size + "\n0000000000 65535 f \n";
  for (const qsizetype offset : offsets)
    pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf +=
      "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace test
