#include "engine/io/url_opener.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"

using engine::UrlOpener;

namespace {

TEST(UrlOpenerTest, OpensOnlyHttpAndHttpsAddressesWithAHost) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=x", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/Path", true},
      {"hTtP://example.org:8080/", true},
      {"https://user@example.org/", true},
      {"https://[::1]/", true},
      {"", false},
      {"https://", false},
      {"http:///path", false},
      {"https://:443/", false},
      {"https://user@/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"market://details?id=x", false},
      {"ftp://example.org/", false},
      {"httpx://example.org/", false},
      {" https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--flag", false},
      {"example.org", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> launched;
    UrlOpener opener;
    // Recording the address instead of launching anything lets the loop see both how often the
    // handler ran and what text it got.
    opener.set_handler([&](const std::string& url) { launched.push_back(url); });
    engine::log::Capture capture;
    EXPECT_EQ(opener.open(c.url), c.opened) << c.url;
    EXPECT_EQ(launched.size(), c.opened ? 1u : 0u) << c.url;
    EXPECT_EQ(capture.contains_error("refused to open"), !c.opened) << c.url;
    if (c.opened) {
      EXPECT_EQ(launched[0], c.url) << "handed over unchanged";
    }
  }
}

TEST(UrlOpenerTest, SecureAddressesAndEncodedQueryValues) {
  EXPECT_TRUE(UrlOpener::is_secure_web_address("https://play.google.com/store/apps/details"));
  EXPECT_TRUE(UrlOpener::is_secure_web_address("HTTPS://example.org"));
  EXPECT_FALSE(UrlOpener::is_secure_web_address("http://example.org"));
  EXPECT_FALSE(UrlOpener::is_secure_web_address("https://"));
  EXPECT_FALSE(UrlOpener::is_secure_web_address("market://details?id=x"));

  EXPECT_EQ(UrlOpener::encode_query_value("com.tintwise.game_1-a~"), "com.tintwise.game_1-a~");
  // Each reserved character becomes the hex of its byte, so & (0x26) gives %26, and a space gives
  // %20 rather than a plus sign.
  EXPECT_EQ(UrlOpener::encode_query_value("a&hl=en#x y/?%"), "a%26hl%3Den%23x%20y%2F%3F%25");
  // Encoding goes byte by byte: a two-byte UTF-8 letter gives two escapes, and the newline keeps
  // its leading zero as %0A.
  EXPECT_EQ(UrlOpener::encode_query_value("\xc3\xa9\n"), "%C3%A9%0A");
  EXPECT_EQ(UrlOpener::encode_query_value(""), "");
}

}  // namespace

// The log may be read by others: a password or a token in an address never reaches it.
TEST(UrlOpenerTest, AddressesAreLoggedWithoutUserInfoQueryValuesOrFragment) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:secret@example.org:8443/config.json?token=abc&v=2#frag",
       "https://example.org:8443/config.json?token=...&v=...#..."},
      {"http://me@example.org?key", "http://example.org?..."},
      {"https://example.org/a@b?x=1", "https://example.org/a@b?x=..."},
      {"https://example.org/", "https://example.org/"},
      {"/home/player/remote_config.json", "/home/player/remote_config.json"},
  };
  for (const auto& [url, logged] : cases) EXPECT_EQ(engine::UrlOpener::for_log(url), logged);
}
