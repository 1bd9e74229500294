#include "core/log_redaction.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/timestamp.pb.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "api/pb/issues.pb.h"
#include "support/thread_cpu.h"

using nlohmann::ordered_json;
namespace pb = google::protobuf;

namespace {

// The bounds of time below are the redaction's own work: the thread's CPU time, which other programs
// sharing the machine (a parallel test run, a build) do not stretch as they stretch the wall clock.
class CpuTimer {
 public:
  void start() { _start = test::threadCpuMs(); }
  qint64 elapsed() const { return test::threadCpuMs() - _start; }

 private:
  qint64 _start = 0;
};

const QString kJwt = QStringLiteral(
    "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c");

TEST(LogRedactionTest, FreeTexts) {
  struct Case {
    const char* name;
    QString input;
    QString expected;
  } cases[] = {
      {"bearer value of ten characters", QStringLiteral("auth: Bearer abcDEF1234 rejected"),
       QStringLiteral("auth: Bearer ########## rejected")},
      {"bearer value of seven characters stays", QStringLiteral("auth: Bearer abc1234"),
       QStringLiteral("auth: Bearer abc1234")},
      {"bearer keeps its spelling", QStringLiteral("bEaReR  abcdefghij"),
       QStringLiteral("bEaReR  ##########")},
      {"jwt inside a message", QStringLiteral("token ") + kJwt + QStringLiteral(" expired at 10:00"),
       QStringLiteral("token ########## expired at 10:00")},
      {"unterminated json is free text", QStringLiteral(R"({"user": "ann", "password": "a\"b", "note": "x")"),
       QStringLiteral(R"({"user": "ann", "password": ********, "note": "x")")},
      {"password assignment", QStringLiteral("login user=ann passwd=qwerty next"),
       QStringLiteral("login user=ann passwd=******** next")},
      {"single-quoted password with an escape", QStringLiteral(R"({'new_password': 'it\'s', 'x': 1)"),
       QStringLiteral("{'new_password': ********, 'x': 1")},
      {"oauth callback query",
       QStringLiteral("open https://z.ru/app/auth/oauth/yandex?code=abc123&state=s-9&device_id=d1"),
       QStringLiteral(
           "open https://z.ru/app/auth/oauth/yandex?code=##########&state=##########&device_id=d1")},
      {"verification link", QStringLiteral("link \"https://z.ru/verify?token=t0k3n#top\""),
       QStringLiteral("link \"https://z.ru/verify?token=###########top\"")},
      {"token in a redirect fragment",
       QStringLiteral("back to z://cb#access_token=at1&token_type=bearer&refresh_token=rt2&expires_in=60"),
       QStringLiteral("back to z://cb#access_token=##########&token_type=bearer&refresh_token=##########"
                      "&expires_in=60")},
      {"short secret labels",
       QStringLiteral("PIN: 1234, otp=987654 pwd='a b' \u041f\u0430\u0440\u043e\u043b\u044c: qwerty"),
       QStringLiteral(
           "PIN: ********, otp=******** pwd=******** \u041f\u0430\u0440\u043e\u043b\u044c: ********")},
      {"short labels inside longer words stay", QStringLiteral("spin=3 shotp=2 pwds=1 pinned: yes"),
       QStringLiteral("spin=3 shotp=2 pwds=1 pinned: yes")},
      {"other parameters stay", QStringLiteral("https://z.ru/p?barcode=5&codes=1&page=2"),
       QStringLiteral("https://z.ru/p?barcode=5&codes=1&page=2")},
      {"4095 characters are written whole", QString(4095, u'a'), QString(4095, u'a')},
      {"4096 characters are summarised", QString(4096, u'a'), QStringLiteral("<text: 4096 chars>")},
      {"empty text", QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogRedaction::toText(c.input), c.expected);
  }
}

// Shapes in which credentials reach a log line that used to pass in clear: headers of a request dump,
// user information in an address, more query parameter names, percent-encoded parameters, labels, and
// Russian labels.
TEST(LogRedactionTest, CredentialsInEveryShapeOfFreeTextAreMasked) {
  struct Case {
    const char* name;
    QString input;
    QString expected;
  } cases[] = {
      {"basic authorization keeps its scheme", QStringLiteral("Authorization: Basic YW5uYTpzZWNyZXQ="),
       QStringLiteral("Authorization: Basic ********")},
      {"proxy authorization", QStringLiteral("proxy-authorization: Digest username=\"a\", response=\"9f\""),
       QStringLiteral("proxy-authorization: Digest ********")},
      {"a bearer header is the bearer rule's", QStringLiteral("Authorization: Bearer abcdefghij"),
       QStringLiteral("Authorization: Bearer ##########")},
      {"cookie to the end of its line", QStringLiteral("Cookie: sid=abc; theme=dark\nAccept: */*"),
       QStringLiteral("Cookie: ********\nAccept: */*")},
      {"set-cookie", QStringLiteral("Set-Cookie: session=xyz; HttpOnly"),
       QStringLiteral("Set-Cookie: ********")},
      {"api key and auth token headers", QStringLiteral("X-Api-Key: k-123\nx-auth-token: t-456"),
       QStringLiteral("X-Api-Key: ********\nx-auth-token: ********")},
      {"headers as a quoted map", QStringLiteral(R"({'Cookie': 'a=b', 'X-Api-Key': 'k'})"),
       QStringLiteral(R"({'Cookie': '********', 'X-Api-Key': '********'})")},
      {"user information in an address", QStringLiteral("GET https://anna:secret@host.ru/x failed"),
       QStringLiteral("GET https://anna:********@host.ru/x failed")},
      {"an address without a password stays", QStringLiteral("mailto:anna@host.ru https://host.ru:443/a@b"),
       QStringLiteral("mailto:anna@host.ru https://host.ru:443/a@b")},
      {"more query parameters",
       QStringLiteral("https://z.ru/cb?api_key=k1&sig=s2&client_secret=c3&pass=p4&session=s5&x=1"),
       QStringLiteral("https://z.ru/cb?api_key=##########&sig=##########&client_secret=##########&pass="
                      "##########&session=##########&x=1")},
      {"invitation tokens in both spellings", QStringLiteral("/join?invite_token=a1&inviteToken=b2"),
       QStringLiteral("/join?invite_token=##########&inviteToken=##########")},
      {"percent-encoded parameters",
       QStringLiteral("next=%2Flogin%3Fuser%3Dann%26password%3Dqwerty%26lang%3Dru"),
       QStringLiteral("next=%2Flogin%3Fuser%3Dann%26password%3D##########%26lang%3Dru")},
      {"percent-encoded value of its own", QStringLiteral("state=password%3Dqwerty"),
       QStringLiteral("state=password%3D##########")},
      {"token labels", QStringLiteral("token: abc123, refresh_token=def456"),
       QStringLiteral("token: ##########, refresh_token=##########")},
      {"secret labels", QStringLiteral("secret: s1 client_secret=s2 pass: s3 pw=s4 passphrase: \"s 5\""),
       QStringLiteral(
           "secret: ******** client_secret=******** pass: ******** pw=******** passphrase: ********")},
      {"labels inside longer words stay", QStringLiteral("bypass: 3 tokens: 2 compass=N secretary: Ann"),
       QStringLiteral("bypass: 3 tokens: 2 compass=N secretary: Ann")},
      {"russian labels",
       QStringLiteral(
           "\u041f\u0418\u041d: 1234, \u043f\u0438\u043d-\u043a\u043e\u0434: 5678, "
           "\u0442\u043e\u043a\u0435\u043d: abc, \u043a\u043e\u0434 "
           "\u043f\u043e\u0434\u0442\u0432\u0435\u0440\u0436\u0434\u0435\u043d\u0438\u044f: 424242"),
       QStringLiteral(
           "\u041f\u0418\u041d: ********, \u043f\u0438\u043d-\u043a\u043e\u0434: ********, "
           "\u0442\u043e\u043a\u0435\u043d: ##########, \u043a\u043e\u0434 "
           "\u043f\u043e\u0434\u0442\u0432\u0435\u0440\u0436\u0434\u0435\u043d\u0438\u044f: ********")},
      {"a password for something",
       QStringLiteral(
           "\u041f\u0430\u0440\u043e\u043b\u044c \u043e\u0442 \u043f\u043e\u0447\u0442\u044b: x1y2"),
       QStringLiteral(
           "\u041f\u0430\u0440\u043e\u043b\u044c \u043e\u0442 \u043f\u043e\u0447\u0442\u044b: ********")},
      {"unterminated json with a numeric password", QStringLiteral(R"({"password": 12345678, "pin": 1234)"),
       QStringLiteral(R"({"password": ********, "pin": ********)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogRedaction::toText(c.input), c.expected);
  }
}

// More shapes that passed in clear: one-time codes in an address, labels joined to their value by a
// word, an arrow or a dash or by nothing, Russian and mixed labels, a JSON member named "key", and
// secrets written as a pair of a name and a value (as header lists are), parsed or inside a line.
TEST(LogRedactionTest, SecretsAfterWordsArrowsDashesAndInPairsAreMasked) {
  struct Case {
    const char* name;
    QString input;
    QString expected;
  } cases[] = {
      {"one-time password and PIN in an address",
       QStringLiteral("https://z.ru/confirm?otp=123456&pin=4321&x=1"),
       QStringLiteral("https://z.ru/confirm?otp=##########&pin=##########&x=1")},
      {"password is", QStringLiteral("reset done, password is hunter2 now"),
       QStringLiteral("reset done, password is ******** now")},
      {"an arrow takes the quoted value", QStringLiteral("{password => 'hunter2', user => 'ann'}"),
       QStringLiteral("{password => ********, user => 'ann'}")},
      {"a dash", QStringLiteral("пароль — hunter2"), QStringLiteral("пароль — ********")},
      {"told to its owner", QStringLiteral("Ваш пароль hunter2, your new PIN 9911"),
       QStringLiteral("Ваш пароль ********, your new PIN ********")},
      {"a PIN with a Russian word", QStringLiteral("PIN-код: 1234"), QStringLiteral("PIN-код: ********")},
      {"a code label", QStringLiteral("Код: 654321"), QStringLiteral("Код: ********")},
      {"a code after its name", QStringLiteral("OTP 654321 sent, pin 0042"),
       QStringLiteral("OTP ******** sent, pin ********")},
      {"a header pair inside a line",
       QStringLiteral(R"(headers=[["Authorization","Basic YW5uYTpzZWNyZXQ="]] sent)"),
       QStringLiteral(R"(headers=[["Authorization","********"]] sent)")},
      {"a password pair inside a line", QStringLiteral(R"(args ['password', 'hunter2'] given)"),
       QStringLiteral(R"(args ['password', '********'] given)")},
      {"a member named key", QStringLiteral(R"({"key": "k-7f3a", "sortKey": "name"})"),
       QStringLiteral("{\n  \"key\": \"********\",\n  \"sortKey\": \"name\"\n}")},
      {"header pairs", QStringLiteral(R"([["Authorization","Basic YW5uYTpzZWNyZXQ="],["Accept","*/*"]])"),
       QStringLiteral("[\n  [\n    \"Authorization\",\n    \"********\"\n  ],\n  [\n    \"Accept\",\n    "
                      "\"*/*\"\n  ]\n]")},
      {"a password pair", QStringLiteral(R"(["password","hunter2"])"),
       QStringLiteral("[\n  \"password\",\n  \"********\"\n]")},
      {"what only names them stays",
       QStringLiteral("OTP sent, PIN 12 tries, your code review, ваш код "
                      "подтверждения: ok, "
                      "[\"email\",\"a@b.ru\"], spinner 12345"),
       QStringLiteral("OTP sent, PIN 12 tries, your code review, ваш код "
                      "подтверждения: ********, "
                      "[\"email\",\"a@b.ru\"], spinner 12345")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogRedaction::toText(c.input), c.expected);
  }
}

// The JSON text as the log writes it: indented by two blanks.
QString indented(const char* json) {
  return QString::fromStdString(ordered_json::parse(json).dump(2));
}

// Still more shapes that passed in clear: a no-break space around a label, a token as a segment of a
// reset link, more parameter names and labels, codes sent by SMS or for a second factor, JSON within a
// message's text, and secrets listed as members of a name and a value (as HAR files list headers).
TEST(LogRedactionTest, CodesLinksNamedValuesAndEmbeddedJsonAreMasked) {
  struct Case {
    const char* name;
    QString input;
    QString expected;
  } cases[] = {
      {"a no-break space before the separator", QStringLiteral("password\u00a0: hunter2, user: ann"),
       QStringLiteral("password\u00a0: ********, user: ann")},
      {"a no-break space after the word is",
       QStringLiteral("пароль\u00a0— hunter2, password is\u00a0qwerty1 ok"),
       QStringLiteral("пароль\u00a0— ********, password is\u00a0******** ok")},
      {"a token as a segment of a reset link",
       QStringLiteral("open https://z.ru/auth/reset/Zm9vYmFyYmF6cXV4 now"),
       QStringLiteral("open https://z.ru/auth/reset/########## now")},
      {"auth and key parameters", QStringLiteral("https://maps.z.ru/api?key=AIzaSy123&auth=a1b2c3&lang=ru"),
       QStringLiteral("https://maps.z.ru/api?key=##########&auth=##########&lang=ru")},
      {"a secret key and a private key", QStringLiteral("secret key: sk_live_42, private_key: MIIEvQIBADAN"),
       QStringLiteral("secret key: ********, private_key: ********")},
      {"a CSRF token", QStringLiteral("form sent with csrftoken=Xy12Ab34Cd"),
       QStringLiteral("form sent with csrftoken=##########")},
      {"a PIN code", QStringLiteral("pin code: 1234"), QStringLiteral("pin code: ********")},
      {"codes by their purpose",
       QStringLiteral("one-time code: 918273, verification code: 554433, 2FA code: 112233"),
       QStringLiteral("one-time code: ********, verification code: ********, 2FA code: ********")},
      {"a code from an SMS", QStringLiteral("код из СМС: 5521"), QStringLiteral("код из СМС: ********")},
      {"a confirmation code after its name", QStringLiteral("Код подтверждения 654321 отправлен"),
       QStringLiteral("Код подтверждения ******** отправлен")},
      {"an SMS code member", QStringLiteral(R"({"sms_code": "5521", "smsCode": 5521})"),
       indented(R"({"sms_code": "##########", "smsCode": "##########"})")},
      {"JSON within a message's text",
       QStringLiteral(R"({"message": "{\"credentials\": \"anna:hunter2\", \"token_value\": \"t1\"}"})"),
       indented(R"({"message": "{\"credentials\":\"********\",\"token_value\":\"********\"}"})")},
      {"a header listed by its name and value",
       QStringLiteral(
           R"([{"name": "Authorization", "value": "Basic YW5uYTpzZWNyZXQ="}, {"name": "Accept", "value": "*/*"}])"),
       indented(R"([{"name": "Authorization", "value": "********"}, {"name": "Accept", "value": "*/*"}])")},
      {"a password listed by its key and value", QStringLiteral(R"({"key": "password", "value": "hunter2"})"),
       indented(R"({"key": "password", "value": "********"})")},
      {"a PIN listed by its field and value",
       QStringLiteral(R"([{"field": "pin", "value": "1234"}, {"field": "pin", "value": 1234}])"),
       indented(R"([{"field": "pin", "value": "********"}, {"field": "pin", "value": "********"}])")},
      {"what only names them stays",
       QStringLiteral("the password field is required; /auth/reset/ok; pin code length 4; secret keys: 3; "
                      "https://z.ru/list?sortKey=name&author=ann"),
       QStringLiteral("the password field is required; /auth/reset/ok; pin code length 4; secret keys: 3; "
                      "https://z.ru/list?sortKey=name&author=ann")},
      {"a name and a value of something else stay",
       QStringLiteral(R"([{"key": "sortOrder", "value": "asc"}, {"field": "email", "value": "a@b.ru"}])"),
       indented(R"([{"key": "sortOrder", "value": "asc"}, {"field": "email", "value": "a@b.ru"}])")},
      {"a message's text that is no JSON stays as it is", QStringLiteral(R"({"message": "[draft] {saved}"})"),
       indented(R"({"message": "[draft] {saved}"})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogRedaction::toText(c.input), c.expected);
  }
}

// Every rule runs over a line of a megabyte within a bounded time, whatever the line repeats (a JSON
// string value is redacted whole, whatever its length), and still finds the secret at its end.
TEST(LogRedactionTest, AMegabyteLineIsMaskedInBoundedTime) {
  const QStringList units{
      QStringLiteral("a"),
      QStringLiteral("d"),
      QStringLiteral("passwd"),
      QStringLiteral("eyJ"),
      QStringLiteral("eyJaaaaaaaaaaa."),
      QStringLiteral("Bearer "),
      QStringLiteral("pin:\""),
      QStringLiteral("'"),
      QStringLiteral("\\\""),
      QStringLiteral("?token=&"),
      QStringLiteral("a://a:"),
      QStringLiteral("https://x"),
      QStringLiteral("Cookie: "),
      QStringLiteral("%3Fpassword"),
      QStringLiteral("%26"),
      QStringLiteral("pin "),
      QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c \u043e\u0442 "),
      QStringLiteral(" "),
      QStringLiteral("password  "),
      QStringLiteral("=\""),
      QStringLiteral("password is "),
      QStringLiteral("your password "),
      QStringLiteral("OTP 1"),
      QStringLiteral("\"password\",'"),
      QStringLiteral("=>"),
  };
  for (const QString& unit : units) {
    SCOPED_TRACE(unit.toStdString());
    QString line;
    while (line.size() < (1 << 20)) line += unit;
    line += QStringLiteral(" password=tail-secret");
    CpuTimer timer;
    timer.start();
    const QString redacted = LogRedaction::redactText(line);
    // A few hundred milliseconds each in an optimised build, a few seconds with the sanitizers on a
    // loaded machine; a rule that backtracks over the line takes minutes ("passwd" and "eyJ" repeated
    // took 122 s and 172 s).
    EXPECT_LT(timer.elapsed(), 10000) << "ms";
    EXPECT_FALSE(redacted.contains(QStringLiteral("tail-secret")));
  }
}

TEST(LogRedactionTest, StructuredValues) {
  struct Case {
    const char* name;
    ordered_json input;
    QString expected;
  } cases[] = {
      {"sign-in form", ordered_json::parse(R"({"email":"ann@z.ru","password":"p1","refreshToken":"r1"})"),
       QStringLiteral("{\n  \"email\": \"ann@z.ru\",\n  \"password\": \"********\",\n  \"refreshToken\": "
                      "\"##########\"\n}")},
      {"integers under a binary key", ordered_json::parse(R"({"data":[1,2,3]})"),
       QStringLiteral("{\n  \"data\": \"<bytes: 3>\"\n}")},
      {"short text under a binary key", ordered_json::parse(R"({"content":"abc"})"),
       QStringLiteral("{\n  \"content\": \"abc\"\n}")},
      {"long text under a binary key", ordered_json{{"content", std::string(300, 'x')}},
       QStringLiteral("{\n  \"content\": \"<base64-or-text: 300 chars>\"\n}")},
      {"map under a binary key is masked", ordered_json::parse(R"({"Body":{"token_value":"v","n":1}})"),
       QStringLiteral("{\n  \"Body\": {\n    \"token_value\": \"********\",\n    \"n\": 1\n  }\n}")},
      {"numeric password hint stays", ordered_json::parse(R"({"passwordHint":4})"),
       QStringLiteral("{\n  \"passwordHint\": 4\n}")},
      {"text password hint is masked", ordered_json::parse(R"({"passwordHint":"dog"})"),
       QStringLiteral("{\n  \"passwordHint\": \"********\"\n}")},
      {"sensitive before token", ordered_json::parse(R"({"x-api-key":"k","X-Session-Id":"s"})"),
       QStringLiteral("{\n  \"x-api-key\": \"********\",\n  \"X-Session-Id\": \"##########\"\n}")},
      {"keys ending in token and verification codes",
       ordered_json::parse(
           R"({"inviteToken":"a","confirmationToken":"b","TOKEN":"c","code":"d","state":"e","pendingId":"f","code2":"g"})"),
       QStringLiteral(
           "{\n  \"inviteToken\": \"##########\",\n  \"confirmationToken\": \"##########\",\n  \"TOKEN\": "
           "\"##########\",\n  \"code\": \"##########\",\n  \"state\": \"##########\",\n  \"pendingId\": "
           "\"##########\",\n  \"code2\": \"g\"\n}")},
      {"short secret names as words of a key",
       ordered_json::parse(
           R"({"auth":"a","pwd":"b","pinCode":"c","user_pin":"d","userPIN":"e","otp2":"f","пароль":"g"})"),
       QStringLiteral(
           "{\n  \"auth\": \"********\",\n  \"pwd\": \"********\",\n  \"pinCode\": \"********\",\n  "
           "\"user_pin\": \"********\",\n  \"userPIN\": \"********\",\n  \"otp2\": \"********\",\n  "
           "\"пароль\": \"********\"\n}")},
      {"short secret names inside other words stay",
       ordered_json::parse(R"({"author":"a","spinner":"b","options":"c","AUTHOR":"d","mapping":"e"})"),
       QStringLiteral("{\n  \"author\": \"a\",\n  \"spinner\": \"b\",\n  \"options\": \"c\",\n  \"AUTHOR\": "
                      "\"d\",\n  \"mapping\": \"e\"\n}")},
      {"secrets of any type under a key that names them",
       ordered_json::parse(
           R"({"password":12345678,"pin":1234,"newPassword":[1,2],"credentials":{"user":"a","password":"b"},"passwordHint":4,"pinLength":6,"passwordSet":true})"),
       QStringLiteral("{\n  \"password\": \"********\",\n  \"pin\": \"********\",\n  \"newPassword\": "
                      "\"********\",\n  \"credentials\": \"********\",\n  \"passwordHint\": 4,\n  "
                      "\"pinLength\": 6,\n  \"passwordSet\": true\n}")},
      {"more secret and token keys",
       ordered_json::parse(
           R"({"pass":"a","passcode":"b","passphrase":"c","verification_code":"d","verificationCode":123456,"inviteCode":"f","session":"g","sid":"h","signature":"i"})"),
       QStringLiteral(
           "{\n  \"pass\": \"********\",\n  \"passcode\": \"********\",\n  \"passphrase\": \"********\",\n  "
           "\"verification_code\": \"##########\",\n  \"verificationCode\": \"##########\",\n  "
           "\"inviteCode\": \"##########\",\n  \"session\": \"##########\",\n  \"sid\": \"##########\",\n  "
           "\"signature\": \"##########\"\n}")},
      {"words that only look alike stay",
       ordered_json::parse(
           R"({"passenger":"a","bypass":"b","considered":"c","sessions_count":3,"passed":1})"),
       QStringLiteral("{\n  \"passenger\": \"a\",\n  \"bypass\": \"b\",\n  \"considered\": \"c\",\n  "
                      "\"sessions_count\": 3,\n  \"passed\": 1\n}")},
      {"numeric code stays", ordered_json::parse(R"({"code":20002,"grpc_status":16})"),
       QStringLiteral("{\n  \"code\": 20002,\n  \"grpc_status\": 16\n}")},
      {"lists and nested texts", ordered_json::parse(R"([{"password":"p"},"Bearer abcdefghij",[1,2]])"),
       QStringLiteral("[\n  {\n    \"password\": \"********\"\n  },\n  \"Bearer ##########\",\n  [\n    1,\n "
                      "   2\n  ]\n]")},
      {"byte data under any key", ordered_json{{"avatar", ordered_json::binary({1, 2, 3, 4})}},
       QStringLiteral("{\n  \"avatar\": \"<bytes: 4>\"\n}")},
      {"byte data at the top", ordered_json::binary(std::vector<std::uint8_t>(1 << 20)),
       QStringLiteral("<bytes: 1048576>")},
      {"empty map", ordered_json::object(), QStringLiteral("{}")},
      {"no value", ordered_json(), QString()},
      {"text value is free text", ordered_json("Bearer abcdefghij"), QStringLiteral("Bearer ##########")},
      {"long text in a structure is summarised", ordered_json{{"name", std::string(4096, 'w')}},
       QStringLiteral("{\n  \"name\": \"<text: 4096 chars>\"\n}")},
      {"a secret in a long text goes with it",
       ordered_json{{"note", std::string(5000, 'w') + " password=hunter2"}},
       QStringLiteral("{\n  \"note\": \"<text: 5017 chars>\"\n}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogRedaction::toText(c.input), c.expected);
  }
}

// An answer of any size (ten-megabyte names, a hundred thousand rows) is logged in bounded time and
// room: long texts by their length, long lists by their first items and the count of the rest.
TEST(LogRedactionTest, AnswersOfAnySizeAreLoggedInBoundedTime) {
  const std::string huge(10 * 1024 * 1024, 'w');
  ordered_json rows = ordered_json::array();
  for (int i = 0; i < 100000; ++i)
    rows.push_back({{"id", std::to_string(i)}, {"name", "Склад " + std::to_string(i)}});
  const ordered_json answer{{"name", huge}, {"inn", huge}, {"items", rows}};
  CpuTimer timer;
  timer.start();
  const QString text = LogRedaction::toText(answer);
  // Tens of milliseconds optimised; the whole answer masked took tens of seconds with the sanitizers.
  EXPECT_LT(timer.elapsed(), 5000) << "ms";
  EXPECT_LT(text.size(), 200000);
  EXPECT_TRUE(text.contains(QStringLiteral("\"name\": \"<text: 10485760 chars>\"")))
      << text.left(300).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"<99900 more items>\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("\"Склад 99\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("\"Склад 100\"")));
}

// Long texts of an answer are written as their length alone: the message's own texts are summarised as
// the masked JSON of the message summarises them, characters beyond the first plane counted twice as
// QString counts them, without a copy or a conversion of each (twenty texts of a megabyte took 0.4 s of
// the log sanitized, an answer of ten broadcasts listed three times 2.5-2.9 s of its screen).
TEST(LogRedactionTest, LongTextsOfAMessageAreSummarisedByTheirLengthWithoutBeingCopied) {
  const std::string cyrillic = "Склад";          // two bytes a character
  const std::string cjk = "\xE5\x80\x89";        // three
  const std::string emoji = "\xF0\x9F\x93\xA6";  // four, a surrogate pair
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"latin, a megabyte", std::string(1 << 20, 'w')},
      {"cyrillic",
       [&] {
         std::string t;
         while (t.size() < 300000) t += cyrillic;
         return t;
       }()},
      {"three-byte characters",
       [&] {
         std::string t;
         while (t.size() < 300001) t += cjk;
         return t;
       }()},
      {"beyond the first plane",
       [&] {
         std::string t = "a";
         while (t.size() < 300000) t += emoji;
         return t;
       }()},
      {"mixed, of no round length",
       [&] {
         std::string t;
         for (int i = 0; t.size() < 100003; ++i) t += i % 3 == 0 ? emoji : i % 3 == 1 ? cyrillic : "x";
         return t;
       }()},
      {"just below the bytes read as long", std::string(3 * 4096 - 1, 'w')},
      {"just long enough", std::string(3 * 4096, 'w')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zenmor::IssueResponse answer;
    zenmor::Issue& issue = *answer.mutable_issue();
    issue.set_summary(c.text);               // a text of its own
    issue.add_comments()->set_body(c.text);  // under a key of binary data
    const QString text = LogRedaction::toText(answer);
    EXPECT_EQ(text, LogRedaction::toText(LogRedaction::messageToJson(answer)));
    const auto length = QString::fromStdString(c.text).size();
    EXPECT_TRUE(text.contains(QStringLiteral("\"summary\": \"<text: %1 chars>\"").arg(length)))
        << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"body\": \"<base64-or-text: %1 chars>\"").arg(length)));
  }

  zenmor::IssueResponse answer;
  for (int i = 0; i < 20; ++i)
    answer.mutable_issue()->add_comments()->set_author_email(std::string(1 << 20, 'w'));
  CpuTimer timer;
  timer.start();
  for (int round = 0; round < 5; ++round) (void)LogRedaction::toText(answer);
  std::cout << "  five answers of twenty texts of a megabyte: " << timer.elapsed() << " ms" << std::endl;
  EXPECT_LT(timer.elapsed(), 500) << "ms for five answers of twenty texts of a megabyte";
}

// A map's keys come from outside and may be of any length: a key longer than any name is not read word
// by word (a megabyte each held the log for a second sanitized), and the value under it is masked.
TEST(LogRedactionTest, KeysOfAnyLengthAreReadInBoundedTimeAndTheirValuesMasked) {
  const std::string longKey(1024 * 1024, 'k');
  ordered_json answer = ordered_json::object();
  for (int i = 0; i < 10; ++i) answer[longKey + std::to_string(i)] = "hunter" + std::to_string(i);
  answer[longKey + "Password"] = {{"value", "hunter2"}};
  answer["status"] = "ok";
  CpuTimer timer;
  timer.start();
  const QString text = LogRedaction::toText(answer);
  EXPECT_LT(timer.elapsed(), 3000) << "ms";
  EXPECT_FALSE(text.contains(QStringLiteral("hunter"))) << "a value under a long key in clear";
  EXPECT_TRUE(text.contains(QStringLiteral("\"status\": \"ok\""))) << "an ordinary value masked";
}

// An answer of the service with far more rows than the log keeps costs the log its first rows alone,
// and reads as the masked form of the whole message does.
TEST(LogRedactionTest, AMessageOfAnySizeIsLoggedByItsFirstRowsInBoundedTime) {
  pb::ListValue answer;
  for (int i = 0; i < 200000; ++i) {
    pb::Struct& row = *answer.add_values()->mutable_struct_value();
    (*row.mutable_fields())["id"].set_string_value(std::to_string(i));
    (*row.mutable_fields())["password"].set_string_value("p" + std::to_string(i));
    pb::ListValue& tags = *(*row.mutable_fields())["tags"].mutable_list_value();
    for (int t = 0; t < 3; ++t) tags.add_values()->set_number_value(t);
  }
  CpuTimer timer;
  timer.start();
  const QString text = LogRedaction::toText(answer);
  const qint64 elapsed = timer.elapsed();
  // The whole message rendered before masking took 12.9 s sanitized; its first rows alone, 0.27 s.
  EXPECT_LT(elapsed, 1500) << "ms";
  EXPECT_TRUE(text.contains(QStringLiteral("\"<199900 more items>\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("\"id\": \"99\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("\"id\": \"100\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("\"p99\"")));

  answer.mutable_values()->DeleteSubrange(3000, 197000);
  EXPECT_EQ(LogRedaction::toText(answer), LogRedaction::toText(LogRedaction::messageToJson(answer)))
      << "the log's text is the masked whole message's";
}

// Lists within lists: an issue's thousands of comments, each with its files. A limit for each list alone
// let the log render a thousand comments with all their files (48.8 s and 33 MB of text for the answer
// below, sanitized); the entry keeps its first items in all, and counts the rest of each list it cuts,
// as the masked form of the whole message does.
TEST(LogRedactionTest, ListsWithinListsAreLoggedByTheEntrysFirstItemsInBoundedTime) {
  zenmor::IssueResponse answer;
  zenmor::Issue& issue = *answer.mutable_issue();
  issue.set_summary("Отчёт по остаткам пустой");
  for (int c = 0; c < 2000; ++c) {
    zenmor::IssueComment& comment = *issue.add_comments();
    comment.set_id("c" + std::to_string(c));
    comment.set_author_email("ann" + std::to_string(c) + "@example.com");
    comment.set_body("Comment " + std::to_string(c) + " about the stock report, see the attached files");
    for (int f = 0; f < 200; ++f) {
      zenmor::IssueFile& file = *comment.add_files();
      file.set_id("f" + std::to_string(f));
      file.set_filename("report-" + std::to_string(f) + ".pdf");
      file.set_content_type("application/pdf");
      file.set_size(1000 + f);
    }
  }
  CpuTimer timer;
  timer.start();
  const QString text = LogRedaction::toText(answer);
  const qint64 elapsed = timer.elapsed();
  EXPECT_LT(elapsed, 1000) << "ms";
  EXPECT_LT(text.size(), 1000000);
  EXPECT_TRUE(text.contains(QStringLiteral("\"c0\""))) << text.left(300).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"report-0.pdf\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("more items>")));
  EXPECT_FALSE(text.contains(QStringLiteral("\"c1999\"")));

  issue.mutable_comments()->DeleteSubrange(100, 1900);
  for (zenmor::IssueComment& comment : *issue.mutable_comments())
    comment.mutable_files()->DeleteSubrange(20, 180);
  const QString cut = LogRedaction::toText(answer);
  // 47 comments of 21 items each, the 48th with 12 of its files: 1000.
  EXPECT_TRUE(cut.contains(QStringLiteral("\"<8 more items>\""))) << "the 48th comment's files";
  EXPECT_TRUE(cut.contains(QStringLiteral("\"<52 more items>\""))) << "the comments";
  EXPECT_EQ(cut, LogRedaction::toText(LogRedaction::messageToJson(answer)))
      << "the log's text is the masked whole message's";

  // An ordinary thread is logged whole.
  issue.mutable_comments()->DeleteSubrange(30, 70);
  for (zenmor::IssueComment& comment : *issue.mutable_comments())
    comment.mutable_files()->DeleteSubrange(3, 17);
  const QString ordinary = LogRedaction::toText(answer);
  EXPECT_FALSE(ordinary.contains(QStringLiteral("more items>"))) << ordinary.toStdString();
  EXPECT_TRUE(ordinary.contains(QStringLiteral("\"c29\"")));
}

TEST(LogRedactionTest, JsonTextIsParsedAndMasked) {
  EXPECT_EQ(LogRedaction::toText(QStringLiteral(R"(  {"user": "ann", "password": "a\"b"} )")),
            QStringLiteral("{\n  \"user\": \"ann\",\n  \"password\": \"********\"\n}"));
  EXPECT_EQ(LogRedaction::toText(QStringLiteral(R"([{"accessToken": "x"}])")),
            QStringLiteral("[\n  {\n    \"accessToken\": \"##########\"\n  }\n]"));
}

TEST(LogRedactionTest, ByteArraysGiveTheirLength) {
  EXPECT_EQ(LogRedaction::toText(QByteArray(1 << 20, 'x')), QStringLiteral("<bytes: 1048576>"));
  EXPECT_EQ(LogRedaction::toText(LogPayload()), QString());
  EXPECT_EQ(LogRedaction::toText(std::runtime_error("login failed: Bearer abcdefghij")),
            QStringLiteral("login failed: Bearer ##########"));
}

TEST(LogRedactionTest, InputIsNotChanged) {
  const ordered_json input = ordered_json::parse(R"({"password":"p","nested":{"data":"abc"}})");
  const ordered_json copy = input;
  LogRedaction::maskSensitive(input);
  EXPECT_EQ(input, copy);
}

// A message built at run time, so that its bytes fields have ordinary names as well as binary ones.
class LogRedactionMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pb::FileDescriptorProto timestamp;
    pb::Timestamp::descriptor()->file()->CopyTo(&timestamp);
    ASSERT_NE(_pool.BuildFile(timestamp), nullptr);
    pb::FileDescriptorProto file;
    ASSERT_TRUE(pb::TextFormat::ParseFromString(
        R"pb(
          name: "log_sample.proto"
          package: "logtest"
          syntax: "proto3"
          dependency: "google/protobuf/timestamp.proto"
          message_type {
            name: "Sample"
            field { name: "email" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
            field { name: "password" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
            field { name: "data" number: 3 label: LABEL_OPTIONAL type: TYPE_BYTES }
            field { name: "avatar" number: 4 label: LABEL_OPTIONAL type: TYPE_BYTES }
            field { name: "total" number: 5 label: LABEL_OPTIONAL type: TYPE_INT64 }
            field { name: "invite_token" number: 6 label: LABEL_OPTIONAL type: TYPE_STRING }
            field { name: "files" number: 7 label: LABEL_REPEATED type: TYPE_BYTES }
            field {
              name: "created_at"
              number: 8
              label: LABEL_OPTIONAL
              type: TYPE_MESSAGE
              type_name: ".google.protobuf.Timestamp"
            }
            field {
              name: "labels"
              number: 9
              label: LABEL_REPEATED
              type: TYPE_MESSAGE
              type_name: ".logtest.Sample.LabelsEntry"
            }
            field {
              name: "child"
              number: 10
              label: LABEL_OPTIONAL
              type: TYPE_MESSAGE
              type_name: ".logtest.Sample.Child"
            }
            field {
              name: "kind"
              number: 11
              label: LABEL_OPTIONAL
              type: TYPE_ENUM
              type_name: ".logtest.Sample.Kind"
            }
            field { name: "pending_id" number: 12 label: LABEL_OPTIONAL type: TYPE_STRING }
            field { name: "ratio" number: 13 label: LABEL_OPTIONAL type: TYPE_FLOAT }
            field { name: "count" number: 14 label: LABEL_OPTIONAL type: TYPE_INT32 }
            nested_type {
              name: "LabelsEntry"
              options { map_entry: true }
              field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
              field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
            }
            nested_type {
              name: "Child"
              field { name: "picture" number: 1 label: LABEL_OPTIONAL type: TYPE_BYTES }
              field { name: "size" number: 2 label: LABEL_OPTIONAL type: TYPE_UINT64 }
            }
            enum_type {
              name: "Kind"
              value { name: "KIND_NONE" number: 0 }
              value { name: "KIND_FILE" number: 1 }
            }
          }
        )pb",
        &file));
    ASSERT_NE(_pool.BuildFile(file), nullptr);
    _type = _pool.FindMessageTypeByName("logtest.Sample");
    ASSERT_NE(_type, nullptr);
  }

  std::unique_ptr<pb::Message> newSample() {
    return std::unique_ptr<pb::Message>(_factory.GetPrototype(_type)->New());
  }
  const pb::FieldDescriptor* field(const pb::Message& m, const char* name) {
    return m.GetDescriptor()->FindFieldByName(name);
  }

  pb::DescriptorPool _pool;
  pb::DynamicMessageFactory _factory{&_pool};
  const pb::Descriptor* _type = nullptr;
};

TEST_F(LogRedactionMessageTest, BytesFieldsAreSummarisedWhateverTheirName) {
  auto m = newSample();
  const pb::Reflection* r = m->GetReflection();
  r->SetString(m.get(), field(*m, "email"), "ann@z.ru");
  r->SetString(m.get(), field(*m, "password"), "p1");
  r->SetString(m.get(), field(*m, "data"), "password=secret");
  r->SetString(m.get(), field(*m, "avatar"), std::string(4, '\0'));
  r->SetInt64(m.get(), field(*m, "total"), 9007199254740993LL);
  r->SetString(m.get(), field(*m, "invite_token"), "inv");
  r->AddString(m.get(), field(*m, "files"), "a");
  r->AddString(m.get(), field(*m, "files"), "bc");
  pb::Message* createdAt = r->MutableMessage(m.get(), field(*m, "created_at"));
  createdAt->GetReflection()->SetInt64(createdAt, field(*createdAt, "seconds"), 1797152707);
  createdAt->GetReflection()->SetInt32(createdAt, field(*createdAt, "nanos"), 41250000);
  for (const auto& [key, value] : {std::pair{"b", "Bearer abcdefghij"}, std::pair{"a", "1"}}) {
    pb::Message* entry = r->AddMessage(m.get(), field(*m, "labels"));
    entry->GetReflection()->SetString(entry, field(*entry, "key"), key);
    entry->GetReflection()->SetString(entry, field(*entry, "value"), value);
  }
  pb::Message* child = r->MutableMessage(m.get(), field(*m, "child"));
  child->GetReflection()->SetString(child, field(*child, "picture"), std::string(6, 'x'));
  child->GetReflection()->SetUInt64(child, field(*child, "size"), 18446744073709551615ULL);
  r->SetEnumValue(m.get(), field(*m, "kind"), 1);
  r->SetString(m.get(), field(*m, "pending_id"), "pend");
  r->SetFloat(m.get(), field(*m, "ratio"), 0.1f);
  // count stays 0: proto3 JSON leaves default values out

  EXPECT_EQ(LogRedaction::toText(*m), QStringLiteral(R"({
  "email": "ann@z.ru",
  "password": "********",
  "data": "<bytes: 15>",
  "avatar": "<bytes: 4>",
  "total": "9007199254740993",
  "inviteToken": "##########",
  "files": [
    "<bytes: 1>",
    "<bytes: 2>"
  ],
  "createdAt": "2026-12-13T09:05:07.041250Z",
  "labels": {
    "a": "1",
    "b": "Bearer ##########"
  },
  "child": {
    "picture": "<bytes: 6>",
    "size": "18446744073709551615"
  },
  "kind": "KIND_FILE",
  "pendingId": "##########",
  "ratio": 0.1
})"));
}

TEST(LogRedactionWellKnownTypesTest, RenderInTheirJsonShapes) {
  pb::BytesValue bytes;
  bytes.set_value("token=abcdef");
  pb::Timestamp wholeSecond;
  wholeSecond.set_seconds(1797152707);
  pb::Struct structure;
  (*structure.mutable_fields())["password"].set_string_value("p");
  (*structure.mutable_fields())["limit"].set_number_value(3);
  (*structure.mutable_fields())["none"].set_null_value(pb::NULL_VALUE);
  pb::Any packed;
  packed.PackFrom(bytes);
  pb::Any unknown;
  unknown.set_type_url("type.googleapis.com/zenmor.NotLinkedHere");
  unknown.set_value("secret bytes");
  pb::Int64Value big;
  big.set_value(-5);

  struct Case {
    const char* name;
    const pb::Message& message;
    QString expected;
  } cases[] = {
      {"bytes wrapper", bytes, QStringLiteral("\"<bytes: 12>\"")},
      {"timestamp without fraction", wholeSecond, QStringLiteral("\"2026-12-13T09:05:07Z\"")},
      {"struct", structure,
       QStringLiteral("{\n  \"limit\": 3.0,\n  \"none\": null,\n  \"password\": \"********\"\n}")},
      {"any of a known type", packed,
       QStringLiteral("{\n  \"@type\": \"type.googleapis.com/google.protobuf.BytesValue\",\n  \"value\": "
                      "\"<bytes: 12>\"\n}")},
      {"any of an unknown type", unknown,
       QStringLiteral(
           "{\n  \"@type\": \"type.googleapis.com/zenmor.NotLinkedHere\",\n  \"value\": \"<bytes: 12>\"\n}")},
      {"int64 wrapper", big, QStringLiteral("\"-5\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogRedaction::toText(c.message), c.expected);
  }
}

}  // namespace
