#include "core/log_redaction.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using nlohmann::ordered_json;
namespace pb = google::protobuf;

const QString LogRedaction::secretMask = QStringLiteral("********");
const QString LogRedaction::tokenMask = QStringLiteral("##########");

namespace {

// ---- patterns -------------------------------------------------------------------------------

const QRegularExpression& sensitiveKey() {
  static const QRegularExpression re(
      QStringLiteral("password|passwd|secret|token_value|authorization|cookie|api[_-]?key|client[_-]?secret|"
                     "private[_-]?key|set-cookie"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& tokenKey() {
  static const QRegularExpression re(
      QStringLiteral(
          "accesstoken|refreshtoken|access_token|refresh_token|\\bjwt\\b|bearer|sessionid|x-api-key"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// OAuth, e-mail, SMS and invitation codes are as good as a password while they are valid.
const QRegularExpression& purposeCodeKey() {
  static const QRegularExpression re(
      QStringLiteral("\\A(?:verification|invite|confirmation|sms)[_-]?code\\z"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& verificationKey() {
  static const QRegularExpression re(QStringLiteral("\\A(?:code|state|pendingid)\\z"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& binaryKey() {
  static const QRegularExpression re(QStringLiteral("\\A(?:data|file|bytes|content|body|source|result)\\z"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Every pattern below runs over texts of any length (a JSON string value is not cut), so none may
// backtrack more than once over a run of text: a match starts only where a word starts (a lookbehind),
// and runs that never give anything back are possessive.

const QRegularExpression& jwtLike() {
  static const QRegularExpression re(
      QStringLiteral("(?<![A-Za-z0-9_-])eyJ[A-Za-z0-9_-]{10,}+\\.[A-Za-z0-9_-]{10,}+\\.[A-Za-z0-9_-]{10,}+"));
  return re;
}

const QRegularExpression& bearerInText() {
  static const QRegularExpression re(QStringLiteral("(Bearer\\s++)([A-Za-z0-9._\\-+/=]{8,}+)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A quoted value with its escapes, or a run up to the end of the value.
constexpr char kAssignedValue[] = R"re((?:"(?:\\.|[^"\\])*+"|'(?:\\.|[^'\\])*+'|[^\s,}\]]++))re";

// A caseless expression of the parts written one after another.
template <class... Parts>
QRegularExpression caseless(const Parts*... parts) {
  return QRegularExpression((QString::fromUtf8(parts) + ...), QRegularExpression::CaseInsensitiveOption);
}

// What stands between a label and its value: ":", "=", "=>", a dash, or the word "is" ("password is x"),
// with blanks that may be no-break spaces (typography puts one before a colon).
constexpr char kLabelSeparator[] =
    R"re((?:[\s\x{a0}\x{2007}\x{202f}]*+(?:=>|[:=\x{2014}\x{2013}])[\s\x{a0}\x{2007}\x{202f}]*+|[\s\x{a0}\x{2007}\x{202f}]++is[\s\x{a0}\x{2007}\x{202f}]++))re";

// A name holding "passw(or)d" anywhere: found by a lazy look ahead, then taken whole.
const QRegularExpression& passwordAssignment() {
  static const QRegularExpression re = caseless(R"re(((?<![\w-])["']?(?=[\w-]*?passw(?:or)?d)[\w-]++["']?)re",
                                                kLabelSeparator, ")", kAssignedValue);
  return re;
}

// HTTP headers that carry credentials, as a line of a dump or a member of a map printed as text. The
// value runs to its closing quote when it is quoted, else to the end of the line; the scheme of an
// Authorization header stays, and a bearer value is left to the bearer rule.
const QRegularExpression& credentialHeader() {
  static const QRegularExpression re = caseless(
      R"re(((?<![\w-])["']?(?:(?:proxy-)?authorization|set-cookie|cookie|x-api-key|x-auth-token|api-key)["']?\s*+[:=]\s*+(?:(["']))?(?!bearer\s)(?:(?:basic|digest|negotiate|ntlm|token)\s++)?)(?(2)(?:(?!\2)[^\r\n\\]|\\.)++|[^\r\n]++))re");
  return re;
}

// The password of the user information in an address ("https://anna:secret@host/").
const QRegularExpression& urlUserInfo() {
  static const QRegularExpression re =
      caseless(R"re(((?<![\w+.-])[a-z][\w+.-]*+://[^\s/?#@:]*+:)[^\s/?#@]++(?=@))re");
  return re;
}

// A one-time link that carries its token as a segment of the path ("…/reset/Zm9vYmFy…").
const QRegularExpression& tokenPathSegment() {
  static const QRegularExpression re =
      caseless(R"re((/(?:reset|reset[_-]password|password[_-]reset|verify|confirm|invite)/)[\w~%.-]{8,}+)re");
  return re;
}

// Names of query parameters that carry credentials.
constexpr char kCredentialParameters[] =
    "(?:access_token|refresh_token|id_token|token|code|state|api[_-]?key|apikey|key|auth|sig|signature|"
    "client_secret|"
    "secret|password|passwd|pass|pwd|pin|otp|session|session_?id|sid|invite_?token|invite_?code|"
    "verification_?code)";

// Callback and verification links carry one-time credentials in their query, and implicit-grant
// redirects carry tokens in their fragment.
const QRegularExpression& credentialQueryParameter() {
  static const QRegularExpression re =
      caseless((QByteArray("([?&#;]") + kCredentialParameters + R"re(=)[^&#\s"'<>]++)re").constData());
  return re;
}

// The same inside an address that is itself a percent-encoded parameter ("next=%2Flogin%3Fpassword%3Dx"):
// "=" is "%3D", and "&" and "#" end the value as "%26" and "%23".
const QRegularExpression& encodedCredentialParameter() {
  static const QRegularExpression re = caseless(
      (QByteArray(R"re(((?:(?<=%3F|%26|%23|%3B|%2F)|(?<![\w%-]))(?:(?=[\w-]*?passw(?:or)?d)[\w-]++|)re") +
       kCredentialParameters + R"re()%3D)(?:(?!%26|%23)[^&#\s"'<>])++)re")
          .constData());
  return re;
}

// Short names of secrets (a PIN, a one-time password, an auth value) are secrets only as a word of
// their own: "pin" in "pinCode", "user_pin" or "userPIN", never inside "spinner", "author" or "options".
// A key whose last word names the secret itself holds it whatever its type ({"password": 12345678});
// one whose secret word is followed by another ("passwordHint", "pinLength") holds something about it.
const QStringList& secretKeyWords() {
  static const QStringList words{QStringLiteral("auth"),       QStringLiteral("pwd"),
                                 QStringLiteral("pin"),        QStringLiteral("otp"),
                                 QStringLiteral("pass"),       QStringLiteral("passcode"),
                                 QStringLiteral("passphrase"), QStringLiteral("credentials"),
                                 QStringLiteral("пароль"),     QStringLiteral("пин")};
  return words;
}

const QStringList& secretNounWords() {
  static const QStringList words{
      QStringLiteral("password"),    QStringLiteral("passwd"),     QStringLiteral("pass"),
      QStringLiteral("pwd"),         QStringLiteral("pin"),        QStringLiteral("otp"),
      QStringLiteral("passcode"),    QStringLiteral("passphrase"), QStringLiteral("secret"),
      QStringLiteral("credentials"), QStringLiteral("пароль"),     QStringLiteral("пин")};
  return words;
}

const QStringList& tokenKeyWords() {
  static const QStringList words{QStringLiteral("session"), QStringLiteral("sid"),
                                 QStringLiteral("signature"), QStringLiteral("токен")};
  return words;
}

// The words of a key, lower-cased: split at anything but letters and digits, at a change between
// lower and upper case ("pinCode", "userPIN", "PINCode") and between letters and digits ("otp2").
QStringList keyWords(const QString& key) {
  QStringList words;
  QString word;
  const auto endWord = [&] {
    if (!word.isEmpty()) words.append(word.toLower());
    word.clear();
  };
  for (qsizetype i = 0; i < key.size(); ++i) {
    const QChar c = key.at(i);
    if (!c.isLetterOrNumber()) {
      endWord();
      continue;
    }
    if (!word.isEmpty()) {
      const QChar prev = word.back();
      const bool next = i + 1 < key.size() && key.at(i + 1).isLower();
      const bool camel = c.isUpper() && (prev.isLower() || (prev.isUpper() && next));
      const bool digits = c.isDigit() != prev.isDigit();
      if (camel || digits) endWord();
    }
    word.append(c);
  }
  endWord();
  return words;
}

bool hasWordOf(const QStringList& words, const QStringList& wanted) {
  return std::any_of(words.cbegin(), words.cend(), [&](const QString& w) { return wanted.contains(w); });
}

// The same names written as a label in free text ("PIN: 1234", "pwd=x", "Пароль: qwerty", "Пароль от
// почты: x"). An "auth:" label is left to the bearer rule: it names the scheme, which is worth keeping in
// the log. A parameter of an address ("?pass=x&next=y") is left to the query rules, which end the value
// at the next parameter.
const QRegularExpression& shortSecretAssignment() {
  static const QRegularExpression re = caseless(
      R"re(((?<![\p{L}\p{N}_?&#;-])["']?(?:pwd|pw|pin|pin[\s_-]?code|pin-код|otp|pass|passcode|passphrase|secret|client[_-]?secret|(?:secret|private|api)[\s_-]?key|(?:one[\s-]?time|verification|2fa|sms)[\s_-]?code|пароль|пин|пин-код|код|код\s++подтверждения)(?:\s++(?:от|для|к|из|for|of|from)\s++[\p{L}\p{N}_-]{1,40}+)?["']?)re",
      kLabelSeparator, ")", kAssignedValue);
  return re;
}

// A secret told to its owner without a separator ("Ваш пароль x", "your new PIN x"); a separator, where
// there is one, is the rules' above, and a word that is followed by one is part of the label.
const QRegularExpression& ownedSecretStatement() {
  static const QRegularExpression re = caseless(
      R"re(((?<![\p{L}\p{N}_-])(?:ваш|your)(?:\s++(?:новый|new))?\s++(?:password|пароль|pin|пин|pin-код|пин-код|код|otp)\s++)(?![:=\x{2014}\x{2013}]|is\s))re",
      R"re((?:"(?:\\.|[^"\\])*+"|'(?:\\.|[^'\\])*+'|[^\s,:;}\]]++)(?!:))re");
  return re;
}

// A one-time code or PIN written after its name with blanks only ("OTP 654321", "PIN 1234"): a run of
// four or more digits.
const QRegularExpression& numericCodeAfterName() {
  static const QRegularExpression re = caseless(
      R"re(((?<![\p{L}\p{N}_-])(?:otp|pin|pin-code|pincode|pin-код|пин|пин-код|passcode|код\s++подтверждения)\s++)\d{4,}+(?![\p{L}\p{N}_]))re");
  return re;
}

// A secret as a pair of quoted texts, name then value, as headers are listed in JSON
// ([["Authorization","Basic …"]], ["password","hunter2"]): the value's quotes stay.
const QRegularExpression& quotedSecretPair() {
  static const QRegularExpression re = caseless(
      R"re(((?<![\w-])(["'])(?:(?=[\w-]*?passw(?:or)?d)[\w-]++|(?:proxy-)?authorization|set-cookie|cookie|x-api-key|x-auth-token|api[_-]?key|client[_-]?secret|secret|pwd|pin|otp|passcode|пароль|пин)\2\s*+,\s*+(["']))(?:(?!\3)[^\\]|\\.)*+)re");
  return re;
}

// Token labels in free text ("token: abc", "refresh_token=x", "Токен: abc").
const QRegularExpression& tokenLabelAssignment() {
  static const QRegularExpression re = caseless(
      R"re(((?<![\p{L}\p{N}_?&#;-])["']?(?:token|access[_-]?token|refresh[_-]?token|id[_-]?token|[cx]srf[_-]?token|session[_-]?id|токен)["']?\s*+[:=]\s*+))re",
      kAssignedValue);
  return re;
}

// A key named "key" alone holds one ({"key": "…"}); "sortKey" or "keyId" need not.
bool isBareKey(const QString& key) {
  return key.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0;
}

bool isSecretKey(const QString& key) {
  return sensitiveKey().match(key).hasMatch() || isBareKey(key) || hasWordOf(keyWords(key), secretKeyWords());
}

bool isTokenKey(const QString& key) {
  return tokenKey().match(key).hasMatch() || key.endsWith(QLatin1String("token"), Qt::CaseInsensitive) ||
         verificationKey().match(key).hasMatch() || purposeCodeKey().match(key).hasMatch() ||
         hasWordOf(keyWords(key), tokenKeyWords());
}

// Whether a secret or token key names the secret itself, so that a value of any type under it is one.
bool namesTheSecret(const QString& key) {
  const QStringList words = keyWords(key);
  return isBareKey(key) || (!words.isEmpty() && secretNounWords().contains(words.last()));
}

bool namesTheToken(const QString& key) {
  const QStringList words = keyWords(key);
  if (words.isEmpty()) return false;
  return words.last() == u"token" || tokenKeyWords().contains(words.last()) ||
         purposeCodeKey().match(key).hasMatch();
}

bool isSecretShaped(const ordered_json& value) {
  return value.is_number() || value.is_array() || value.is_object();
}

QString textOf(const ordered_json& value) {
  return QString::fromStdString(value.get_ref<const ordered_json::string_t&>());
}

ordered_json jsonText(const QString& text) {
  return text.toStdString();
}

// The length in UTF-16 units of a valid UTF-8 text (as protobuf and JSON texts are), as QString counts
// it, without converting it.
qsizetype utf16Length(const std::string& utf8) {
  // A unit for each byte that starts a character (all but 10xxxxxx), two for a four-byte one
  // (11110xxx); eight bytes at a time, a megabyte being an ordinary text here. Each byte's lane of a
  // word counts its own bytes, summed across the lanes every 255 words: a count of bits would call a
  // routine of the compiler's for every word wherever the processor's own instruction is not assumed.
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  constexpr std::uint64_t kEvenLanes = 0x00FF00FF00FF00FFULL;
  const auto sumOfLanes = [](std::uint64_t lanes) {
    const std::uint64_t pairs = (lanes & kEvenLanes) + ((lanes >> 8) & kEvenLanes);
    return static_cast<std::size_t>((pairs * 0x0001000100010001ULL) >> 48);
  };
  const char* at = utf8.data();
  const std::size_t size = utf8.size();
  const std::size_t words = size / 8 * 8;
  std::size_t continuing = 0;
  std::size_t fourByte = 0;
  std::size_t i = 0;
  while (i < words) {
    std::uint64_t continuingLanes = 0;
    std::uint64_t fourByteLanes = 0;
    for (const std::size_t end = std::min(words, i + 255 * 8); i < end; i += 8) {
      std::uint64_t x = 0;
      std::memcpy(&x, at + i, 8);
      continuingLanes += (x & ~(x << 1) & kHigh) >> 7;
      fourByteLanes += (x & (x << 1) & (x << 2) & (x << 3) & ~(x << 4) & kHigh) >> 7;
    }
    continuing += sumOfLanes(continuingLanes);
    fourByte += sumOfLanes(fourByteLanes);
  }
  for (; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(at[i]);
    if ((byte & 0xC0) == 0x80) ++continuing;
    if ((byte & 0xF8) == 0xF0) ++fourByte;
  }
  return static_cast<qsizetype>(size - continuing + fourByte);
}

// What is written of a text of `chars` characters past the free text limit, and past the limit of a
// binary key's texts.
ordered_json textSummary(qsizetype chars) {
  return jsonText(QStringLiteral("<text: %1 chars>").arg(chars));
}
ordered_json binaryTextSummary(qsizetype chars) {
  return jsonText(QStringLiteral("<base64-or-text: %1 chars>").arg(chars));
}

// Whether a text of this many UTF-8 bytes is surely past `limit` UTF-16 units (a character takes at
// most three bytes for each unit). Such a text is only ever summarised by its length: it is not
// converted, which for a megabyte costs more than everything else the log does with it.
bool surelyLonger(const std::string& utf8, qsizetype limit) {
  return static_cast<qsizetype>(utf8.size()) >= 3 * limit;
}

// What a key says of the value under it. An answer repeats the same few names in every row, so the
// classes of short keys are kept (a bounded number of them) instead of taken apart again for each row.
struct KeyClass {
  bool secret = false;
  bool token = false;
  bool binary = false;
  bool namesSecret = false;
  bool namesToken = false;
};

KeyClass classify(const QString& key) {
  KeyClass c;
  c.secret = isSecretKey(key);
  c.token = isTokenKey(key);
  c.binary = binaryKey().match(key).hasMatch();
  c.namesSecret = c.secret && namesTheSecret(key);
  c.namesToken = c.token && namesTheToken(key);
  return c;
}

KeyClass classOf(const QString& key) {
  constexpr qsizetype kKeptKeyLength = 128;
  constexpr qsizetype kKeptKeys = 1024;
  // Longer than any name a field or a map of the service's has: read word by word, rule by rule, a key of
  // a megabyte (a map's key from outside) held the log for a second each. Its value is masked, whatever
  // it holds.
  constexpr qsizetype kReadKeyLength = 4096;
  if (key.size() > kReadKeyLength) return {.secret = true, .namesSecret = true};
  if (key.size() > kKeptKeyLength) return classify(key);
  thread_local QHash<QString, KeyClass> kept;
  if (const auto it = kept.constFind(key); it != kept.cend()) return *it;
  if (kept.size() >= kKeptKeys) kept.clear();
  const KeyClass c = classify(key);
  kept.insert(key, c);
  return c;
}

// The list items an entry of the log has left to write (see LogRedaction::entryItemsLimit). `cut`: the
// lists are cut here; a rendered message's lists were cut as they were rendered, with the same budget.
struct ItemBudget {
  qsizetype left = LogRedaction::entryItemsLimit;
  bool cut = true;
};

// The item that stands for the rest of a cut list.
ordered_json moreItems(qsizetype count) {
  return jsonText(QStringLiteral("<%1 more items>").arg(count));
}

ordered_json maskValue(const ordered_json& value, const std::optional<QString>& key, ItemBudget& budget);

// A value masked by the key it stands under.
ordered_json maskUnderKey(const QString& key, const ordered_json& value, ItemBudget& budget) {
  const KeyClass k = classOf(key);
  if (k.secret && (value.is_string() || (isSecretShaped(value) && k.namesSecret))) {
    return jsonText(LogRedaction::secretMask);
  }
  if (k.token && (value.is_string() || (isSecretShaped(value) && k.namesToken))) {
    return jsonText(LogRedaction::tokenMask);
  }
  return maskValue(value, key, budget);
}

// Room for an object's members: they are pairs of a constant name and a value, which the object copies
// (texts of a megabyte included) rather than moves each time it grows.
void reserveMembers(ordered_json& object, std::size_t members) {
  object.get_ref<ordered_json::object_t&>().reserve(members);
}

// The member that names the "value" beside it, when an object lists a field or a header as a name and a
// value ({"name": "Authorization", "value": "Basic …"}, {"key": "password", "value": …}, {"field": "pin",
// …}), as HAR files and forms do; else nothing.
const char* listedNameMember(const ordered_json& object) {
  // Longer than any name of a field or a header: not a name.
  constexpr std::size_t kNameBytes = 128;
  if (!object.contains("value")) return nullptr;
  for (const char* member : {"name", "key", "field"}) {
    const auto it = object.find(member);
    if (it != object.end() && it->is_string() &&
        it->get_ref<const ordered_json::string_t&>().size() <= kNameBytes)
      return member;
  }
  return nullptr;
}

// Object members in their order, each masked by its key; a listed value as it would be under the name
// listed with it, and that name kept.
ordered_json maskObject(const ordered_json& object, ItemBudget& budget) {
  ordered_json out = ordered_json::object();
  reserveMembers(out, object.size());
  const char* nameMember = listedNameMember(object);
  for (const auto& [name, value] : object.items()) {
    if (nameMember && name == nameMember) {
      out[name] = maskValue(value, std::nullopt, budget);
    } else if (nameMember && name == "value") {
      out[name] = maskUnderKey(textOf(object[nameMember]), value, budget);
    } else {
      out[name] = maskUnderKey(QString::fromStdString(name), value, budget);
    }
  }
  return out;
}

QString renderJson(const ordered_json& value) {
  // Invalid UTF-8 (a misdeclared string field) is replaced rather than failing the whole entry.
  return QString::fromStdString(value.dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

// The object or the list a text holds, when the whole text (blanks aside) is one.
std::optional<ordered_json> jsonWithin(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || (text[first] != '{' && text[first] != '[')) return std::nullopt;
  ordered_json parsed = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

QString textToText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(u'{') || trimmed.startsWith(u'[')) {
    ordered_json parsed = ordered_json::parse(trimmed.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_discarded()) return LogRedaction::toText(parsed);
  }
  const QString redacted = LogRedaction::redactText(text);
  if (redacted.size() < LogRedaction::freeTextLimit) return redacted;
  return QStringLiteral("<text: %1 chars>").arg(redacted.size());
}

// ---- proto3 JSON ----------------------------------------------------------------------------

// How much of a message is rendered: all of it, or what the masked copy keeps of it, its lists cut as
// masking cuts them (without `budget`, the whole). A list of any length and nesting costs the support
// log the items it keeps alone.
struct Rendering {
  ItemBudget* budget = nullptr;
};

ordered_json renderMessage(const pb::Message& message, Rendering rendering);

ordered_json doubleJson(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return v;
}

ordered_json floatJson(float v) {
  if (std::isnan(v) || std::isinf(v)) return doubleJson(v);
  // The shortest text of the float, so that 0.1f is logged as 0.1 and not as its double widening.
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

ordered_json enumJson(const pb::EnumDescriptor* type, int number) {
  if (type->full_name() == "google.protobuf.NullValue") return nullptr;
  if (const pb::EnumValueDescriptor* value = type->FindValueByNumber(number)) return value->name();
  return number;
}

ordered_json bytesJson(std::size_t size) {
  return jsonText(LogRedaction::binarySummary(static_cast<qint64>(size)));
}

// One value of a field; `index` is -1 for a singular field.
ordered_json fieldValue(const pb::Message& m, const pb::FieldDescriptor* f, int index, Rendering rendering) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = index >= 0;
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32:
      return rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f);
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      return rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f);
    case pb::FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f));
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f));
    case pb::FieldDescriptor::CPPTYPE_DOUBLE:
      return doubleJson(rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f));
    case pb::FieldDescriptor::CPPTYPE_FLOAT:
      return floatJson(rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f));
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      return rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f);
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      return enumJson(f->enum_type(), rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f));
    case pb::FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s =
          rep ? r->GetRepeatedStringReference(m, f, index, &scratch) : r->GetStringReference(m, f, &scratch);
      // Only the length of byte data is ever taken: contents never become text.
      if (f->type() == pb::FieldDescriptor::TYPE_BYTES) return bytesJson(s.size());
      return s;
    }
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      return renderMessage(rep ? r->GetRepeatedMessage(m, f, index) : r->GetMessage(m, f), rendering);
  }
  return nullptr;
}

std::string mapKeyText(const ordered_json& key) {
  if (key.is_string()) return key.get<std::string>();
  return key.dump();  // integers and booleans
}

ordered_json mapJson(const pb::Message& m, const pb::FieldDescriptor* f, Rendering rendering) {
  const pb::Reflection* r = m.GetReflection();
  const pb::Descriptor* entryType = f->message_type();
  std::vector<std::pair<std::string, ordered_json>> entries;
  const int n = r->FieldSize(m, f);
  entries.reserve(n);
  for (int i = 0; i < n; ++i) {
    const pb::Message& entry = r->GetRepeatedMessage(m, f, i);
    entries.emplace_back(mapKeyText(fieldValue(entry, entryType->map_key(), -1, rendering)),
                         fieldValue(entry, entryType->map_value(), -1, rendering));
  }
  // Map order on the wire means nothing; sorted keys keep the log stable.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ordered_json out = ordered_json::object();
  reserveMembers(out, entries.size());
  for (auto& [key, value] : entries) out[key] = std::move(value);
  return out;
}

ordered_json fieldJson(const pb::Message& m, const pb::FieldDescriptor* f, Rendering rendering) {
  if (f->is_map()) return mapJson(m, f, rendering);
  if (f->is_repeated()) {
    const int n = m.GetReflection()->FieldSize(m, f);
    ordered_json list = ordered_json::array();
    auto& items = list.get_ref<ordered_json::array_t&>();
    ItemBudget* budget = rendering.budget;
    // Under a binary key masking writes the count of the items alone.
    if (budget && classOf(QString::fromStdString(f->json_name())).binary)
      return ordered_json(ordered_json::array_t(static_cast<std::size_t>(n)));
    int i = 0;
    for (; i < n; ++i) {
      if (budget && (i == LogRedaction::listItemsLimit || budget->left == 0)) break;
      if (budget) --budget->left;
      items.push_back(fieldValue(m, f, i, rendering));
    }
    if (i < n) items.push_back(moreItems(n - i));
    return list;
  }
  return fieldValue(m, f, -1, rendering);
}

QString fraction(int nanos) {
  if (nanos == 0) return {};
  if (nanos % 1000000 == 0) return QStringLiteral(".%1").arg(nanos / 1000000, 3, 10, QLatin1Char('0'));
  if (nanos % 1000 == 0) return QStringLiteral(".%1").arg(nanos / 1000, 6, 10, QLatin1Char('0'));
  return QStringLiteral(".%1").arg(nanos, 9, 10, QLatin1Char('0'));
}

qint64 int64Field(const pb::Message& m, const char* name) {
  return m.GetReflection()->GetInt64(m, m.GetDescriptor()->FindFieldByName(name));
}

int int32Field(const pb::Message& m, const char* name) {
  return m.GetReflection()->GetInt32(m, m.GetDescriptor()->FindFieldByName(name));
}

std::string stringField(const pb::Message& m, const char* name) {
  return m.GetReflection()->GetString(m, m.GetDescriptor()->FindFieldByName(name));
}

ordered_json timestampJson(const pb::Message& m) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(int64Field(m, "seconds"), Qt::UTC);
  return jsonText(t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + fraction(int32Field(m, "nanos")) +
                  u'Z');
}

ordered_json durationJson(const pb::Message& m) {
  const qint64 seconds = int64Field(m, "seconds");
  const int nanos = int32Field(m, "nanos");
  const bool negative = seconds < 0 || nanos < 0;
  return jsonText((negative ? QStringLiteral("-") : QString()) + QString::number(qAbs(seconds)) +
                  fraction(qAbs(nanos)) + u's');
}

ordered_json fieldMaskJson(const pb::Message& m) {
  const pb::Reflection* r = m.GetReflection();
  const pb::FieldDescriptor* paths = m.GetDescriptor()->FindFieldByName("paths");
  QStringList out;
  for (int i = 0; i < r->FieldSize(m, paths); ++i) {
    const QStringList parts = QString::fromStdString(r->GetRepeatedString(m, paths, i)).split(u'_');
    QString camel = parts.value(0);
    for (qsizetype p = 1; p < parts.size(); ++p) {
      if (!parts[p].isEmpty()) camel += parts[p].front().toUpper() + parts[p].mid(1);
    }
    out << camel;
  }
  return jsonText(out.join(u','));
}

bool isWellKnownJsonType(const std::string& name);

ordered_json anyJson(const pb::Message& m, Rendering rendering) {
  const std::string typeUrl = stringField(m, "type_url");
  const std::string value = stringField(m, "value");
  const std::string typeName = typeUrl.substr(typeUrl.rfind('/') + 1);

  const pb::Descriptor* type = m.GetDescriptor()->file()->pool()->FindMessageTypeByName(typeName);
  if (type == nullptr) type = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(typeName);
  if (type != nullptr) {
    pb::DynamicMessageFactory dynamicFactory;  // outlives `inner`
    const pb::Message* prototype = type->file()->pool() == pb::DescriptorPool::generated_pool()
                                       ? pb::MessageFactory::generated_factory()->GetPrototype(type)
                                       : dynamicFactory.GetPrototype(type);
    std::unique_ptr<pb::Message> inner(prototype != nullptr ? prototype->New() : nullptr);
    if (inner && inner->ParseFromString(value)) {
      ordered_json out = ordered_json::object();
      out["@type"] = typeUrl;
      ordered_json body = renderMessage(*inner, rendering);
      if (isWellKnownJsonType(type->full_name())) {
        out["value"] = std::move(body);
      } else {
        for (auto& [key, member] : body.items()) out[key] = std::move(member);
      }
      return out;
    }
  }
  ordered_json out = ordered_json::object();
  out["@type"] = typeUrl;
  out["value"] = bytesJson(value.size());
  return out;
}

bool isWrapper(const std::string& name) {
  static const char* const wrappers[] = {
      "google.protobuf.DoubleValue", "google.protobuf.FloatValue",  "google.protobuf.Int64Value",
      "google.protobuf.UInt64Value", "google.protobuf.Int32Value",  "google.protobuf.UInt32Value",
      "google.protobuf.BoolValue",   "google.protobuf.StringValue", "google.protobuf.BytesValue"};
  return std::find(std::begin(wrappers), std::end(wrappers), name) != std::end(wrappers);
}

bool isWellKnownJsonType(const std::string& name) {
  return isWrapper(name) || name == "google.protobuf.Timestamp" || name == "google.protobuf.Duration" ||
         name == "google.protobuf.Struct" || name == "google.protobuf.Value" ||
         name == "google.protobuf.ListValue" || name == "google.protobuf.FieldMask" ||
         name == "google.protobuf.Any" || name == "google.protobuf.Empty";
}

ordered_json renderMessage(const pb::Message& message, Rendering rendering) {
  const pb::Descriptor* type = message.GetDescriptor();
  const std::string& name = type->full_name();
  if (name == "google.protobuf.Timestamp") return timestampJson(message);
  if (name == "google.protobuf.Duration") return durationJson(message);
  if (isWrapper(name)) return fieldValue(message, type->FindFieldByName("value"), -1, rendering);
  if (name == "google.protobuf.Struct") return mapJson(message, type->FindFieldByName("fields"), rendering);
  if (name == "google.protobuf.ListValue")
    return fieldJson(message, type->FindFieldByName("values"), rendering);
  if (name == "google.protobuf.FieldMask") return fieldMaskJson(message);
  if (name == "google.protobuf.Any") return anyJson(message, rendering);
  if (name == "google.protobuf.Value") {
    const pb::FieldDescriptor* kind =
        message.GetReflection()->GetOneofFieldDescriptor(message, type->FindOneofByName("kind"));
    return kind != nullptr ? fieldValue(message, kind, -1, rendering) : ordered_json(nullptr);
  }

  ordered_json out = ordered_json::object();
  std::vector<const pb::FieldDescriptor*> fields;
  message.GetReflection()->ListFields(message, &fields);  // set fields, by field number
  reserveMembers(out, fields.size());
  for (const pb::FieldDescriptor* f : fields) {
    const std::string& key = f->json_name();
    // A text that masking only summarises by its length is rendered as that summary: a copy of a text
    // of a megabyte, for every such text of an answer, is most of what logging it costs.
    if (rendering.budget && !f->is_repeated() && f->type() == pb::FieldDescriptor::TYPE_STRING) {
      std::string scratch;
      const std::string& text = message.GetReflection()->GetStringReference(message, f, &scratch);
      if (surelyLonger(text, LogRedaction::freeTextLimit)) {
        out[key] = classOf(QString::fromStdString(key)).binary ? binaryTextSummary(utf16Length(text))
                                                               : textSummary(utf16Length(text));
        continue;
      }
    }
    out[key] = fieldJson(message, f, rendering);
  }
  return out;
}

}  // namespace

// ---- LogRedaction ---------------------------------------------------------------------------

QString LogRedaction::toText(const LogPayload& payload) {
  const LogPayload::Value& v = payload.value();
  if (const auto* text = std::get_if<QString>(&v)) return textToText(*text);
  if (const auto* bytes = std::get_if<QByteArray>(&v)) return binarySummary(bytes->size());
  if (const auto* message = std::get_if<const pb::Message*>(&v)) return renderJson(maskSensitive(**message));
  if (const auto* json = std::get_if<const ordered_json*>(&v)) {
    const ordered_json& value = **json;
    if (value.is_null()) return {};
    if (value.is_binary()) return binarySummary(static_cast<qint64>(value.get_binary().size()));
    if (value.is_string()) return textToText(textOf(value));
    return renderJson(maskSensitive(value));
  }
  return {};
}

namespace {

ordered_json maskValue(const ordered_json& value, const std::optional<QString>& key, ItemBudget& budget) {
  if (key && classOf(*key).binary) {
    return value.is_object() ? maskObject(value, budget) : LogRedaction::summarizeBinaryValue(value);
  }
  if (value.is_object()) return maskObject(value, budget);
  if (value.is_binary()) return LogRedaction::summarizeBinaryValue(value);
  if (value.is_array()) {
    // A pair of a name and a value, as headers are listed ([["Authorization", "Basic …"]]): the value is
    // masked as it would be under that name.
    if (value.size() == 2 && value[0].is_string()) {
      const QString name = textOf(value[0]);
      const KeyClass named = classOf(name);
      if (named.secret || named.token)
        return ordered_json::array(
            {maskValue(value[0], std::nullopt, budget), maskUnderKey(name, value[1], budget)});
    }
    ordered_json out = ordered_json::array();
    for (const ordered_json& element : value) {
      if (budget.cut) {
        if (static_cast<qsizetype>(out.size()) == LogRedaction::listItemsLimit || budget.left == 0) break;
        --budget.left;
      }
      out.push_back(maskValue(element, std::nullopt, budget));
    }
    const auto more = static_cast<qsizetype>(value.size()) - static_cast<qsizetype>(out.size());
    if (more > 0) out.push_back(moreItems(more));
    return out;
  }
  if (value.is_string()) {
    // A long text is summarised as free text is, before any pattern runs over it: its content, secrets
    // included, is not written.
    const std::string& utf8 = value.get_ref<const ordered_json::string_t&>();
    if (surelyLonger(utf8, LogRedaction::freeTextLimit)) return textSummary(utf16Length(utf8));
    const QString text = textOf(value);
    if (text.size() >= LogRedaction::freeTextLimit) return textSummary(text.size());
    // A text that is itself JSON (a message's text holding a request or an answer) is masked member by
    // member, as the value around it is, and kept as a text.
    if (const std::optional<ordered_json> embedded = jsonWithin(utf8))
      return maskValue(*embedded, std::nullopt, budget)
          .dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return jsonText(LogRedaction::redactText(text));
  }
  return value;
}

}  // namespace

ordered_json LogRedaction::maskSensitive(const ordered_json& value, const std::optional<QString>& key) {
  ItemBudget budget;
  return maskValue(value, key, budget);
}

ordered_json LogRedaction::maskSensitive(const pb::Message& message, const std::optional<QString>& key) {
  ItemBudget rendered;
  const ordered_json value = renderMessage(message, {.budget = &rendered});
  ItemBudget kept{.cut = false};
  return maskValue(value, key, kept);
}

ordered_json LogRedaction::summarizeBinaryValue(const ordered_json& value) {
  if (value.is_binary()) return jsonText(binarySummary(static_cast<qint64>(value.get_binary().size())));
  if (value.is_array()) return jsonText(binarySummary(static_cast<qint64>(value.size())));
  if (value.is_string()) {
    const std::string& utf8 = value.get_ref<const ordered_json::string_t&>();
    if (surelyLonger(utf8, binaryTextLimit)) return binaryTextSummary(utf16Length(utf8));
    const QString text = textOf(value);
    if (text.size() >= binaryTextLimit) return binaryTextSummary(text.size());
    return jsonText(redactText(text));
  }
  return value;
}

QString LogRedaction::binarySummary(qint64 count) {
  return QStringLiteral("<bytes: %1>").arg(count);
}

QString LogRedaction::redactText(const QString& text) {
  QString out = text;
  const QString keepSecret = QStringLiteral("\\1") + secretMask;
  const QString keepToken = QStringLiteral("\\1") + tokenMask;
  out.replace(jwtLike(), tokenMask);
  out.replace(credentialHeader(), keepSecret);
  out.replace(bearerInText(), keepToken);
  out.replace(urlUserInfo(), keepSecret);
  out.replace(passwordAssignment(), keepSecret);
  out.replace(shortSecretAssignment(), keepSecret);
  out.replace(ownedSecretStatement(), keepSecret);
  out.replace(numericCodeAfterName(), keepSecret);
  out.replace(quotedSecretPair(), keepSecret);
  out.replace(tokenLabelAssignment(), keepToken);
  out.replace(credentialQueryParameter(), keepToken);
  out.replace(tokenPathSegment(), keepToken);
  out.replace(encodedCredentialParameter(), keepToken);
  return out;
}

ordered_json LogRedaction::messageToJson(const pb::Message& message) {
  return renderMessage(message, {});
}
