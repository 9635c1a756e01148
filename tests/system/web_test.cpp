// The web server, as a plain TCP client sees it.
#include <set>

#include "lab/tcp_client.h"
#include "tests/support/registered.h"

namespace tests {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::string kAdmin = "authorization: basic YWRtaW46dG92ZWw=\r\n";  // admin:tovel
const std::string kUser = "Authorization: Basic dXNlcjptaXJr\r\n";       // user:mirk
constexpr base::Endpoint kWebServer{address_of(201), 8080};

class Web : public Registered {
 protected:
  void SetUp() override {
    phone_setup.settings["ADSL_ID"] = "<b>&UNKNOWN";
    phone_setup.settings["HWA_0"] = "02:E0:A6:0A:0B:0C";
    Registered::SetUp();
    phone().shell("vxhttp");
  }

  /// Sends the request in pieces, and returns the whole answer.
  std::string ask(std::string_view request, std::size_t piece = 40) {
    lab::TcpClient client(host, kWebServer);
    for (std::size_t at = 0; at < request.size(); at += piece) {
      client.send(request.substr(at, piece));
      lab.run(10ms);
    }
    EXPECT_TRUE(lab.run_until([&] { return client.has_ended(); }, 5s));
    return client.received();
  }

  std::string get(const std::string& path) {
    return ask("GET " + path + " HTTP/1.1\r\n" + kUser + "\r\n");
  }

  std::string post(const std::string& login, const std::string& form) {
    return ask("POST /gain.html HTTP/1.1\r\nCONTENT-LENGTH: " + std::to_string(form.size()) +
               "\r\n" + login + "referer: http://phone/gain.html\r\n\r\n" + form);
  }

  static auto has_field(const std::string& name, int value) {
    return HasSubstr('"' + name + R"(" size="6" value=")" + std::to_string(value) + '"');
  }
};

TEST_F(Web, ServesItsFilesAndGivesEveryOtherRequestAStatus) {
  EXPECT_THAT(get("/"),
              AllOf(StartsWith("HTTP/1.0 200 OK\r\n"), HasSubstr("<td>192.168.100.21</td>"),
                    HasSubstr("<td>&lt;b&gt;&amp;UNKNOWN</td>")));
  EXPECT_EQ(get("/anything"), get("/INDEX.html?x=1"));
  EXPECT_EQ(get("index.html"), get("/")) << "a path without its slash";
  EXPECT_THAT(get("/images/top.jpg"),
              AllOf(HasSubstr("image/jpeg"), HasSubstr("\r\n\r\n\xFF\xD8")));
  for (const char* const path : {"/result.html", "/a.gif", "/a.cgi", "/../index.html"}) {
    EXPECT_THAT(get(path), StartsWith("HTTP/1.0 404 ")) << path;
  }
  EXPECT_THAT(ask("DELETE / HTTP/1.0\n" + kAdmin + "\n"), StartsWith("HTTP/1.0 501 "));
  EXPECT_THAT(ask("POST / HTTP/1.0\r\nContent-Length: -1\r\n\r\n"), StartsWith("HTTP/1.0 400 "));
  EXPECT_THAT(ask("POST / HTTP/1.0\r\nContent-Length: 4294967296\r\n\r\n"),
              StartsWith("HTTP/1.0 413 "));
  EXPECT_THAT(ask(std::string(8192, 'a'), 512), StartsWith("HTTP/1.0 413 "));
  EXPECT_THAT(phone().shell("vxhttp"), HasSubstr("GW_HTTPD : Already initialized"));
}

// A URL of up to 199 characters is served, and a head may give its length twice alike.
TEST_F(Web, ServesAUrlOf199CharactersAndALengthGivenTwice) {
  EXPECT_EQ(get("/" + std::string(198, 'a')), get("/"));
  EXPECT_THAT(ask("POST / HTTP/1.0\r\nContent-Length: 0\r\n" + kUser + "Content-Length: 0\r\n\r\n"),
              StartsWith("HTTP/1.0 200 OK\r\n"));
}

// Each image under its name in any case, with its type, whole as its head says; PUT is taken as
// GET. A page that is not there is reported on the console, and an unknown URL is answered with
// two lines that say so.
TEST_F(Web, ServesEachImageWithItsTypeAndSize) {
  const struct {
    const char* path;
    const char* type;
    std::string_view magic;
  } images[] = {
      {"/images/background.gif", "image/gif", "GIF8"},
      {"/IMAGES/Title.GIF", "image/gif", "GIF8"},
      {"/images/top.jpg", "image/jpeg", "\xFF\xD8\xFF"},
  };
  std::set<std::string> bodies;
  for (const auto& image : images) {
    const std::string answer = get(image.path);
    const std::size_t head = answer.find("\r\n\r\n") + 4;
    bodies.insert(answer.substr(head));
    const std::size_t length = answer.find("Content-Length: ");
    ASSERT_NE(length, std::string::npos) << image.path;
    EXPECT_THAT(answer, AllOf(StartsWith("HTTP/1.0 200 OK\r\n"),
                              HasSubstr(std::string("Content-Type: ") + image.type + "\r\n")))
        << image.path;
    EXPECT_EQ(answer.size() - head, std::stoul(answer.substr(length + 16))) << image.path;
    EXPECT_TRUE(std::string_view(answer).substr(head).starts_with(image.magic)) << image.path;
  }
  EXPECT_EQ(bodies.size(), 3U) << "each image is its own";
  EXPECT_THAT(get("/gain.html"), HasSubstr("ORV-7700 GAIN CONFIGURATION"));
  EXPECT_EQ(ask("PUT / HTTP/1.0\r\n" + kUser + "\r\n"), get("/"));

  phone().history().console.clear();
  EXPECT_TRUE(get("/a.txt").ends_with("\r\n\r\n404 Unknown URL\n404 /a.txt\n"));
  EXPECT_FALSE(phone().has_printed("can't open HTML file"));
  EXPECT_THAT(get("/result.html"), StartsWith("HTTP/1.0 404 "));
  EXPECT_TRUE(phone().has_printed("ERROR: can't open HTML file, errno 0x"));
}

TEST_F(Web, TheFormChangesOnlyTheGainsThatItGives) {
  EXPECT_THAT(
      post(kAdmin, "HS_RX_ANALOG_03=+%2D7&hf_tx_analog_02=&hs_tx_dg=99999&tone_level_16=40000"),
      AllOf(has_field("hs_rx_analog_03", -7), has_field("hf_tx_analog_02", 66),
            has_field("hf_rx_dg", -5), has_field("hs_tx_dg", 32767),
            has_field("tone_level_16", 40000), Not(HasSubstr("UNKNOWN"))));
}

// A form is taken up to 8192 bytes long.
TEST_F(Web, TakesAFormOf8192Bytes) {
  std::string form = "hs_rx_dg=7&filler=";
  form.resize(8192, 'z');
  const std::string head = "POST /gain.html HTTP/1.1\r\nContent-Length: 8192\r\n" + kAdmin +
                           "Referer: http://phone/gain.html\r\n\r\n";
  EXPECT_THAT(ask(head + form, 512),
              AllOf(StartsWith("HTTP/1.0 200 OK\r\n"), has_field("hs_rx_dg", 7)));
}

// With a delay set (there is none at first), the server waits that many ticks after each write:
// after the head, and after the page, before it closes the connection.
TEST_F(Web, WaitsTheDelayAfterEachWrite) {
  EXPECT_THAT(phone().shell("kludge_delay"), HasSubstr("value = 0 "));
  phone().shell("kludge_delay = 100");
  lab::TcpClient client(host, kWebServer);
  client.send("GET / HTTP/1.0\r\n" + kUser + "\r\n");
  const lab::Time asked = lab.now();
  ASSERT_TRUE(lab.run_until([&] { return !client.received().empty(); }, 1s));
  EXPECT_LT(lab.now() - asked, 100ms);
  lab.run(asked + 150ms - lab.now());
  EXPECT_TRUE(client.received().ends_with("\r\n\r\n")) << "the head alone";
  ASSERT_TRUE(lab.run_until([&] { return client.has_ended(); }, 2s));
  EXPECT_GE(lab.now() - asked, 400ms);
  EXPECT_LT(lab.now() - asked, 500ms);
  EXPECT_THAT(client.received(), HasSubstr("</html>"));
  phone().shell("kludge_delay = 0");
}

TEST_F(Web, WithoutAWholeRightLoginNothingChanges) {
  // None, "admin:tove", "admin:mirk", ":" and no base 64.
  for (const std::string login : {"", "YWRtaW46dG92ZQ==", "YWRtaW46bWlyaw==", "Og==", "*"}) {
    EXPECT_THAT(post(login.empty() ? "" : "Authorization: Basic " + login + "\r\n", "hs_rx_dg=9"),
                AllOf(StartsWith("HTTP/1.0 401 "), HasSubstr("WWW-Authenticate: Basic")))
        << login;
  }
  EXPECT_THAT(get("/gain.html"), has_field("hs_rx_dg", 0));
}

TEST_F(Web, AFormMaySeparateItsFieldsByBlanksTabsAndLineFeeds) {
  EXPECT_THAT(post(kAdmin, "hs_rx_analog_03 -9\thf_tx_analog_02= hf_rx_dg=3\nhs_tx_dg\t4"),
              AllOf(has_field("hs_rx_analog_03", -9), has_field("hf_tx_analog_02", 66),
                    has_field("hf_rx_dg", 3), has_field("hs_tx_dg", 4)));
}

// What the last form gave each field, as the shell reads it back: a plus is a blank, the blanks
// around a value go, an empty value is "_void_", and only the escapes of punctuation in upper-case
// digits are decoded. The last field of a name counts, whatever the case of its name.
TEST_F(Web, TheShellReadsEachFieldOfTheLastFormDecoded) {
  constexpr std::string_view kPunctuation = "~`!#$%^&()+=|\\{}[]:;\"'<,>?/-";
  std::string escaped;
  for (const char c : kPunctuation) {
    char code[4];
    std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned>(c));
    escaped += code;
  }
  const std::string form =
      "network_mode=%2D%3F&network_ip_address=%41%2d%2F&NETWORK_SUBNET_MASK=" + escaped +
      "&network_gateway_address=++a+b++&network_pridns_address=" +
      "&network_secdns_address=+++&network_pppoe_id=1&network_pppoe_id=2";
  ask("POST / HTTP/1.1\r\nContent-Length: " + std::to_string(form.size()) + "\r\n" + kAdmin +
      "Referer: http://phone/index.html\r\n\r\n" + form);
  const std::pair<const char*, std::string> fields[] = {
      {"network_mode", "-?"},
      {"network_ip_address", "%41%2d/"},
      {"network_subnet_mask", std::string(kPunctuation)},
      {"network_gateway_address", "a b"},
      {"network_pridns_address", "_void_"},
      {"network_secdns_address", "_void_"},
      {"network_pppoe_id", "2"},
  };
  for (const auto& [name, value] : fields) {
    EXPECT_THAT(phone().shell(std::string("vhttpGetDataWithName \"") + name + '"'),
                StartsWith("value = \"" + value + "\"\n"))
        << name;
  }
  EXPECT_THAT(phone().shell(R"(vhttpGetDataWithName "network_mod")"), StartsWith("value = 0 "));
}

TEST_F(Web, AWrongLoginIsAnsweredASecondLateWhileOthersAreServed) {
  lab::TcpClient guesser(host, kWebServer);
  guesser.send("GET / HTTP/1.0\r\nAuthorization: Basic YWRtaW46dG92ZQ==\r\n\r\n");  // admin:tove
  lab.run(100ms);
  EXPECT_THAT(ask("GET / HTTP/1.0\r\n\r\n"), StartsWith("HTTP/1.0 401 ")) << "no login yet";
  EXPECT_THAT(get("/"), StartsWith("HTTP/1.0 200 "));
  lab.run(700ms);
  EXPECT_EQ(guesser.received(), "");
  lab.run(300ms);
  EXPECT_THAT(guesser.received(), StartsWith("HTTP/1.0 401 "));
  EXPECT_TRUE(guesser.has_ended());
}

TEST_F(Web, GuessesInParallelAreAnsweredNoFaster) {
  std::vector<std::unique_ptr<lab::TcpClient>> guessers;
  for (int i = 0; i < 40; ++i) {
    guessers.push_back(std::make_unique<lab::TcpClient>(host, kWebServer));
    guessers.back()->send("GET / HTTP/1.0\r\nAuthorization: Basic Og==\r\n\r\n");
  }
  lab.run(2500ms);
  const auto answered = std::ranges::count_if(guessers, [](const auto& guesser) {
    return guesser->received().starts_with("HTTP/1.0 401 ");
  });
  EXPECT_GT(answered, 0);
  EXPECT_LE(answered, 24) << "at most eight guesses a second";
  // Eight are held back for a second, and the next eight for a second after them.
  EXPECT_LE(answered, 16);
}

TEST_F(Web, AClientThatTricklesItsRequestIsDroppedTenSecondsAfterItCame) {
  lab::TcpClient slow(host, kWebServer);
  slow.send("G");
  lab.run(8s);
  slow.send("E");
  lab.run(1900ms);
  EXPECT_FALSE(slow.has_ended());
  lab.run(300ms);
  EXPECT_TRUE(slow.has_ended());
  EXPECT_THAT(get("/"), StartsWith("HTTP/1.0 200 "));
}

// A client that leaves before its request is whole is let go at once, and the next one served.
TEST_F(Web, AClientThatLeavesInTheMiddleOfItsRequestIsLetGoAtOnce) {
  lab::TcpClient leaving(host, kWebServer);
  leaving.send("GET / HT");
  lab.run(100ms);
  leaving.close();
  lab.run(100ms);
  lab::TcpClient next(host, kWebServer);
  next.send("GET / HTTP/1.0\r\n" + kUser + "\r\n");
  EXPECT_TRUE(lab.run_until([&] { return next.has_ended(); }, 1s));
  EXPECT_THAT(next.received(), StartsWith("HTTP/1.0 200 OK\r\n"));

  // One that drops its connection is seen on the console.
  lab::TcpClient dropping(host, kWebServer);
  dropping.send("GET / HT");
  lab.run(100ms);
  phone().history().console.clear();
  dropping.reset();
  lab.run(100ms);
  EXPECT_TRUE(phone().has_printed("vhttpReadInputLine: read error\n"));
  EXPECT_THAT(get("/"), StartsWith("HTTP/1.0 200 "));
}

// The time that the server gives a client to take its answer ends with the answer: it does not
// cut the next client short.
TEST_F(Web, TheTimeToTakeAnAnswerEndsWithIt) {
  EXPECT_THAT(get("/"), StartsWith("HTTP/1.0 200 OK\r\n"));
  lab.run(5s);
  lab::TcpClient next(host, kWebServer);
  next.send("GET / HTTP/1.0\r\n");
  lab.run(7s);
  EXPECT_FALSE(next.has_ended());
  next.send(kUser + "\r\n");
  EXPECT_TRUE(lab.run_until([&] { return next.has_ended(); }, 1s));
  EXPECT_THAT(next.received(), StartsWith("HTTP/1.0 200 OK\r\n"));
}

TEST_F(Web, ASilentClientIsDroppedAfterTenSeconds) {
  lab::TcpClient silent(host, kWebServer);
  silent.send("GET / HT");
  lab.run(9900ms);
  EXPECT_FALSE(silent.has_ended());
  lab.run(300ms);
  EXPECT_TRUE(silent.has_ended());
  EXPECT_THAT(get("/"), StartsWith("HTTP/1.0 200 "));
}

// When the stack has no socket for a client, the client is dropped unanswered, and the server
// waits a tenth of a second before it takes the next.
TEST_F(Web, AClientWithoutASocketIsDroppedAndTheNextServedATenthOfASecondLater) {
  phone().shell("socketRefuse 1");
  phone().history().console.clear();
  lab::TcpClient dropped(host, kWebServer);
  lab::TcpClient next(host, kWebServer);
  next.send("GET / HTTP/1.0\r\n" + kUser + "\r\n");
  lab.run(90ms);
  EXPECT_TRUE(dropped.has_ended());
  EXPECT_EQ(dropped.received(), "");
  EXPECT_TRUE(phone().has_printed("HTTP : Accept failed ...\n"));
  EXPECT_EQ(next.received(), "");
  EXPECT_TRUE(lab.run_until([&] { return next.has_ended(); }, 1s));
  EXPECT_THAT(next.received(), StartsWith("HTTP/1.0 200 OK\r\n"));
}

// Without a socket to listen on, the server says so and ends; a later start serves.
class WebWithoutASocket : public Registered {};

TEST_F(WebWithoutASocket, SaysSoAndEndsAndALaterStartServes) {
  phone().shell("socketRefuse 1");
  phone().shell("vxhttp");
  lab.run(100ms);
  EXPECT_TRUE(phone().has_printed("HTTP: Can't get server socket\n"));
  EXPECT_THAT(phone().shell("i"), Not(HasSubstr("GW_HTTPD")));
  lab::TcpClient refused(host, kWebServer);
  lab.run(100ms);
  EXPECT_TRUE(refused.has_ended());
  EXPECT_EQ(refused.received(), "");

  phone().shell("vxhttp");
  lab::TcpClient served(host, kWebServer);
  served.send("GET / HTTP/1.0\r\n" + kUser + "\r\n");
  EXPECT_TRUE(lab.run_until([&] { return served.has_ended(); }, 1s));
  EXPECT_THAT(served.received(), StartsWith("HTTP/1.0 200 OK\r\n"));
}

TEST_F(Web, TheIndexPageShowsEachSettingInItsRow) {
  const std::string page = get("/");
  const std::pair<const char*, std::string> rows[] = {
      {"HXR SERVER IP ADDRESS", phone().setting("SYSTEM_IP").value()},
      {"PHONE NUMBER", "201"},
      {"MAC ADDRESS", "02-e0-a6-0a-0b-0c"},
      {"NETWORK MODE", phone().setting("NETWORK_MODE").value()},
      {"IP ADDRESS", "192.168.100.21"},
      {"SUBNET MASK", phone().setting("SUBNET_MASK").value()},
      {"GATEWAY ADDRESS", phone().setting("IPA_GATEWAY").value()},
      {"ADSL ID", "&lt;b&gt;&amp;UNKNOWN"},
  };
  for (const auto& [label, value] : rows) {
    EXPECT_THAT(page, HasSubstr(std::string(R"(<th scope="row">)") + label + "</th><td>" + value +
                                "</td>"));
  }
}

}  // namespace
}  // namespace tests
