// Demo catalogue and members of the member's workspace: products with manufacturers and units, the
// workspace's organisations (and more in the global directory to add from), and colleagues with
// pictures, roles and online states.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_root.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_products.h"

namespace test {
namespace {

// One organisation's requisites as plain pointers to string literals, so the tables below need no
// construction or clean-up. Both record types are filled from it by fillRequisites, which keeps
// the registry's record and the workspace's copy of a company in agreement.
struct DemoOrg {
  const char* inn;
  const char* ogrn;
  const char* kpp;
  const char* shortName;
  const char* fullName;
  const char* director;
  const char* address;
};

// Seeded both into the global directory and into the workspace. A row's position matters: it
// becomes the index from which workspaceOrg derives the branch count, phone and e-mail, so
// inserting a row in the middle changes those of the rows after it. The products below name their
// manufacturers by the INNs of this table, and the supplier's stock uses the first one.
const DemoOrg kWorkspaceOrgs[] = {
    {"7736481521", "1027700229193", "770401001", "ООО «Метиз-Про»",
     "Общество с ограниченной ответственностью «Метиз-Про»", "Соколов Андрей Викторович",
     "г. Москва, ул. Льва Толстого, д. 16"},
    {"6671043821", "1027700132195", "773601001", "ПАО «Крепёж Урала»",
     "Публичное акционерное общество «Крепёж Урала»", "Лебедева Ирина Павловна",
     "г. Екатеринбург, ул. Малышева, д. 51"},
    {"3528039178", "1035005516105", "502901001", "АО «Северсталь-Метиз»",
     "Акционерное общество «Северсталь-Метиз»", "Кузнецов Олег Игоревич", "г. Череповец, ул. Мира, д. 30"},
    {"7810642707", "1037821029410", "781001001", "ООО «Балтинструмент»",
     "Общество с ограниченной ответственностью «Балтинструмент»", "Морозова Елена Сергеевна",
     "г. Санкт-Петербург, Московский пр., д. 212"},
    {"6658091431", "1026602335456", "665801001", "ООО «УралТехСнаб»",
     "Общество с ограниченной ответственностью «УралТехСнаб»", "Григорьев Павел Андреевич",
     "г. Екатеринбург, ул. Фронтовых Бригад, д. 18"},
    {"2310275640", "1022301598549", "231001001", "ООО «Южный склад»",
     "Общество с ограниченной ответственностью «Южный склад»", "Ткаченко Виктор Петрович",
     "г. Краснодар, ул. Уральская, д. 79"},
    {"5402386191", "1025401010245", "540201001", "ООО «Сибкрепёж»",
     "Общество с ограниченной ответственностью «Сибкрепёж»", "Никитин Денис Олегович",
     "г. Новосибирск, ул. Станционная, д. 38"},
    // The member's own company, whose stocks the workspace keeps.
    {kDemoCompanyInn, "1157746123457", "772501001", "ООО «Демо-Склад»",
     "Общество с ограниченной ответственностью «Демо-Склад»", "Демидова Анна Сергеевна",
     "г. Москва, ул. Автозаводская, д. 23"},
};

// In the global directory only, to be added from the search.
const DemoOrg kDirectoryOrgs[] = {
    {"7703572815", "1027739059479", "770301001", "ООО «Хардвер Групп»",
     "Общество с ограниченной ответственностью «Хардвер Групп»", "Васильев Илья Романович",
     "г. Москва, Пресненская наб., д. 12"},
    {"1655410761", "1051622014412", "165501001", "ООО «Казанский метиз»",
     "Общество с ограниченной ответственностью «Казанский метиз»", "Хабибуллин Марат Ильдарович",
     "г. Казань, ул. Тукая, д. 7"},
};

// The requisites both kinds of organisation record carry.
template <typename Record>
void fillRequisites(Record& org, const DemoOrg& demo) {
  org.set_inn(demo.inn);
  org.set_ogrn(demo.ogrn);
  org.set_kpp(demo.kpp);
  org.set_short_name(demo.shortName);
  org.set_full_name(demo.fullName);
  org.set_management_full_name(demo.director);
  org.set_management_post("Генеральный директор");
  org.set_address_full(demo.address);
  org.set_actual_address(demo.address);
  // Seconds since the epoch, at midnight UTC. Registration and OGRN share the one date for every
  // demo organisation.
  org.mutable_registration_date()->set_seconds(1041379200);  // 2003-01-01
  org.mutable_ogrn_date()->set_seconds(1041379200);
}

// The directory's form of an organisation: the requisites and a source mark, with no workspace,
// contacts or branches.
zenmor::Org registryOrg(const DemoOrg& demo) {
  zenmor::Org org;
  fillRequisites(org, demo);
  org.set_source("db");
  return org;
}

zenmor::WsOrg workspaceOrg(const DemoOrg& demo, const std::string& workspaceId, int index) {
  zenmor::WsOrg org;
  fillRequisites(org, demo);
  org.set_workspace_id(workspaceId);
  org.set_branch_count(index % 3);
  org.add_phones("8495" + std::to_string(1234560 + index));
  org.add_emails("info@" + std::string(index % 2 ? "metiz" : "krepezh") + std::to_string(index) + ".ru");
  return org;
}

// Describes a product measured in a single unit: the base unit converts to itself, hence the
// factor "1", and no additional units are added.
zenmor::UnitData unitData(const char* name, const char* fullName, int precision) {
  zenmor::UnitData units;
  units.mutable_base()->set_name(name);
  units.mutable_base()->set_full_name(fullName);
  units.mutable_base()->set_to_base("1");
  units.set_precision(precision);
  return units;
}

// A round picture: a coloured background with a lighter head and shoulders, no text.
std::string avatarPng(const QColor& colour) {
  QImage image(96, 96, QImage::Format_ARGB32);
  // A new QImage holds uninitialised memory, so the background has to cover it before anything is
  // drawn.
  image.fill(colour);
  {
    // The painter lives in a block of its own so that it has finished with the image before the
    // image is saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.lighter(160));
    // The head spans x from 30 to 66 and the shoulders from 14 to 82, both centred on 48, the
    // middle of the 96-pixel picture. The shoulders' ellipse reaches down to y = 118, so the lower
    // edge cuts it off and only its upper part shows.
    painter.drawEllipse(QRectF(30, 16, 36, 36));
    painter.drawEllipse(QRectF(14, 58, 68, 60));
  }
  // The buffer writes into this array without owning it, so the array is declared first and
  // outlives the buffer.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace

// Has to run before the stocks and the supply plans are seeded: both look their products up in
// this catalogue and throw when one is not there. It needs the workspace and the member to exist
// already, because it takes their ids from the seed.
void seedDemoWsCatalogue(FakeBackend& backend, DemoSeed& seed) {
  const std::string& ws = seed.workspaceId;

  // Organisations: the global directory holds them all; the workspace its own copies of most.
  auto& registry = backend.state().area<FakeOrgs>();
  auto& wsOrgs = backend.state().area<FakeWsOrgs>();
  // Counts the workspace's organisations only; the directory's extra ones carry nothing derived
  // from an index.
  int index = 0;
  for (const DemoOrg& demo : kWorkspaceOrgs) {
    registry.seedOrg(registryOrg(demo));
    wsOrgs.seedOrg(ws, workspaceOrg(demo, ws, index++));
  }
  for (const DemoOrg& demo : kDirectoryOrgs) registry.seedOrg(registryOrg(demo));

  // Products, the first three being the stocks' own.
  const struct {
    // Fixed for the first four rows, which other parts of the demo refer to by id; left empty for
    // the rest.
    const char* id;
    const char* name;
    const char* fullName;
    const char* model;
    const char* article;
    // The INN of an organisation in kWorkspaceOrgs, or empty for a product without a manufacturer.
    const char* manufacturer;
    // The short name of the base unit, which picks one of the four branches in the loop below. A
    // new unit needs a branch of its own there, or its product is counted in pieces.
    const char* unit;
    bool active;
  } products[] = {
      {"6f9c0a10-0000-4000-8000-000000000001", "Болт М6", "Болт с шестигранной головкой М6×30", "DIN 933",
       "BM6-30", "7736481521", "шт", true},
      {"6f9c0a10-0000-4000-8000-000000000002", "Гайка М6", "Гайка шестигранная М6", "DIN 934", "GM6",
       "7736481521", "шт", true},
      {"6f9c0a10-0000-4000-8000-000000000003", "Шайба 6 мм", "Шайба плоская 6 мм", "DIN 125", "SH6",
       "3528039178", "шт", true},
      {"6f9c0a10-0000-4000-8000-000000000004", "Винт М6", "Винт с потайной головкой М6×20", "DIN 965",
       "VM6-20", "6671043821", "шт", true},
      {"", "Болт М8", "Болт с шестигранной головкой М8×40", "DIN 933", "BM8-40", "7736481521", "шт", true},
      {"", "Гайка М8", "Гайка шестигранная М8", "DIN 934", "GM8", "6671043821", "шт", true},
      {"", "Саморез 4,2×50", "Саморез по металлу 4,2×50", "DIN 7504", "SM42-50", "6658091431", "шт", true},
      {"", "Анкер 10×100", "Анкерный болт с гайкой 10×100", "", "AB10-100", "7810642707", "шт", true},
      {"", "Шпилька М10", "Шпилька резьбовая М10×1000", "DIN 975", "SHP10", "3528039178", "шт", true},
      {"", "Дюбель 8×40", "Дюбель распорный 8×40", "", "DU8-40", "6658091431", "уп", true},
      {"", "Трос 6 мм", "Трос стальной оцинкованный 6 мм", "DIN 3055", "TR6", "5402386191", "м", true},
      {"", "Цепь 5 мм", "Цепь короткозвенная 5 мм", "DIN 766", "CP5", "5402386191", "м", false},
      {"", "Хомут 20–32", "Хомут червячный 20–32 мм", "", "HM20-32", "2310275640", "шт", true},
      {"", "Заклёпка 4×10", "Заклёпка вытяжная 4×10", "DIN 7337", "ZK4-10", "7810642707", "уп", true},
      {"", "Смазка литол", "Смазка литол-24, 0,8 кг", "", "LIT24", "", "кг", false},
      {"", "Кабельная стяжка 300", "Кабельная стяжка 3,6×300", "", "KS300", "2310275640", "уп", true},
  };
  auto& catalogue = backend.state().area<FakeWsProducts>();
  int64_t day = 0;
  for (const auto& demo : products) {
    zenmor::WsProduct product;
    product.set_id(demo.id);
    product.set_name(demo.name);
    product.set_full_name(demo.fullName);
    product.set_model(demo.model);
    product.set_article(demo.article);
    product.set_is_active(demo.active);
    // An empty INN leaves the manufacturer unset altogether, instead of setting one with an empty
    // INN. Only the INN is given; the name and the other details are not copied into the product.
    if (*demo.manufacturer) product.mutable_manufacturer()->set_inn(demo.manufacturer);
    // Copied into a std::string so that the comparisons below compare the characters and not the
    // pointers.
    const std::string unit = demo.unit;
    if (unit == "м") {
      *product.mutable_units() = unitData("м", "метр", 2);
    } else if (unit == "кг") {
      *product.mutable_units() = unitData("кг", "килограмм", 3);
    } else if (unit == "уп") {
      *product.mutable_units() = unitData("уп", "упаковка", 0);
    } else {
      *product.mutable_units() = unitData("шт", "штука", 0);
    }
    // The products are created a day apart in table order, starting on 2026-01-01 UTC, so that no
    // two share a creation time: the first row gets 1767225600 and the sixteenth, 15 days later,
    // 1768521600. The update time then repeats the creation time.
    product.mutable_created_at()->set_seconds(1767225600 + 3600 * 24 * day++);
    *product.mutable_updated_at() = product.created_at();
    catalogue.seedProduct(ws, product);
  }

  // Colleagues: roles (bit 1 manager, 2 assistant, 3 owner), some online, most with a picture.
  const struct {
    const char* email;
    const char* name;
    // The role bits within this workspace, combined with |. An assistant is 1 << 2 = 4, and Ольга
    // Смирнова, both manager and assistant, has 2 + 4 = 6.
    int64_t acl;
    bool online;
    // Written as RRGGBB without alpha, which QColor ignores when built from a QRgb, so the
    // background is opaque. As 0 stands for no picture, black cannot be used as a colour here.
    QRgb colour;  // 0: no picture
  } colleagues[] = {
      {"irina.lebedeva@zenmor.test", "Ирина Лебедева", int64_t{1} << 2, true, 0x5C6BC0},
      {"pavel.grigoriev@zenmor.test", "Павел Григорьев", int64_t{1} << 1, true, 0x26A69A},
      {"elena.morozova@zenmor.test", "Елена Морозова", int64_t{1} << 1, false, 0xEF6C00},
      {"denis.nikitin@zenmor.test", "Денис Никитин", int64_t{1} << 1, false, 0},
      {"olga.smirnova@zenmor.test", "Ольга Смирнова", (int64_t{1} << 1) | (int64_t{1} << 2), true, 0xAB47BC},
      {"viktor.tkachenko@zenmor.test", "Виктор Ткаченко", int64_t{1} << 1, false, 0x8D6E63},
      {"marat.khabibullin@zenmor.test", "Марат Хабибуллин", int64_t{1} << 1, true, 0x42A5F5},
      {"sklad@zenmor.test", "Смена склада", int64_t{1} << 1, false, 0},
  };
  auto& root = backend.state().area<FakeRoot>();
  // Runs parallel to the colleagues table: ids[i] belongs to colleagues[i]. The loop over the
  // model below relies on this, so every row must add exactly one id.
  std::vector<std::string> ids;
  root.seedAvatar(seed.member.id, avatarPng(QColor(0x1E88E5)));
  for (const auto& colleague : colleagues) {
    // The account's own role bits are the same for every colleague. What a colleague may do in the
    // demo workspace is set apart from them, in memberAcls below.
    const std::string id = backend.state().addAccount({.email = colleague.email,
                                                       .password = "demo-colleague-1",
                                                       .name = colleague.name,
                                                       .acl = int64_t{1} << 3});
    if (colleague.colour != 0) root.seedAvatar(id, avatarPng(QColor(colleague.colour)));
    ids.push_back(id);
  }
  // The accounts are made first because their ids are needed here. The workspace is then changed
  // inside one locked call, so the member list, the roles and the online states change together.
  backend.state().locked([&](FakeModel& model) {
    FakeWorkspace& workspace = model.workspaces[ws];
    // The member gets the owner's bit and is shown online. Only the colleagues are appended to
    // memberIds here.
    workspace.memberAcls[seed.member.id] = int64_t{1} << 3;
    workspace.onlineIds.insert(seed.member.id);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      workspace.memberIds.push_back(ids[i]);
      workspace.memberAcls[ids[i]] = colleagues[i].acl;
      if (colleagues[i].online) workspace.onlineIds.insert(ids[i]);
    }
  });
}

}  // namespace test
