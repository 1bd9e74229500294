// The widget gallery: every control of the UI kit and the shell in the current theme, to review the
// look on screen (a button switches light and dark) or to grab both themes side by side into an image:
//   widget_gallery --grab gallery.png
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include "documents_section.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/app_time_picker.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/linked_items_dialog.h"
#include "helpers/widgets/kit/my_button.h"
#include "helpers/widgets/kit/my_card.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "helpers/widgets/markdown/markdown_editor_dialog.h"
#include "widgets/custom_popup_menu.h"
#include "widgets/custom_switch.h"
#include "widgets/legal_footer.h"
#include "widgets/zenmor_text_field.h"

namespace {

// The widget is made without a parent, so whoever calls this must put it into a layout or hand it
// to a control.
MyText* text(const QString& value, MyTextType type = MyTextType::bodyMedium, MyTextOptions options = {}) {
  return new MyText(value, type, options);
}

// The caption used inside buttons and badges. The colour is fixed when the label is made, so the
// theme has to be set before.
MyText* label(const QString& value, QColor color) {
  MyTextOptions o;
  o.fontWeight = 600;
  o.color = color;
  o.softWrap = false;
  return text(value, MyTextType::bodyMedium, o);
}

// A titled group of controls on a card.
QWidget* section(const QString& title, const QList<QWidget*>& widgets, int spacing = 10) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  MyTextOptions titleOptions;
  titleOptions.fontWeight = 600;
  titleOptions.muted = true;
  column->addWidget(text(title, MyTextType::labelLarge, titleOptions));
  // Adding a widget to the layout also hands it over to the body, so the caller keeps nothing to
  // delete.
  for (QWidget* w : widgets) column->addWidget(w);
  // Cards in one grid row are stretched to the same height; the stretch keeps the controls at the
  // top instead of spreading them out.
  column->addStretch(1);
  return new MyCard(body);
}

QWidget* row(const QList<QWidget*>& widgets, int spacing = 12) {
  auto* w = new QWidget;
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  // Controls of different heights, such as a switch beside a check box, are centred on one line.
  // The stretch after them takes the spare width, so they keep to the left.
  for (QWidget* child : widgets) layout->addWidget(child, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return w;
}

QWidget* textRoles() {
  QList<QWidget*> roles;
  const std::pair<MyTextType, const char*> all[] = {
      {MyTextType::headlineSmall, "headlineSmall 26"}, {MyTextType::titleLarge, "titleLarge 22"},
      {MyTextType::titleMedium, "titleMedium 16"},     {MyTextType::labelLarge, "labelLarge 14 / 600"},
      {MyTextType::bodyLarge, "bodyLarge 16"},         {MyTextType::bodyMedium, "bodyMedium 14"},
      {MyTextType::bodySmall, "bodySmall 12"},
  };
  // The names carry the expected size, so a sample can be compared with its own caption. Each line
  // is drawn in the role it names.
  for (const auto& [type, name] : all) roles.append(text(QString::fromLatin1(name), type));
  MyTextOptions muted;
  muted.muted = true;
  roles.append(text(QStringLiteral("Muted body text"), MyTextType::bodyMedium, muted));
  MyTextOptions xMuted;
  xMuted.xMuted = true;
  roles.append(text(QStringLiteral("Strongly muted body text"), MyTextType::bodyMedium, xMuted));
  // A spacing of 4 instead of the usual 10 keeps the lines close together like a type scale.
  return section(QStringLiteral("Text roles (Inter)"), roles, 4);
}

QWidget* buttons() {
  auto* elevated = new MyButton(label(QStringLiteral("Elevated"), Qt::white));
  // The empty handlers matter: the button captioned "Disabled" is the one that gets none, while
  // the others are given one so they look ready to press.
  elevated->setOnPressed([] {});
  auto* disabled = new MyButton(label(QStringLiteral("Disabled"), Qt::white));
  MyButtonOptions outlinedOptions;
  outlinedOptions.buttonType = MyButtonType::outlined;
  outlinedOptions.borderColor = AppTheme::primaryColor();
  auto* outlined = new MyButton(label(QStringLiteral("Outlined"), AppTheme::primaryColor()), outlinedOptions);
  outlined->setOnPressed([] {});
  MyButtonOptions textOptions;
  textOptions.buttonType = MyButtonType::text;
  auto* flat = new MyButton(label(QStringLiteral("Text"), AppTheme::primaryColor()), textOptions);
  flat->setOnPressed([] {});

  auto* primary = new FormPrimaryButton(label(QStringLiteral("Save"), Qt::white));
  primary->setOnPressed([] {});
  auto* busy = new FormPrimaryButton(label(QStringLiteral("Saving"), Qt::white));
  busy->setOnPressed([] {});
  // Loading is set on a button that already has a handler, so this shows the busy look and not
  // that of a button without an action.
  busy->setLoading(true);
  auto* cancel = new FormOutlinedButton(label(QStringLiteral("Cancel"), AppTheme::primaryColor()));
  cancel->setOnPressed([] {});
  // One set of options for both "+" buttons, 40 by 40, so the idle and the loading one can be
  // compared at the same size.
  FormOutlinedButtonOptions icon;
  icon.width = 40;
  icon.height = 40;
  icon.borderWidth = 1.5;
  auto* attach = new FormOutlinedButton(label(QStringLiteral("+"), AppTheme::primaryColor()), icon);
  attach->setOnPressed([] {});
  auto* attaching = new FormOutlinedButton(label(QStringLiteral("+"), AppTheme::primaryColor()), icon);
  attaching->setOnPressed([] {});
  attaching->setLoading(true);
  auto* remove = new FormTextActionButton(label(QStringLiteral("Delete"), formDestructiveColor()));
  remove->setOnPressed([] {});
  auto* removing = new FormTextActionButton(label(QStringLiteral("Deleting"), formDestructiveColor()),
                                            {formDestructiveColor()});
  removing->setOnPressed([] {});
  removing->setLoading(true);

  // The three form buttons share a column 260 wide, to be seen at one width as in a form, rather
  // than each at the width of its caption.
  auto* formColumn = new QWidget;
  formColumn->setFixedWidth(260);
  auto* formLayout = new QVBoxLayout(formColumn);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->addWidget(primary);
  formLayout->addWidget(busy);
  formLayout->addWidget(cancel);
  return section(QStringLiteral("Buttons"), {row({elevated, disabled}), row({outlined, flat}), formColumn,
                                             row({attach, attaching, remove, removing})});
}

QWidget* boxes() {
  MyContainerOptions bordered;
  bordered.bordered = true;
  bordered.paddingAll = 10;
  auto* container = new MyContainer(text(QStringLiteral("Bordered container")), bordered);
  // Equal width and height make the shape a circle and not an ellipse. With no padding the whole
  // 44 by 44 is left for the centred initials.
  MyContainerOptions round;
  round.shape = MyContainerShape::circle;
  round.width = 44;
  round.height = 44;
  round.paddingAll = 0;
  // Read from the current theme while the page is being built, so the theme must already be
  // switched by then.
  round.color = AdminTheme::theme().contentTheme.info;
  round.alignment = Qt::AlignCenter;
  auto* circle = new MyContainer(label(QStringLiteral("AB"), Qt::white), round);
  MyCardOptions raised;
  raised.shadow = MyShadow(MyShadowPosition::bottomRight, 2);
  raised.paddingAll = 10;
  auto* card = new MyCard(text(QStringLiteral("Card, shadow bottomRight 2")), raised);
  auto* header = new AppPageHeader(QStringLiteral("Page header with a long title"),
                                   new LinkedItemBadge(QStringLiteral("active"), QColor(0x2E7D32)));
  // A colour given as a plain RRGGBB number is opaque: QColor ignores the alpha part of such a
  // value.
  auto* badges = row({new LinkedItemBadge(QStringLiteral("new"), QColor(0x1E88E5)),
                      new LinkedItemBadge(QStringLiteral("blocked"), QColor(0xDC3545)),
                      new LinkedItemBadge(QStringLiteral("pending"), QColor(0xFFB74D))},
                     6);
  return section(QStringLiteral("Cards, containers, header, badges"),
                 {header, row({container, circle}), card, badges});
}

QWidget* inputs() {
  auto* email = new ZenmorTextField(QStringLiteral("E-mail"));
  email->setText(QStringLiteral("ivan@mail.ru"));
  ZenmorTextFieldOptions passwordOptions;
  passwordOptions.obscureText = true;
  // Fails for any input, since it never looks at the value; the field is here to show its error
  // state.
  passwordOptions.validator = [](const std::optional<QString>&) -> std::optional<QString> {
    return QStringLiteral("Password is required");
  };
  auto* password = new ZenmorTextField(QStringLiteral("Password"), passwordOptions);
  // Validates at once, so the error is there without anyone typing or submitting, which a grab
  // into an image depends on.
  password->validate();
  // The same minimum and maximum of three lines keeps the height constant, whatever is typed.
  auto* comment = new ShiftEnterTextField({.minLines = 3, .maxLines = 3, .hint = QStringLiteral("Comment")});
  auto* on = new CustomSwitch(true);
  auto* off = new CustomSwitch(false);
  auto* check = new QCheckBox(QStringLiteral("Check box"));
  check->setChecked(true);
  auto* unchecked = new QCheckBox(QStringLiteral("Unchecked"));
  auto* slider = new QSlider(Qt::Horizontal);
  // A slider runs from 0 to 99 unless told otherwise, so 60 puts the handle a little past the
  // middle with both parts of the groove visible.
  slider->setValue(60);
  slider->setFixedWidth(200);
  auto* tabs = new QTabBar;
  tabs->addTab(QStringLiteral("Tariff"));
  tabs->addTab(QStringLiteral("Members"));
  tabs->addTab(QStringLiteral("Events"));
  auto* spinner = new BusySpinner(24, 3);
  // The content is given as a function and not as a widget: the card is made when the function is
  // called and belongs to the parent passed in.
  auto* menu = new CustomPopupMenu(
      label(QStringLiteral("Menu ▾"), AppTheme::primaryColor()),
      [](QWidget* parent) { return new MyCard(text(QStringLiteral("Pop-up content")), {}, parent); });
  return section(
      QStringLiteral("Inputs and shell controls"),
      {email, password, comment, row({on, off, check, unchecked}), row({slider, spinner, menu}), tabs});
}

QWidget* frames() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  // No spacing of its own, so the gaps are just the 20 and 10 added by hand between the text and
  // the two buttons.
  column->setSpacing(0);
  column->addWidget(text(QStringLiteral("The stock and its balances will be deleted.")));
  column->addSpacing(20);
  auto* remove = new FormTextActionButton(label(QStringLiteral("Delete"), formDestructiveColor()));
  remove->setOnPressed([] {});
  column->addWidget(remove, 0, Qt::AlignRight);
  column->addSpacing(10);
  auto* cancel = new FormPrimaryButton(label(QStringLiteral("Cancel"), Qt::white));
  cancel->setOnPressed([] {});
  cancel->setFixedWidth(260);
  column->addWidget(cancel, 0, Qt::AlignHCenter);
  FormModalOptions options;
  options.title = QStringLiteral("Delete stock");
  options.maxWidth = 380;
  options.minWidth = 320;
  options.minHeight = 260;
  // The frame is placed on the page as an ordinary widget, not opened as a dialog. The fixed 400
  // by 300 is larger than the 380 maximum width and the 260 minimum height given above.
  auto* frame = new FormModalTemplate(body, options);
  frame->setFixedSize(400, 300);

  LinkedItemsListBodyOptions list;
  list.itemCount = 3;
  // Builds a row from its index; the caption adds one, so index 0 reads "Analog product 1".
  list.itemBuilder = [](int i) {
    MyContainerOptions o;
    o.bordered = true;
    o.paddingAll = 8;
    return new MyContainer(text(QStringLiteral("Analog product %1").arg(i + 1)), o);
  };
  list.canAdd = true;
  list.addLabel = QStringLiteral("Add analog");
  // The handlers do nothing: the list is shown for its look, and its three rows don't change.
  list.onAdd = [] {};
  list.onCancel = [] {};
  auto* linked = new LinkedItemsListBody(list);
  linked->setFixedSize(320, 300);
  return section(QStringLiteral("Form modal frame and linked items"), {row({frame, linked})});
}

// One text for the rendered sample, the editor opened from the page and the editor grabbed into an
// image. It mixes aligned blocks, coloured spans, a task list, a quote, a link, a table with
// column alignment and a code block, so dropping a part also drops it from these views.
const QString kMarkdownSample = QStringLiteral(
    ":::center\n## Stock count on Friday\n:::\n"
    "Please finish the **count** of the _main_ warehouse by <span style=\"color:#DC3545\">18:00</span>.\n\n"
    "- [x] Shelves A to C\n- [ ] Shelves D to F\n- [ ] Cold room\n\n"
    "> Questions go to the [support page](https://example.com/support).\n\n"
    "| Zone | Items | Counted |\n| --- | ---: | :-: |\n| A | 120 | yes |\n| B | 86 | no |\n\n"
    "```\nreport --zone A\n```\n"
    ":::right\n<span style=\"font-size:12px;color:#4A6078\">The warehouse team</span>\n:::");

QWidget* markdown() {
  auto* body = new BroadcastMarkdownBody(kMarkdownSample);
  // The fixed width makes the text wrap at the same places whatever the width of the window.
  body->setFixedWidth(420);
  auto* open = new FormOutlinedButton(label(QStringLiteral("Markdown editor…"), AppTheme::primaryColor()));
  open->setOnPressed([open] {
    // The coroutine is a lambda without captures that gets the button as a parameter. Parameters
    // are copied into the coroutine and live as long as it does, whereas captures would die with
    // this temporary lambda while the dialog is still open.
    [](QPointer<QWidget> parent) -> QCoro::Task<> {
      if (parent)
        co_await showMarkdownEditorDialog(parent->window(), MarkdownEditorMode::split, kMarkdownSample, false,
                                          QStringLiteral("Broadcast body"));
    }(open);
  });
  return section(QStringLiteral("Markdown"), {body, open});
}

QWidget* picker() {
  // A fixed time and not the current one, so two grabs show the same picker.
  auto* p = new AppTimePicker(QTime(14, 25));
  return section(QStringLiteral("Time picker"), {p});
}

// Everything, on the scaffold colour.
class GalleryPage : public QWidget {
 public:
  GalleryPage() {
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    // No margin at the bottom, so the footer in the last row reaches the edge of the page.
    grid->setContentsMargins(16, 16, 16, 0);
    grid->setSpacing(16);
    grid->addWidget(textRoles(), 0, 0);
    grid->addWidget(buttons(), 0, 1);
    grid->addWidget(boxes(), 0, 2);
    grid->addWidget(inputs(), 1, 0);
    // The last two numbers are the rows and columns covered: this card takes columns 1 and 2 of
    // the second row, under the buttons and the boxes.
    grid->addWidget(frames(), 1, 1, 1, 2);
    // The picker, the markdown and the documents each take a column of their own, two rows high,
    // beside the smaller cards.
    grid->addWidget(picker(), 0, 3, 2, 1);
    grid->addWidget(markdown(), 0, 4, 2, 1);
    grid->addWidget(documentsSection(), 0, 5, 2, 1);
    // Spans all six columns, 0 to 5; a further column above needs a larger span here.
    grid->addWidget(new LegalFooter, 2, 0, 1, 6);
  }
};

// The call goes through ThemeCustomizer, for which main() installs an updater that changes the
// palettes and the application's look. That has to be done before the first call.
void setTheme(ThemeMode mode) {
  ThemeCustomizer::setTheme(mode);
}

// Renders the page twice, light and then dark, and joins the two. The application is left in the
// dark theme, which does no harm to a run that quits afterwards.
QImage grabBoth() {
  QImage halves[2];
  for (int i = 0; i < 2; ++i) {
    // Comes before the page is made, because its controls read theme colours in the course of
    // their construction. That is also why each theme gets a new page instead of one page
    // recoloured.
    setTheme(i == 0 ? ThemeMode::light : ThemeMode::dark);
    GalleryPage page;
    // Lets show() polish and lay out the widgets as for a real window without putting one on the
    // screen.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    page.resize(page.sizeHint());
    // Lets the pending layout and resize events through, so the grab sees the final geometry.
    QCoreApplication::processEvents();
    halves[i] = page.grab().toImage();
  }
  // As wide as both halves together and as high as the taller one: halves of 1500 by 900 and 1500
  // by 920 would give 3000 by 920.
  QImage both(halves[0].width() + halves[1].width(), qMax(halves[0].height(), halves[1].height()),
              QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so the strip under a shorter half has to be filled.
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawImage(0, 0, halves[0]);
  painter.drawImage(halves[0].width(), 0, halves[1]);
  return both;
}

}  // namespace

// Sets up the theme and then runs in one mode. The three grab options are tested in turn and the
// first one found wins, so giving two of them produces the output of just one; without any, the
// window opens.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The UI kit in both themes"));
  parser.addHelpOption();
  QCommandLineOption grab(QStringLiteral("grab"),
                          QStringLiteral("Render both themes into an image and quit."),
                          QStringLiteral("file"));
  parser.addOption(grab);
  QCommandLineOption grabEditor(QStringLiteral("grab-markdown-editor"),
                                QStringLiteral("Render the markdown editor dialog into an image and quit."),
                                QStringLiteral("file"));
  parser.addOption(grabEditor);
  QCommandLineOption grabDocuments(
      QStringLiteral("grab-documents"),
      QStringLiteral("Render the documents dialog and previews into <base>_*.png and quit."),
      QStringLiteral("base"));
  parser.addOption(grabDocuments);
  // Quits the program by itself after --help, and on an unknown option or a missing value, so the
  // code below sees only a command line that could be parsed.
  parser.process(app);

  // The shell's wiring of a theme change: palettes and the application's look first.
  ThemeCustomizer::setRootUpdater([](const ThemeCustomizer& state) {
    AdminTheme::setTheme(state.themeMode);
    AppStyle::changeMyTheme(state.themeMode);
  });
  // Applies the starting mode directly, since the updater is there for later changes. It comes
  // before any widget is made, so they are all created with the look in place.
  AppStyle::init(ThemeCustomizer::instance().themeMode);

  if (parser.isSet(grabEditor)) {
    // The host must be the dialog's parent, because the dialog is looked up among its children
    // below.
    QWidget host;
    host.resize(1000, 720);
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    // The task is kept but not awaited: main() is no coroutine, and the call returns as soon as
    // the dialog waits for its user.
    auto task = showMarkdownEditorDialog(&host, MarkdownEditorMode::split, kMarkdownSample, false,
                                         QStringLiteral("Broadcast body"));
    // Several passes, because handling one event can post others, such as a layout followed by a
    // repaint.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QDialog* dialog = host.findChild<QDialog*>();
    // Without a dialog the empty host is grabbed, so an exit code of 0 says that the file was
    // written and not that it shows the editor.
    const QImage image = (dialog ? dialog->grab() : host.grab()).toImage();
    // Closes the dialog and lets the waiting coroutine finish while the host still exists; the
    // host is destroyed at the end of this block.
    if (dialog) dialog->reject();
    QCoreApplication::processEvents();
    return image.save(parser.value(grabEditor)) ? 0 : 1;
  }

  if (parser.isSet(grabDocuments)) {
    QWidget host;
    host.resize(1100, 760);
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    // The value is the start of the file names, not a file: "out" gives out_dialog.png,
    // out_archive.png and out_log.png. If any of them fails, the exit code is 1.
    return grabDocumentsDialogs(&host, parser.value(grabDocuments)) ? 0 : 1;
  }

  if (parser.isSet(grab)) {
    const QImage image = grabBoth();
    // The format follows from the file's extension, so a name without a known one fails here just
    // as a folder that can't be written to does.
    if (!image.save(parser.value(grab))) {
      qCritical("cannot write %s", qPrintable(parser.value(grab)));
      return 1;
    }
    return 0;
  }

  QWidget window;
  window.setWindowTitle(QStringLiteral("Зенмор — widget gallery"));
  auto* layout = new QVBoxLayout(&window);
  auto* toggle = new QPushButton(QStringLiteral("Light / dark"));
  // Reads the current mode at each click, so it keeps in step even if the theme was changed
  // elsewhere. Any mode other than light leads to light.
  QObject::connect(toggle, &QPushButton::clicked, [] {
    setTheme(ThemeCustomizer::instance().themeMode == ThemeMode::light ? ThemeMode::dark : ThemeMode::light);
  });
  layout->addWidget(toggle, 0, Qt::AlignLeft);
  auto* scroll = new QScrollArea;
  // Lets the page grow with the window; scroll bars appear once the window is smaller than the
  // page's minimum size.
  scroll->setWidgetResizable(true);
  // The scroll area takes ownership of the page and deletes it together with the window.
  scroll->setWidget(new GalleryPage);
  layout->addWidget(scroll);
  window.resize(1500, 1000);
  window.show();
  return app.exec();
}
