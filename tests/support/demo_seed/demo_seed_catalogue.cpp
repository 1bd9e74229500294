// Demo catalogues: the organisation registry with its contacts, branches and bank accounts, companies
// of the outside data source that the registry can take in, and the global measurement units.
#include "demo_seed/demo_seed.h"

#include "api/pb/orgs.pb.h"
#include "api/pb/units.pb.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_units.h"

#include <initializer_list>

namespace test {
namespace {

// Turns compact tables of constants into protobuf messages and puts them into two fake stores, one
// for organisations and one for measurement units. Each organisation row passes through orgOf,
// which derives further numbers from the INN. Registry rows then gain branches and a bank account
// before they are stored, while outside rows are stored as orgOf returns them. Units are built by
// unitOf from a base unit and a list of additional ones with factors. The rows hold plain string
// pointers that are read without a null check, so an absent text must be an empty string.
struct DemoOrg {
  const char* inn;
  const char* kpp;
  const char* shortName;
  const char* fullName;
  const char* post;
  const char* head;
  const char* address;
  const char* phone;
  const char* email;
  int64_t registered;  // seconds since the epoch
  int branches;
};

// The INN and KPP are strings because a leading zero counts, as in "0274012345". Each INN here has
// ten digits, and the numbers derived from it rely on that for their length. A row with branches
// above 0 gets that many generated branches when it is seeded.
const DemoOrg kRegistry[] = {
    {"7707083893", "773601001", "ПАО Сбербанк", "Публичное акционерное общество «Сбербанк России»",
     "Президент", "Греф Герман Оскарович", "г. Москва, ул. Вавилова, д. 19", "84955005550", "info@sber.test",
     677376000, 3},
    {"7736207543", "772501001", "ООО «Яндекс»", "Общество с ограниченной ответственностью «Яндекс»",
     "Генеральный директор", "Савиновский Артём Геннадьевич", "г. Москва, ул. Льва Толстого, д. 16",
     "84957397000", "pr@yandex.test", 1033171200, 1},
    {"7702070139", "770201001", "Банк ВТБ (ПАО)", "Банк ВТБ (публичное акционерное общество)",
     "Президент — Председатель правления", "Костин Андрей Леонидович",
     "г. Санкт-Петербург, ул. Большая Морская, д. 29", "88001002424", "info@vtb.test", 655948800, 2},
    {"5029069967", "502901001", "ООО «Металлснаб»", "Общество с ограниченной ответственностью «Металлснаб»",
     "Директор", "Кузнецов Павел Игоревич", "Московская обл., г. Мытищи, ул. Колпакова, д. 2", "84955861234",
     "sales@metallsnab.test", 1136073600, 0},
    {"7810217890", "781001001", "АО «Крепёж-Сервис»", "Акционерное общество «Крепёж-Сервис»",
     "Генеральный директор", "Орлова Наталья Викторовна", "г. Санкт-Петербург, Московский пр., д. 143",
     "88123097711", "order@krepezh.test", 1009843200, 1},
    {"6658021579", "665801001", "ООО «УралТехСнаб»", "Общество с ограниченной ответственностью «УралТехСнаб»",
     "Директор", "Белов Сергей Андреевич", "г. Екатеринбург, ул. Машиностроителей, д. 19", "83433792200",
     "info@uraltech.test", 1104537600, 0},
    {"5404105872", "540401001", "ООО «Сибирская метизная компания»",
     "Общество с ограниченной ответственностью «Сибирская метизная компания»", "Директор",
     "Ткаченко Илья Олегович", "г. Новосибирск, ул. Станционная, д. 30а", "83833620415", "metiz@sibmk.test",
     1167609600, 0},
    {"1655098765", "165501001", "ООО «Казань-Инструмент»",
     "Общество с ограниченной ответственностью «Казань-Инструмент»", "Генеральный директор",
     "Гарипов Ренат Маратович", "г. Казань, ул. Тэцевская, д. 4", "88432001122", "tool@kazan.test",
     1199145600, 0},
    {"2310031475", "231001001", "ПАО «Магнит»", "Публичное акционерное общество «Магнит»",
     "Генеральный директор", "Гусев Ян Витальевич", "г. Краснодар, ул. Солнечная, д. 15/5", "88612109810",
     "info@magnit.test", 1009843200, 4},
    {"7728168971", "772801001", "АО «Альфа-Банк»", "Акционерное общество «Альфа-Банк»",
     "Председатель правления", "Верников Владимир Викторович", "г. Москва, ул. Каланчёвская, д. 27",
     "84957888878", "mail@alfa.test", 657158400, 2},
    {"3664069397", "366401001", "ООО «Черноземье-Снаб»",
     "Общество с ограниченной ответственностью «Черноземье-Снаб»", "Директор", "Пахомов Виктор Ильич",
     "г. Воронеж, Московский пр., д. 97", "84732390011", "snab@chernozem.test", 1230768000, 0},
    {"6315376946", "631501001", "ООО «Волга-Логистик»",
     "Общество с ограниченной ответственностью «Волга-Логистик»", "Генеральный директор",
     "Савельева Ирина Петровна", "г. Самара, Заводское ш., д. 11", "88462073344", "logistic@volga.test",
     1262304000, 1},
    {"5263047008", "526301001", "АО «Нижегородский завод крепежа»",
     "Акционерное общество «Нижегородский завод крепежа»", "Управляющий директор",
     "Морозов Дмитрий Николаевич", "г. Нижний Новгород, ул. Коминтерна, д. 39", "88312784455",
     "zavod@nzk.test", 946684800, 2},
    {"7453140418", "745301001", "ООО «ЧелябМеталлТорг»",
     "Общество с ограниченной ответственностью «ЧелябМеталлТорг»", "Директор", "Лапин Артур Сергеевич",
     "г. Челябинск, Копейское ш., д. 1п", "83512251122", "torg@chmt.test", 1293840000, 0},
    {"3905078834", "390601001", "ООО «Балтийская упаковка»",
     "Общество с ограниченной ответственностью «Балтийская упаковка»", "Директор", "Шевченко Олег Васильевич",
     "г. Калининград, ул. Дзержинского, д. 170", "84012595566", "pack@baltpack.test", 1325376000, 0},
    {"2540167061", "254001001", "ООО «ДВ-Стройснаб»",
     "Общество с ограниченной ответственностью «ДВ-Стройснаб»", "Генеральный директор",
     "Ким Александр Вячеславович", "г. Владивосток, ул. Снеговая, д. 13", "84232307788", "dv@stroysnab.test",
     1356998400, 0},
    {"6164045555", "616401001", "ООО «Дон-Электро»", "Общество с ограниченной ответственностью «Дон-Электро»",
     "Директор", "Руденко Максим Андреевич", "г. Ростов-на-Дону, пр. Шолохова, д. 31", "88632006677",
     "el@donelectro.test", 1388534400, 0},
    {"7017123456", "701701001", "ООО «Томские подшипники»",
     "Общество с ограниченной ответственностью «Томские подшипники»", "Директор", "Зайцев Роман Юрьевич",
     "г. Томск, ул. Пушкина, д. 59", "83822440099", "bearing@tomsk.test", 1420070400, 0},
    {"5902292710", "590201001", "АО «Пермские моторы-Сервис»",
     "Акционерное общество «Пермские моторы-Сервис»", "Генеральный директор", "Ершов Константин Павлович",
     "г. Пермь, Комсомольский пр., д. 93", "83422409900", "service@pmotor.test", 1451606400, 1},
    {"1841012345", "184101001", "ООО «Ижевский инструмент»",
     "Общество с ограниченной ответственностью «Ижевский инструмент»", "Директор", "Волков Андрей Степанович",
     "г. Ижевск, ул. Салютовская, д. 1", "83412333344", "info@izhtool.test", 1483228800, 0},
    {"4027092345", "402701001", "ООО «Калуга-Пластик»",
     "Общество с ограниченной ответственностью «Калуга-Пластик»", "Директор", "Никитина Елена Сергеевна",
     "г. Калуга, ул. Азаровская, д. 18", "84842557788", "plast@kaluga.test", 1514764800, 0},
    {"7604012345", "760401001", "ООО «Ярославские краски»",
     "Общество с ограниченной ответственностью «Ярославские краски»", "Генеральный директор",
     "Соколов Игорь Владимирович", "г. Ярославль, Московский пр., д. 78", "84852735566", "paint@yar.test",
     1546300800, 0},
    {"3123012345", "312301001", "ООО «Белгородский кабель»",
     "Общество с ограниченной ответственностью «Белгородский кабель»", "Директор",
     "Тарасов Алексей Михайлович", "г. Белгород, ул. Рабочая, д. 14", "84722201122", "cable@belkab.test",
     1577836800, 0},
    {"0274012345", "027401001", "ООО «Башснаб»", "Общество с ограниченной ответственностью «Башснаб»",
     "Директор", "Хабибуллин Азат Римович", "г. Уфа, ул. Индустриальное ш., д. 112", "83472460011",
     "bash@snab.test", 1609459200, 0},
};

// Companies that the outside data source knows and the registry does not hold yet.
const DemoOrg kOutside[] = {
    {"7709876543", "770901001", "ООО «Новый поставщик»",
     "Общество с ограниченной ответственностью «Новый поставщик»", "Директор", "Фролов Глеб Артёмович",
     "г. Москва, ул. Нижняя Сыромятническая, д. 10", "", "", 1640995200, 0},
    {"7813654321", "781301001", "АО «Северная сталь-Трейд»", "Акционерное общество «Северная сталь-Трейд»",
     "Генеральный директор", "Лебедева Марина Олеговна", "г. Санкт-Петербург, ул. Академика Павлова, д. 5",
     "", "", 1672531200, 0},
};

// Builds the part that registry and outside companies share. The source text is stored with the
// organisation and tells the two groups apart: "db" for the registry, "egrul" for the outside data
// source. Branches and bank accounts are not added here, only the branch count.
zenmor::Org orgOf(const DemoOrg& d, const char* source) {
  zenmor::Org org;
  org.set_inn(d.inn);
  org.set_kpp(d.kpp);
  // One digit, the ten of the INN and two more make 13: "7709876543" becomes "1770987654312". A
  // twelve-digit INN would give 15.
  org.set_ogrn(std::string("1") + d.inn + "12");
  org.set_short_name(d.shortName);
  org.set_full_name(d.fullName);
  org.set_management_post(d.post);
  org.set_management_full_name(d.head);
  org.set_address_full(d.address);
  // The table has one address per company, so the full and the actual address are the same. The
  // two dates below share one value in the same way.
  org.set_actual_address(d.address);
  org.set_okved("46.74");
  org.mutable_registration_date()->set_seconds(d.registered);
  org.mutable_ogrn_date()->set_seconds(d.registered);
  // Only the number is set here. The branches themselves come from the loop in seedDemoCatalogue,
  // which runs to the same d.branches, so count and list agree for the registry. Outside rows skip
  // that loop and so need 0 in this field.
  org.set_branch_count(d.branches);
  // Tests the first character, so an empty string adds no entry at all instead of an empty phone.
  // The e-mail works the same way, and the outside companies end up with neither.
  if (*d.phone) org.add_phones(d.phone);
  if (*d.email) org.add_emails(d.email);
  org.set_source(source);
  org.mutable_created_at()->set_seconds(1735689600);  // 2025-01-01
  return org;
}

// An additional unit of a measurement unit. toBase is how many base units one of it makes, kept as
// decimal text: "100" for a box of 100 pieces, "0.001" for a gram when the base is the kilogram.
struct DemoUnitItem {
  const char* key;
  const char* name;
  const char* fullName;
  const char* toBase;
};

// Builds one measurement unit with its base and any additional units. The list may be empty, and
// then the unit has its base alone.
zenmor::Unit unitOf(const char* name, const char* base, const char* baseFull, int precision,
                    std::initializer_list<DemoUnitItem> additional, int64_t created) {
  zenmor::Unit unit;
  unit.set_name(name);
  unit.mutable_units()->mutable_base()->set_name(base);
  unit.mutable_units()->mutable_base()->set_full_name(baseFull);
  // The base converts to itself, so its factor is 1 and the additional factors are all relative to
  // it.
  unit.mutable_units()->mutable_base()->set_to_base("1");
  unit.mutable_units()->set_precision(precision);
  // Entries keep the order of the list. Each is a key with a value, and the key is what tells the
  // additional units of one unit apart, so it should not repeat within a list.
  for (const DemoUnitItem& item : additional) {
    auto* entry = unit.mutable_units()->add_additional();
    entry->set_key(item.key);
    entry->mutable_value()->set_name(item.name);
    entry->mutable_value()->set_full_name(item.fullName);
    entry->mutable_value()->set_to_base(item.toBase);
  }
  unit.mutable_created_at()->set_seconds(created);
  // The update falls 30 days after creation, so the two dates differ for each unit.
  unit.mutable_updated_at()->set_seconds(created + 86400 * 30);
  return unit;
}

}  // namespace

// The seed parameter has no name because this area neither reads nor fills it, so it does not
// depend on the accounts or workspaces made before.
void seedDemoCatalogue(FakeBackend& backend, DemoSeed&) {
  auto& orgs = backend.state().area<FakeOrgs>();
  for (const DemoOrg& d : kRegistry) {
    // The organisation is completed in this local message first and handed to the store at the end
    // of the loop body, so it arrives with its branches and bank account.
    zenmor::Org org = orgOf(d, "db");
    for (int i = 1; i <= d.branches; ++i) {
      auto* branch = org.add_branches();
      // The first four characters of the company's KPP, a zero, the branch number and "001":
      // "7736" with branch 2 gives "773602001". The result has nine characters for numbers 1 to 9,
      // and the table goes up to 4.
      branch->set_kpp(std::string(d.kpp).substr(0, 4) + "0" + std::to_string(i) + "001");
      branch->set_address_full(std::string("Филиал № ") + std::to_string(i) + ", " + d.address);
    }
    auto* account = org.add_bank_accounts();
    account->set_kpp(d.kpp);
    // Eight fixed digits, the ten of the INN and two zeros make a 20-digit account number. The INN
    // differs from row to row, so the account numbers differ too, while the bank's name, BIK and
    // correspondent account are the same for each company.
    account->set_settlement_account(std::string("40702810") + d.inn + "00");
    account->set_bank_name("ПАО Сбербанк");
    account->set_bik("044525225");
    account->set_correspondent_account("30101810400000000225");
    orgs.seedOrg(org);
  }
  // These go to a separate list of the fake through seedOutside, without branches or bank
  // accounts. Their INNs do not occur in the registry table, so a company taken in from here is
  // new to it.
  for (const DemoOrg& d : kOutside) orgs.seedOutside(orgOf(d, "egrul"));

  auto& units = backend.state().area<FakeUnits>();
  // Each unit below is created one day after the one before it, from start to start + 11 * day. No
  // two share a creation time, so sorting by it gives the order of these calls.
  const int64_t day = 86400;
  const int64_t start = 1735689600;  // 2025-01-01
  // Both factors refer to the piece and not to each other: 3 boxes are 300 pieces, which are 30
  // packs.
  units.seedUnit(unitOf(
      "Штуки", "шт", "штука", 0,
      {{"up10", "уп", "упаковка (10 шт)", "10"}, {"box100", "кор", "коробка (100 шт)", "100"}}, start));
  // Factors go both ways from the base: 250 grams are 0.25 kilograms, and 2 tonnes are 2000.
  units.seedUnit(unitOf("Килограммы", "кг", "килограмм", 3,
                        {{"g", "г", "грамм", "0.001"}, {"t", "т", "тонна", "1000"}}, start + day));
  // The longest list of additional units: 1 kilometre is 1000 metres, and so 100000 centimetres.
  units.seedUnit(unitOf("Метры", "м", "метр", 2,
                        {{"cm", "см", "сантиметр", "0.01"},
                         {"mm", "мм", "миллиметр", "0.001"},
                         {"km", "км", "километр", "1000"}},
                        start + 2 * day));
  units.seedUnit(unitOf("Литры", "л", "литр", 3, {{"ml", "мл", "миллилитр", "0.001"}}, start + 3 * day));
  // The empty list leaves this unit with its base only, a case the screens have to show as well.
  units.seedUnit(unitOf("Квадратные метры", "м²", "квадратный метр", 2, {}, start + 4 * day));
  // The litre is additional here and the base of the unit above it. The two entries are
  // independent, and 500 litres here count as 0.5 of the base.
  units.seedUnit(
      unitOf("Кубические метры", "м³", "кубический метр", 3, {{"l", "л", "литр", "0.001"}}, start + 5 * day));
  units.seedUnit(unitOf("Упаковки", "уп", "упаковка", 0, {}, start + 6 * day));
  units.seedUnit(unitOf("Комплекты", "компл", "комплект", 0, {}, start + 7 * day));
  // A roll counts as 50 base metres, so 3 rolls are 150.
  units.seedUnit(unitOf("Погонные метры", "пог. м", "погонный метр", 2,
                        {{"rul50", "рул", "рулон (50 м)", "50"}}, start + 8 * day));
  units.seedUnit(unitOf("Пары", "пар", "пара", 0, {}, start + 9 * day));
  // The reverse of the kilogram unit: here the tonne is the base and 500 kilograms are 0.5 of it.
  // The same pair of names thus appears with the factors 1000 and 0.001, depending on the base.
  units.seedUnit(unitOf("Тонны", "т", "тонна", 3, {{"kg", "кг", "килограмм", "0.001"}}, start + 10 * day));
  // The largest factor among the units counted in whole items: 2 packs are 1000 sheets.
  units.seedUnit(
      unitOf("Листы", "лист", "лист", 0, {{"pach", "пачка", "пачка (500 листов)", "500"}}, start + 11 * day));
}

}  // namespace test
