#include "qel/app_receipt.h"

#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/err.h>

#include <algorithm>
#include <string>

#include "receipt_maker.h"

namespace qel {
namespace {

using testing::attribute;
using testing::attributeSet;
using testing::base64Of;
using testing::element;
using testing::ia5Element;
using testing::integerElement;
using testing::kOctetStringTag;
using testing::kSequenceTag;
using testing::kSetTag;
using testing::ReceiptSigner;
using testing::utf8Element;

const std::string& content() {
  static const std::string kContent = attributeSet({attribute(2, utf8Element("com.example.app"))});
  return kContent;
}

const ReceiptSigner& signer() {
  static const ReceiptSigner kSigner;
  return kSigner;
}

const std::string& signedReceipt() {
  static const std::string kReceipt = signer().sign(content(), {});
  return kReceipt;
}

std::string bundleIdentifierOf(const std::string& bytes) {
  const AppReceiptResult result = readAppReceipt(bytes);
  if (const auto* const error = std::get_if<ReceiptError>(&result)) return error->message;
  return std::get<AppReceipt>(result).bundleIdentifier.value_or("absent");
}

// Returns signed data without signers and certificates: the same structure, but small, and of the
// same size every time, which signatures are not.
std::string unsignedReceipt(const char* bundleIdentifier = "com.example.app") {
  const std::string entry =
      attributeSet({attribute(1702, utf8Element("coins")), attribute(1703, utf8Element("1")),
                    attribute(1704, ia5Element("2024-03-15T10:00:05Z"))});
  const std::string receipt =
      attributeSet({attribute(2, utf8Element(bundleIdentifier)), attribute(17, entry)});
  const std::string oid = "\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07";
  constexpr unsigned char kExplicitTag = 0xA0;
  const std::string content = element(
      kSequenceTag, oid + "\x01" + element(kExplicitTag, element(kOctetStringTag, receipt)));
  const std::string signedData =
      integerElement(1) + element(kSetTag, "") + content + element(kSetTag, "");
  return element(kSequenceTag,
                 oid + "\x02" + element(kExplicitTag, element(kSequenceTag, signedData)));
}

// Returns "PATH, OFFSET: MESSAGE".
std::string failureOf(std::string_view bytes) {
  const AppReceiptResult result = readAppReceipt(bytes);
  const auto* const error = std::get_if<ReceiptError>(&result);
  if (error == nullptr) return "no failure";
  return error->path + ", " + std::to_string(error->offset) + ": " + error->message;
}

// Returns `text` with `end` after every `size` characters.
std::string wrapped(const std::string& text, std::size_t size, const std::string& end) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); i += size) lines += text.substr(i, size) + end;
  return lines;
}

TEST(AppReceiptTest, DerAndBerOfAnyDigestAreRead) {
  for (const EVP_MD* const digest : {EVP_sha1(), EVP_sha256()}) {
    for (const bool isIndefinite : {false, true}) {
      const std::string bytes =
          signer().sign(content(), {.digest = digest, .isIndefinite = isIndefinite});
      EXPECT_EQ(bundleIdentifierOf(bytes), "com.example.app");
    }
  }
}

TEST(AppReceiptTest, Base64IsReadWithAnyWhiteSpace) {
  const std::string text = base64Of(signedReceipt());
  for (const std::string& written : {text, wrapped(text, 76, "\n"), wrapped(text, 64, "\r\n"),
                                     wrapped(text, 5, "\t "), "\n  " + text + "\n"}) {
    EXPECT_EQ(bundleIdentifierOf(written), "com.example.app");
  }
}

TEST(AppReceiptTest, Base64IsReadWithAndWithoutPadding) {
  // Bundle identifiers of three lengths give texts that end with 0, 1 and 2 padding characters.
  std::size_t paddings = 0;
  for (const char* const identifier : {"a", "ab", "abc"}) {
    std::string text = base64Of(unsignedReceipt(identifier));
    EXPECT_EQ(bundleIdentifierOf(text), identifier);
    while (text.ends_with('=')) {
      text.pop_back();
      ++paddings;
    }
    EXPECT_EQ(bundleIdentifierOf(text), identifier);
  }
  EXPECT_EQ(paddings, 3U);
}

TEST(AppReceiptTest, ByteThatIsNotOfBase64IsNamed) {
  const std::string start = ", 0: expected a receipt in DER, BER or base64, found ";
  EXPECT_EQ(failureOf("<html>"), start + "<, which is not of base64");
  EXPECT_EQ(failureOf("~"), start + "~, which is not of base64");
  EXPECT_EQ(failureOf("\x89PNG"), start + "the byte 0x89, which is not of base64");
  EXPECT_EQ(failureOf("\x7F"), start + "the byte 0x7F, which is not of base64");
}

TEST(AppReceiptTest, Base64IsReadInBothAlphabets) {
  std::string text = base64Of(signedReceipt());
  ASSERT_NE(text.find_first_of("+/"), std::string::npos);
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  EXPECT_EQ(bundleIdentifierOf(text), "com.example.app");
}

TEST(AppReceiptTest, Base64IsReadInPem) {
  const std::string text = wrapped(base64Of(signedReceipt()), 64, "\n");
  const std::string first = "-----BEGIN PKCS7-----\n";
  const std::string last = "-----END PKCS7-----";
  EXPECT_EQ(bundleIdentifierOf(first + text + last), "com.example.app");
  EXPECT_EQ(bundleIdentifierOf("\n" + first + text + last + "\r\n\n"), "com.example.app");
  EXPECT_EQ(bundleIdentifierOf("Device: A1\n" + first + text + last), "com.example.app");
  EXPECT_EQ(failureOf(first + text),
            ", 0: expected PEM with a line that starts with -----END, found none");
  EXPECT_EQ(failureOf("-----BEGIN PKCS7-----END PKCS7-----"),
            ", 0: expected PEM with a line that starts with -----END, found none");
  EXPECT_EQ(failureOf(first + last), ", 0: expected SEQUENCE, found the end");
  const std::string pem = first + text + last + "\n";
  EXPECT_EQ(failureOf(pem + pem), ", " + std::to_string(pem.size()) +
                                      ": expected one receipt in PEM, found more behind it");
}

TEST(AppReceiptTest, BytesThatAreNoReceiptAreErrors) {
  EXPECT_EQ(failureOf(""), ", 0: expected a receipt, found nothing");
  EXPECT_EQ(failureOf(" \n"), ", 0: expected a receipt, found nothing");
  EXPECT_EQ(failureOf("TUl*"),
            ", 3: expected a receipt in DER, BER or base64, found *, which is not of base64");
  EXPECT_EQ(failureOf("TUlJ===="), ", 6: expected at most two = at the end of base64, found more");
  EXPECT_EQ(failureOf("TU=J"), ", 3: expected one receipt, found a digit behind the = at its end");
  EXPECT_EQ(
      failureOf("TUlJM"),
      ", 5: expected a receipt in DER, BER or base64, found a text that ends after the first of "
      "4 digits of base64");
  EXPECT_EQ(failureOf("a\n-----BEGIN CERTIFICATE-----\n"),
            ", 2: expected a receipt, found a certificate in PEM");
  EXPECT_EQ(failureOf("-----BEGIN PRIVATE KEY-----\n"),
            ", 0: expected a receipt, found a key in PEM");
  EXPECT_EQ(failureOf(std::string("\x30\x04\x30\x02\x05\x00", 6)),
            ", 2: expected the OBJECT IDENTIFIER that a CMS structure (RFC 5652) starts with, "
            "found constructed SEQUENCE of 2 bytes");
  // "MII" in base64.
  EXPECT_EQ(failureOf("TUlJ"),
            ", 0: expected an element of ASN.1, found a length of 73 bytes where 1 are left");
  EXPECT_EQ(failureOf("AgEF"), ", 0: expected SEQUENCE, found INTEGER of 1 bytes");
  EXPECT_EQ(
      failureOf(
          std::string("\x30\x0F\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02\xA0\x02\x05\x00", 17))
          .substr(0, 52),
      ", 0: expected a CMS structure (RFC 5652), found one ");
}

TEST(AppReceiptTest, LengthsPastTheEndAreErrors) {
  const std::string& whole = signedReceipt();
  EXPECT_EQ(failureOf(whole.substr(0, whole.size() - 1)),
            ", 0: expected an element of ASN.1, found a length of " +
                std::to_string(whole.size() - 4) + " bytes where " +
                std::to_string(whole.size() - 5) + " are left");
  EXPECT_EQ(failureOf("\x30\x84\x7F\xFF\xFF\xFF\x06"),
            ", 0: expected an element of ASN.1, found a length of 2147483647 bytes where 1 are "
            "left");
}

TEST(AppReceiptTest, BytesAfterTheReceiptAreAnErrorUnlessTheyAreWhiteSpace) {
  const std::string& whole = signedReceipt();
  EXPECT_EQ(bundleIdentifierOf(whole + "\r\n"), "com.example.app");
  EXPECT_EQ(failureOf(whole + "xy\n"),
            ", " + std::to_string(whole.size()) + ": expected the end, found 3 more bytes");
  EXPECT_EQ(bundleIdentifierOf(base64Of(whole + "xy")), "expected the end, found 2 more bytes");
}

// A signature and certificates would be most of a signed receipt. Without them, every value of
// every byte can be tried.
TEST(AppReceiptTest, EveryChangeOfAByteGivesAReceiptOrAnError) {
  const std::string whole = unsignedReceipt();
  ASSERT_EQ(bundleIdentifierOf(whole), "com.example.app");
  std::size_t errors = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    for (int change = 1; change < 256; ++change) {
      std::string changed = whole;
      changed[i] = static_cast<char>(changed[i] ^ change);
      const AppReceiptResult result = readAppReceipt(changed);
      const auto* const error = std::get_if<ReceiptError>(&result);
      if (error == nullptr) continue;
      ++errors;
      ASSERT_FALSE(error->message.empty()) << "byte " << i << ", xor " << change;
      ASSERT_LE(error->offset, whole.size()) << "byte " << i << ", xor " << change;
    }
  }
  EXPECT_GT(errors, 0U);
  EXPECT_LT(errors, whole.size() * 255);
}

TEST(AppReceiptTest, EveryTruncationIsAnError) {
  const std::string whole = unsignedReceipt();
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_NE(failureOf(whole.substr(0, size)), "no failure") << size;
  }
}

TEST(AppReceiptTest, OtherCmsStructuresAreErrors) {
  const auto encoded = [](CMS_ContentInfo* message) {
    unsigned char* bytes = nullptr;
    const int size = i2d_CMS_ContentInfo(message, &bytes);
    std::string text(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(size));
    OPENSSL_free(bytes);
    CMS_ContentInfo_free(message);
    return text;
  };
  BIO* const data = BIO_new_mem_buf("abc", 3);
  EXPECT_EQ(failureOf(encoded(CMS_data_create(data, CMS_BINARY))),
            ", 0: expected signed data, found pkcs7-data");
  BIO_free(data);
  EXPECT_EQ(failureOf(encoded(CMS_sign(nullptr, nullptr, nullptr, nullptr,
                                       CMS_DETACHED | CMS_PARTIAL | CMS_BINARY))),
            ", 0: expected signed data with its content, found none");
}

TEST(AppReceiptTest, ErrorsOfTheContentHaveItsPath) {
  EXPECT_EQ(failureOf(signer().sign("x", {})),
            "/content, 0: expected an element of ASN.1, found a broken or cut header");
}

TEST(AppReceiptTest, SizeIsLimited) {
  EXPECT_EQ(failureOf(std::string(kMaxReceiptSize + 1, 'A')),
            ", 67108864: expected at most 67108864 bytes, found 67108865");
}

TEST(AppReceiptTest, OpensslsErrorsOfTheCallerStay) {
  ERR_clear_error();
  ERR_raise(ERR_LIB_USER, 7);
  const auto before = ERR_peek_last_error();
  EXPECT_NE(failureOf("\x30\x03"), "no failure");
  EXPECT_FALSE(verifyReceiptSignature("\x30\x03", "").isVerified);
  EXPECT_EQ(ERR_peek_last_error(), before);
  ERR_clear_error();
}

}  // namespace
}  // namespace qel
