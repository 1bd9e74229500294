// Text in fonts a document names and does not embed, as office and accounting exports write it when
// they rely on Arial or Times New Roman being installed: the preview draws it with the installed fonts
// that hold its characters, in Russian as in Latin, and a renderer that cannot read those fonts says so
// on the page instead of showing it as if whole.
#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

#include <iostream>

#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/documents/pdf_render_process.h"
#include "helpers/widgets/documents/pdf_renderer_channel.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_preview_fixture.h"
#include "support/run_task.h"

namespace pdf_preview_fonts_test {

using test::settle;
using test::UnembeddedFont;

class PdfPreviewFontsTest : public test::PdfPreviewTest {
 public:
  // The first page as the preview draws it, or a null image when it is not drawn.
  QImage firstPage(const QByteArray& bytes, QString* text = nullptr) {
    PdfPreviewView* view = open(bytes);
    if (!view || !settle([&] { return view->pageState(0) != PdfPreviewView::PageState::waiting; })) return {};
    const QImage page = view->pageImage(0);
    if (text) *text = view->pageText(0);
    QPointer<QWidget> dialog = view->window();
    dialog->close();
    settle([&] { return dialog.isNull(); });
    return page;
  }
};

// The dark pixels of a page: its text.
qint64 inkOn(const QImage& page) {
  qint64 ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 128;
  return ink;
}

const QStringList kRussianLines = {QStringLiteral("Счёт-фактура N 2994 от 25 декабря 2026 г."),
                                   QStringLiteral("Поставщик: ООО «Ромашка», Москва"),
                                   QStringLiteral("Грузополучатель и его адрес: склад № 3")};
const QStringList kLatinLines = {QStringLiteral("Invoice No 2994 of 25 December 2026"),
                                 QStringLiteral("Supplier: Romashka Ltd, Moscow"),
                                 QStringLiteral("Consignee and address: warehouse 3")};

// Every Cyrillic letter was blank: "Счёт-фактура N 2994 от 25 декабря 2026 г." read "-  N 2994  25  2026 .",
// the numbers without their words, in each of the shapes office exports write (the PDF library mapped
// the names to its built-in Latin faces). Each page now carries at least half the ink of the same lines
// in a face the document embeds, drawn by the same preview, and says nothing is missing.
TEST_F(PdfPreviewFontsTest, TextInFontsTheDocumentDoesNotEmbedIsDrawnWithInstalledOnes) {
  if (::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) < 1)
    GTEST_SKIP() << "the kernel has no path rules (Landlock): the renderer reads no font";
  const struct {
    const char* name;
    UnembeddedFont font;
    const QStringList& lines;
    QString embeddedFamily;  // the face of the same lines embedded
  } cases[] = {
      {"Arial, cp1251 by /Differences", UnembeddedFont::arialCp1251, kRussianLines,
       QStringLiteral("Liberation Sans")},
      {"Times New Roman, cp1251 by /Differences", UnembeddedFont::timesNewRomanCp1251, kRussianLines,
       QStringLiteral("Liberation Serif")},
      {"Type 1 Helvetica, cp1251 by /Differences", UnembeddedFont::helveticaCp1251, kRussianLines,
       QStringLiteral("Liberation Sans")},
      {"Type0 Identity-H with a ToUnicode map and no font file", UnembeddedFont::arialIdentityH,
       kRussianLines, QStringLiteral("Liberation Sans")},
      {"Latin in Arial", UnembeddedFont::arialWinAnsi, kLatinLines, QStringLiteral("Liberation Sans")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString said;
    const QImage unembedded = firstPage(test::unembeddedTextPdf(c.font, c.lines), &said);
    const QImage embedded = firstPage(test::embeddedTextPdf(c.lines, c.embeddedFamily));
    ASSERT_FALSE(unembedded.isNull());
    ASSERT_FALSE(embedded.isNull());
    ASSERT_EQ(unembedded.size(), embedded.size());
    const qint64 ink = inkOn(unembedded);
    const qint64 embeddedInk = inkOn(embedded);
    std::cout << "  " << c.name << ": " << ink << " dark pixels, embedded " << embeddedInk << " ("
              << 100 * ink / std::max<qint64>(embeddedInk, 1) << "%)" << std::endl;
    EXPECT_GT(embeddedInk, 1000) << "the embedded face drew no text";
    EXPECT_GE(2 * ink, embeddedInk) << "the text in the font the document does not embed is missing";
    EXPECT_EQ(said, QString()) << "a page drawn whole says something is missing";
  }
}

// On a kernel without path rules (Landlock) the renderer can read no font: a page whose text is in
// fonts it does not embed is drawn with what the document has and says above its top that some of its
// text could not be drawn, in the language shown, while a page that embeds its fonts is drawn whole
// and says nothing.
TEST_F(PdfPreviewFontsTest, WithoutPathRulesAPageWhoseFontsCannotBeReadSaysSomeTextIsMissing) {
  PdfRenderProcess::setProgramForTests(PdfRendererChannel::rendererPath(),
                                       {QString::number(PdfRendererChannel::kMemoryMiB), QDir::homePath(),
                                        QStringLiteral("without-path-rules")});
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    PdfPreviewView* view = open(test::unembeddedTextPdf(UnembeddedFont::arialCp1251, kRussianLines));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(settle([&] { return view->pageState(0) != PdfPreviewView::PageState::waiting; }));
    EXPECT_EQ(view->pageState(0), PdfPreviewView::PageState::drawn);
    EXPECT_EQ(view->pageText(0), tr_("ws_document_preview_page_text_missing"));
    // The words stand over the top of the page in sight, which the drawing left blank.
    const QImage shot = view->viewport()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < shot.width(); ++x) ink += qGray(shot.pixel(x, y)) < 180;
    EXPECT_GT(ink, 50) << "the page does not say that text is missing";
    QPointer<QWidget> dialog = view->window();
    dialog->close();
    settle([&] { return dialog.isNull(); });
  }
  ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::english())));
  QString said = QStringLiteral("unset");
  const QImage whole =
      firstPage(test::embeddedTextPdf(kRussianLines, QStringLiteral("Liberation Sans")), &said);
  EXPECT_GT(inkOn(whole), 1000);
  EXPECT_EQ(said, QString());
}

}  // namespace pdf_preview_fonts_test
