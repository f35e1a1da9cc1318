#include "input_format.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::tool {
namespace {

using namespace std::string_literals;

// The start of the description, up to the semicolon.
std::string format(const std::string& start) {
  const char* const description = foreignFormat(start);
  if (description == nullptr) return "JSON Lines";
  const std::string text = description;
  return text.substr(0, text.find(';'));
}

TEST(InputFormatTest, RecognisesEncodingsOtherThanUtf8) {
  const std::string wide = "it is UTF-16 or UTF-32 text";
  EXPECT_EQ(format("\xFF\xFE{\0"s), wide);
  EXPECT_EQ(format("\xFE\xFF\0{"s), wide);
  EXPECT_EQ(format("{\0\"\0"s), wide);
  EXPECT_EQ(format("\0{\0\""s), wide);
  EXPECT_EQ(format("\xFF\xFE\0\0{\0\0\0"s), wide);
}

TEST(InputFormatTest, RecognisesOtherJson) {
  EXPECT_EQ(format("[{\"id\":\"a\"},"), "it is a JSON array");
  EXPECT_EQ(format("\xEF\xBB\xBF \n [\n {"), "it is a JSON array");
  EXPECT_EQ(format("{\n  \"id\": \"a\"\n}\n"), "it is JSON over several lines");
  EXPECT_EQ(format("\n{ \r\n\n\t\"id\""), "it is JSON over several lines");
}

TEST(InputFormatTest, RecognisesCsv) {
  EXPECT_EQ(format("id,product,price\n1,2,3\n"), "it is CSV");
  EXPECT_EQ(format("\"id\";\"product id\"\r\n"), "it is CSV");
  EXPECT_EQ(format("a\tb\n"), "it is CSV");
}

TEST(InputFormatTest, RecognisesXmlAndHtml) {
  EXPECT_EQ(format("<?xml version=\"1.0\"?>\n<plist>\n"), "it is XML or HTML");
  EXPECT_EQ(format("\n<!DOCTYPE html><html>"), "it is XML or HTML");
}

TEST(InputFormatTest, RecognisesReceipts) {
  const std::string receipt = "it is an app receipt";
  EXPECT_EQ(format("\x30\x82\x15\x3f\x06\x09"), receipt);
  EXPECT_EQ(format("MIITtgYJKoZIhvcNAQcCoIITpzCCE6MCAQExCzAJBgUrDgMCGgUAMIIDVwYJKoZI"), receipt);
  EXPECT_EQ(format("-----BEGIN PKCS7-----\nMIIT"), receipt);
  EXPECT_EQ(format("Receipt: of a device\n-----BEGIN PKCS7-----\nMIIT"), receipt);
  EXPECT_EQ(format("MIITtgYJKoZIhvcNAQcCoIITpzCCE6MCAQExCzAJBgUrDgMCGgUAMIIDVwYJ-_ZI"), receipt);
  EXPECT_EQ(foreignFormat("{\"id\":\"-----BEGIN PKCS7-----\"}\n"), nullptr);
}

TEST(InputFormatTest, RecognisesCertificatesAndKeys) {
  const std::string pem = "it is a certificate or a key in PEM";
  EXPECT_EQ(format("-----BEGIN CERTIFICATE-----\nMIIT"), pem);
  EXPECT_EQ(format("subject=a\n-----BEGIN TRUSTED CERTIFICATE-----\n"), pem);
  EXPECT_EQ(format("-----BEGIN RSA PRIVATE KEY-----\n"), pem);
}

TEST(InputFormatTest, RecognisesBinaryData) {
  EXPECT_EQ(format("\x7F\x45LF\x02\x01\x01\0\0"s), "it is binary data");
  EXPECT_EQ(format("abc\0def\n"s), "it is binary data");
  EXPECT_EQ(format("\x89PNG\r\n\x1A\n"), "it is binary data");
  EXPECT_EQ(format("%PDF-1.4\n"), "it is binary data");
  EXPECT_EQ(format("PK\x03\x04\x14"), "it is an archive or compressed");
  EXPECT_EQ(format("BZh9"), "it is an archive or compressed");
}

TEST(InputFormatTest, LeavesSingleBrokenLinesAlone) {
  for (const char* const start : {"",
                                  "\n\n",
                                  "[",
                                  "[1]\n",
                                  "[]\n{}\n",
                                  "[[{",
                                  "{\n",
                                  "{\n{\"id\":\"a\"}\n",
                                  "{}",
                                  "{\"id\":\"a\"}\n",
                                  "{",
                                  "{ ",
                                  "{\"id\":\"a\",\n",
                                  "{x\n{}\n",
                                  "text\n{}\n",
                                  "\"a,b\": 1\n",
                                  "a,b",
                                  "1\n",
                                  "MII\n",
                                  "warning: x, y\n",
                                  "\xEF\xBB\xBF{}\n",
                                  "}\n",
                                  "x{\n"}) {
    EXPECT_EQ(format(start), "JSON Lines") << start;
  }
  EXPECT_EQ(format("{\"id\":\0}\n"s), "JSON Lines");
}

}  // namespace
}  // namespace qel::tool
