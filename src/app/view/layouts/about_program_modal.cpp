/*
 * Opens the about-program modal at once with a spinner and fills it in later. The opening function
 * returns a callback, and whoever obtains the versions calls it with them. The callback then
 * removes the spinner and adds the body, which is built from top to bottom as a heading, a feature
 * list, the versions and the contact address. The small helpers in the unnamed namespace keep the
 * dividers and section titles alike.
 */
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "controller/layout/about_info.h"
#include "core/config.h"
#include "core/dev_log.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/layouts/shell_actions.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_style.h"

namespace {

// The line is the text colour at an alpha of 30 out of 255, so it stays faint on both light and
// dark backgrounds.
QWidget* divider(QWidget* parent, const QColor& text) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;").arg(cssColor(withAlpha(text, 30))));
  return line;
}

MyText* sectionTitle(const char* key, QWidget* parent) {
  MyTextOptions options;
  options.fontWeight = 700;
  options.color = palette::kBlue600;
  return new MyText(QString::fromLatin1(key), MyTextType::labelLarge, options, parent);
}

// The modal's body once the versions are known.
QWidget* aboutBody(const AboutInfo& info, QWidget* parent) {
  // The parent's palette supplies the text colour once, at build time. The dividers and the dimmed
  // labels below are derived from it by lowering the alpha.
  const QColor text = parent->palette().color(QPalette::WindowText);
  auto* body = new QWidget(parent);
  body->setObjectName(QStringLiteral("aboutProgramBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* tile = new QLabel(body);
  tile->setFixedSize(64, 64);
  // The icon is 32 wide in a tile of 64, so centring leaves 16 free on each side.
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet(
      QStringLiteral("background:%1;border-radius:16px;").arg(cssColor(withAlpha(palette::kBlue600, 28))));
  tile->setPixmap(shellIconPixmap(ShellIcon::warehouse, palette::kBlue600, 32, 2.0));
  column->addWidget(tile, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  // The name and the tagline each start from a copy of these options, so a change here moves both
  // of them.
  MyTextOptions centred;
  centred.textAlign = Qt::AlignHCenter;
  MyTextOptions name = centred;
  name.fontWeight = 700;
  column->addWidget(new MyText(QStringLiteral("app_name"), MyTextType::titleLarge, name, body));
  column->addSpacing(4);
  MyTextOptions tagline = centred;
  tagline.muted = true;
  column->addWidget(
      new MyText(QStringLiteral("about_program_tagline"), MyTextType::bodyMedium, tagline, body));
  column->addSpacing(20);
  MyTextOptions intro;
  intro.height = 1.5;
  column->addWidget(new MyText(QStringLiteral("about_program_intro"), MyTextType::bodyMedium, intro, body));
  column->addSpacing(20);
  column->addWidget(divider(body, text));
  column->addSpacing(16);

  column->addWidget(sectionTitle("about_program_features_title", body));
  column->addSpacing(8);
  MyTextOptions feature;
  feature.color = withAlpha(text, 220);
  // The keys are shown in this order. A new feature needs its key here and a translation for it.
  for (const char* key : {"about_program_feature_orgs", "about_program_feature_products",
                          "about_program_feature_warehouse", "about_program_feature_journals",
                          "about_program_feature_supply_plans", "about_program_feature_reports",
                          "about_program_feature_team", "about_program_feature_crossplatform"}) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 4, 0, 4);
    auto* icon = new QLabel(body);
    icon->setPixmap(shellIconPixmap(ShellIcon::information, palette::kBlue600, 16, 2.0));
    // The icon is aligned to the top of its row and pushed down by 2, so it stays beside the first
    // line when the text wraps.
    icon->setContentsMargins(0, 2, 0, 0);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(10);
    // The stretch gives the text the rest of the row's width, which is what lets a long feature
    // wrap instead of widening the modal.
    row->addWidget(new MyText(QString::fromLatin1(key), MyTextType::bodyMedium, feature, body), 1);
    column->addLayout(row);
  }
  column->addSpacing(16);
  column->addWidget(divider(body, text));
  column->addSpacing(16);

  column->addWidget(sectionTitle("about_program_versions_title", body));
  column->addSpacing(8);
  MyTextOptions label;
  label.color = withAlpha(text, 180);
  MyTextOptions value;
  value.fontWeight = 700;
  value.kind = ShownTextKind::value;
  // Each key serves twice, as the translated label on the left and as the object name of the value
  // on the right. Renaming one therefore also changes how the value widget is found.
  const std::pair<const char*, QString> versions[] = {{"client_version", info.clientVersion},
                                                      {"server_version", info.serverVersion}};
  for (const auto& [key, version] : versions) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 3, 0, 3);
    // The stretch on the label pushes the version to the right edge.
    row->addWidget(new MyText(QString::fromLatin1(key), MyTextType::bodyMedium, label, body), 1);
    auto* shown = dataLabel(version, MyTextType::bodyMedium, value, body);
    shown->setObjectName(QString::fromLatin1(key));
    row->addWidget(shown);
    column->addLayout(row);
  }
  column->addSpacing(16);
  column->addWidget(divider(body, text));
  column->addSpacing(16);

  column->addWidget(sectionTitle("about_program_contact_title", body));
  column->addSpacing(8);
  MyTextOptions muted;
  muted.muted = true;
  column->addWidget(
      new MyText(QStringLiteral("about_program_contact_message"), MyTextType::bodyMedium, muted, body));
  column->addSpacing(8);
  auto* contact = new QHBoxLayout();
  auto* mail = new QLabel(body);
  mail->setPixmap(shellIconPixmap(ShellIcon::mail, palette::kBlue600, 16, 2.0));
  contact->addWidget(mail);
  contact->addSpacing(8);
  auto* address = new QLabel(config::contactEmail(), body);
  // Plain text keeps QLabel from interpreting the configured address as markup, and the selection
  // flag below lets the user copy it with the mouse.
  address->setTextFormat(Qt::PlainText);
  address->setTextInteractionFlags(Qt::TextSelectableByMouse);
  address->setStyleSheet(
      QStringLiteral("color:%1;font-size:14px;font-weight:700;").arg(palette::kBlue600.name()));
  contact->addWidget(address, 1);
  column->addLayout(contact);
  return body;
}
}  // namespace

// Returns before the modal is closed, since the dialog runs as a launched task. Call the returned
// function once: each call adds another body to the modal.
std::function<void(const AboutInfo&)> showAboutProgramModal(QWidget* parent) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("aboutProgramModal"));
  auto* holder = new QWidget();
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  // While the versions load: a spinner in a box 200 high.
  auto* waiting = new QWidget(holder);
  // The fixed height reserves room for the spinner, so the modal does not open as a thin strip.
  waiting->setFixedHeight(200);
  auto* waitingLayout = new QVBoxLayout(waiting);
  waitingLayout->addWidget(new BusySpinner(28, 2, waiting), 0, Qt::AlignCenter);
  column->addWidget(waiting);

  FormModalOptions options;
  options.title = tr_(QStringLiteral("about_program"));
  options.maxWidth = 520;
  options.minWidth = 520;
  options.width = 460;
  options.minHeight = 480;
  options.maxHeightFactor = 0.9;
  dialog->setContent(new FormModalTemplate(holder, options));

  launchIn(dialog, runModalDialog(dialog), QStringLiteral("about program"));

  // The user may close the modal before the versions arrive, so the callback holds guarded
  // pointers and not plain ones.
  return [modal = QPointer<AppModalDialog>(dialog), content = QPointer<QWidget>(holder),
          spinnerBox = QPointer<QWidget>(waiting)](const AboutInfo& info) {
    // With the modal or its holder gone there is nothing to fill, and the versions are dropped.
    if (!modal || !content) return;
    // The spinner box is removed when control returns to the event loop, while the body is added
    // at once to the same column.
    if (spinnerBox) spinnerBox->deleteLater();
    content->layout()->addWidget(aboutBody(info, content));
  };
}
