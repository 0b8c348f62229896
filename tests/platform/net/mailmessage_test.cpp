/*
 * Checks CMailMessage's static helpers and Compose with fixed input and no network. Address lists
 * are parsed into mailboxes. Header text is either left alone or turned into folded UTF-8 Base64
 * encoded words. A composed message carries MIME headers and a Base64 body, while Bcc addresses
 * reach only the envelope through Recipients.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "net/mailmessage.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace
{
// Keeps only the address of each parsed mailbox, so the expectations below ignore display names.
std::vector<std::string> Addresses(const wxString& list)
{
    std::vector<std::string> out;
    for (const auto& mailbox : CMailMessage::ParseAddressList(list))
        out.push_back(mailbox.address);
    return out;
}
} // namespace

TEST(CMailMessage, AddressListsSplitAtSemicolonsAndCommas)
{
    EXPECT_THAT(Addresses("a@x.it;b@y.it"), ElementsAre("a@x.it", "b@y.it"));
    EXPECT_THAT(Addresses(" a@x.it , b@y.it ;"), ElementsAre("a@x.it", "b@y.it"));
    EXPECT_THAT(Addresses("a@x.it,;"), ElementsAre("a@x.it"));
    // The comma inside the quoted name does not split the list, and the bracketed address is taken
    // rather than the name.
    EXPECT_THAT(Addresses("\"Rossi, Mario\" <m@x.it>; <n@y.it>"), ElementsAre("m@x.it", "n@y.it"));
    // A list made only of separators yields no mailboxes, not one empty address.
    EXPECT_THAT(Addresses(";"), ElementsAre());
    // No control character reaches an envelope address.
    EXPECT_THAT(Addresses("a@x.it\r\n; b@\ry.it"), ElementsAre("a@x.it", "b@y.it"));
    const auto named = CMailMessage::ParseAddressList("\"Rossi, Mario\" <m@x.it>");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].displayName, "Rossi, Mario");
}

TEST(CMailMessage, HeaderTextIsEncodedOnlyWhenNotPlainAscii)
{
    EXPECT_EQ(CMailMessage::EncodeHeaderText("Nuova versione db ACME"), "Nuova versione db ACME");
    EXPECT_EQ(CMailMessage::EncodeHeaderText(wxString::FromUTF8("Caff\xC3\xA8")), "=?UTF-8?B?Q2FmZsOo?=");
    // A line break can never start a header of its own.
    EXPECT_EQ(CMailMessage::EncodeHeaderText("a\r\nBcc: x@y"), "=?UTF-8?B?YQ0KQmNjOiB4QHk=?=");
    // Long texts fold into words of at most 75 characters without splitting a character.
    wxString longText;
    for (int i = 0; i < 40; ++i)
        longText += wxString::FromUTF8("\xC3\xA0");
    // 40 two-byte characters make 80 UTF-8 bytes. The =?UTF-8?B? prefix and ?= suffix take 12 of
    // the 75 characters, which leaves at most 63 Base64 characters, or 45 bytes, per word, so the
    // text needs exactly two words.
    const std::string encoded = CMailMessage::EncodeHeaderText(longText);
    size_t start = 0;
    int words = 0;
    while (start < encoded.size())
    {
        size_t end = encoded.find("\r\n ", start);
        const std::string word = encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LE(word.size(), 75u) << word;
        EXPECT_EQ(word.rfind("=?UTF-8?B?", 0), 0u) << word;
        ++words;
        // Each fold is the three characters CR, LF and blank, so the next word starts three past
        // the separator.
        start = end == std::string::npos ? encoded.size() : end + 3;
    }
    EXPECT_EQ(words, 2);
}

TEST(CMailMessage, ComposeWritesMimeHeadersAndBase64TextWithoutBcc)
{
    CMailMessage message;
    message.from = "Varnholt <noreply@varnholt.example>";
    message.to = "support@varnholt.example";
    message.cc = "copy@x.it";
    message.bcc = "hidden@x.it";
    message.subject = "Oggetto";
    message.text = "riga 1\nriga 2";
    // A time of 0 makes the Date header the epoch, and a fixed id lets the Message-ID be compared
    // exactly.
    const std::string data = message.Compose(0, "id1");
    EXPECT_EQ(data.rfind("Date: Thu, 01 Jan 1970 00:00:00 +0000\r\n", 0), 0u);
    EXPECT_THAT(data, HasSubstr("\r\nFrom: \"Varnholt\" <noreply@varnholt.example>\r\n"));
    EXPECT_THAT(data, HasSubstr("\r\nTo: support@varnholt.example\r\nCc: copy@x.it\r\n"));
    EXPECT_THAT(data, HasSubstr("\r\nMessage-ID: <id1@varnholt.example>\r\n"));
    EXPECT_THAT(data, HasSubstr("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_THAT(data, Not(HasSubstr("hidden")));
    EXPECT_THAT(data, Not(HasSubstr("Reply-To")));
    // The text's lone LF is expected as CR LF inside the Base64 body.
    EXPECT_THAT(data, HasSubstr("\r\n\r\n" + CMailMessage::Base64("riga 1\r\nriga 2") + "\r\n"));
    // Bcc is left out of the composed data but still appears, after To and Cc, among the envelope
    // recipients.
    EXPECT_THAT(message.Recipients(), ElementsAre("support@varnholt.example", "copy@x.it", "hidden@x.it"));
    EXPECT_EQ(message.Sender(), "noreply@varnholt.example");
}

TEST(CMailMessage, Base64MatchesTheStandardVectors)
{
    EXPECT_EQ(CMailMessage::Base64(""), "");
    // One input byte gives two padding signs, two bytes give one, and three give none.
    EXPECT_EQ(CMailMessage::Base64("f"), "Zg==");
    EXPECT_EQ(CMailMessage::Base64("fo"), "Zm8=");
    EXPECT_EQ(CMailMessage::Base64("foo"), "Zm9v");
    EXPECT_EQ(CMailMessage::Base64("foobar"), "Zm9vYmFy");
}
