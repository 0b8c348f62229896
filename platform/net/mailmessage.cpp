/*
 * Builds the text of a plain-text UTF-8 mail and its envelope addresses from the fields of
 * CMailMessage. ParseAddressList splits address lists, and Recipients, Sender and the header
 * formatting all share it. CheckAddressList is a separate and stricter check of a list before
 * sending. Compose takes the Message-ID domain from the sender, writes the headers with encoded
 * words where a text is not plain ASCII, and base64-encodes the body after turning every line end
 * into CR LF.
 */
#include "net/mailmessage.h"

#include <algorithm>
#include <cstdio>

#include "core/rfc1123date.h"

namespace
{
// True for an empty text as well; any byte outside printable ASCII makes it false, including tab
// and every UTF-8 byte.
bool IsPlainAscii(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

// Keeps bytes of 0x80 and up, so UTF-8 sequences survive while C0 controls and DEL are removed.
std::string StripControls(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            out += c;
    return out;
}

// Only spaces and tabs count as blanks; an all-blank text gives an empty string.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Takes the last "<" and the last ">", so "Ann <a@x>" gives address "a@x" and name "Ann". Text
// after ">" is ignored, and backslash escapes inside the quotes stay as they are. Without a
// bracket pair, the whole trimmed entry is the address.
CMailAddress ParseMailbox(const std::string& entry)
{
    CMailAddress mailbox;
    const size_t open = entry.rfind('<');
    const size_t close = entry.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
    {
        mailbox.address = Trim(entry.substr(open + 1, close - open - 1));
        std::string name = Trim(entry.substr(0, open));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        mailbox.displayName = wxString::FromUTF8(name);
    }
    else
    {
        mailbox.address = Trim(entry);
    }
    return mailbox;
}

std::string FormatMailbox(const CMailAddress& mailbox)
{
    if (mailbox.displayName.empty())
        return mailbox.address;
    const std::string name = mailbox.displayName.utf8_string();
    std::string shown;
    if (IsPlainAscii(name))
    {
        shown = "\"";
        for (const char c : name)
        {
            if (c == '"' || c == '\\')
                shown += '\\';
            shown += c;
        }
        shown += "\"";
    }
    else
    {
        shown = CMailMessage::EncodeHeaderText(mailbox.displayName);
    }
    return shown + " <" + mailbox.address + ">";
}

// Entries are joined by a comma and a folded line break, so each mailbox after the first starts
// its own continuation line of the header.
std::string FormatList(const wxString& list)
{
    std::string out;
    for (const auto& mailbox : CMailMessage::ParseAddressList(list))
    {
        if (!out.empty())
            out += ",\r\n ";
        out += FormatMailbox(mailbox);
    }
    return out;
}

// Line ends become CR LF; a lone CR counts as a line end too.
std::string ToCrLf(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r')
        {
            out += "\r\n";
            // A CR followed by LF is one line end: "a\r\nb" stays as it is, while "a\rb\n" becomes
            // "a\r\nb\r\n".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
        else if (text[i] == '\n')
        {
            out += "\r\n";
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}
} // namespace

// The quote flag toggles on every " and the quote itself stays in the entry for ParseMailbox to
// strip. A separator inside quotes does not split, so "Lee, Ann" <a@x> stays one entry. Entries
// that yield an empty address are dropped.
std::vector<CMailAddress> CMailMessage::ParseAddressList(const wxString& list)
{
    const std::string text = StripControls(list.utf8_string());
    std::vector<CMailAddress> result;
    std::string entry;
    bool quoted = false;
    auto flush = [&] {
        const std::string trimmed = Trim(entry);
        if (!trimmed.empty())
        {
            CMailAddress mailbox = ParseMailbox(trimmed);
            if (!mailbox.address.empty())
                result.push_back(std::move(mailbox));
        }
        entry.clear();
    };
    for (const char c : text)
    {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ';' || c == ','))
        {
            flush();
            continue;
        }
        entry += c;
    }
    flush();
    return result;
}

MailAddressFault CMailMessage::CheckAddressList(const wxString& list, wxString& faulty)
{
    faulty.clear();
    const std::string text = list.utf8_string();
    // The whole list is rejected at its first control byte, before any entry is checked, and
    // faulty then holds the untrimmed list.
    for (const char c : text)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        {
            faulty = list;
            return MailAddressFault::ControlCharacter;
        }
    }
    MailAddressFault fault = MailAddressFault::None;
    // Only the first fault counts: once it is set, later entries return at once and faulty keeps
    // that first entry.
    auto check = [&](const std::string& raw) {
        const std::string entry = Trim(raw);
        if (entry.empty() || fault != MailAddressFault::None)
            return;
        // Brackets and blanks count only outside a quoted display name.
        std::string outside;
        bool quoted = false;
        for (const char c : entry)
        {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted)
                outside += c;
        }
        const size_t open = outside.find('<');
        std::string address;
        // Without "<" the whole entry is the address, so Ann a@x fails as Blank, and any ">" is
        // stray.
        if (open == std::string::npos)
        {
            if (outside.find('>') != std::string::npos)
                fault = MailAddressFault::StrayBracket;
            address = entry;
        }
        else
        {
            const size_t close = outside.find('>', open);
            // The "<" must pair with a ">" that ends the entry, and neither may repeat: "Ann <a@x>
            // z" and "<a<b>" are both stray brackets.
            if (close != outside.size() - 1 || outside.find('<', open + 1) != std::string::npos ||
                outside.find('>') != close)
                fault = MailAddressFault::StrayBracket;
            else
            {
                address = Trim(outside.substr(open + 1, close - open - 1));
                // "<>" leaves an empty address, which counts as a stray bracket.
                if (address.empty())
                    fault = MailAddressFault::StrayBracket;
            }
        }
        if (fault == MailAddressFault::None && address.find_first_of(" \t") != std::string::npos)
            fault = MailAddressFault::Blank;
        if (fault != MailAddressFault::None)
            faulty = wxString::FromUTF8(entry);
    };
    std::string entry;
    bool quoted = false;
    for (const char c : text)
    {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ';' || c == ','))
        {
            check(entry);
            entry.clear();
            continue;
        }
        entry += c;
    }
    check(entry);
    return fault;
}

std::vector<std::string> CMailMessage::Recipients() const
{
    std::vector<std::string> all;
    // Duplicates are kept; bcc appears only here and never in a header.
    for (const wxString* list : {&to, &cc, &bcc})
        for (const auto& mailbox : ParseAddressList(*list))
            all.push_back(mailbox.address);
    return all;
}

std::string CMailMessage::Sender() const
{
    const auto mailboxes = ParseAddressList(from);
    return mailboxes.empty() ? std::string() : mailboxes.front().address;
}

std::string CMailMessage::EncodeHeaderText(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    // Plain ASCII up to 900 bytes is returned unchanged, the empty text included; longer ASCII is
    // encoded as well.
    if (IsPlainAscii(bytes) && bytes.size() <= 900)
        return bytes;
    std::string out;
    size_t start = 0;
    while (start < bytes.size())
    {
        // 45 bytes give 60 base64 characters, and the "=?UTF-8?B?" and "?=" marks add 12, so a
        // word has 72 characters.
        size_t end = std::min(bytes.size(), start + kEncodedWordBytes);
        // Never split a UTF-8 sequence between two words.
        while (end < bytes.size() && end > start && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(bytes.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

// Each group of 3 bytes becomes 4 characters: "Man" gives "TWFu". A tail of one byte adds two
// characters and "==", and a tail of two bytes adds three characters and "=", e.g. "Ma" gives
// "TWE=".
std::string CMailMessage::Base64(const std::string& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3)
    {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == bytes.size())
    {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    }
    else if (i + 2 == bytes.size())
    {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string CMailMessage::Compose(std::time_t date, const std::string& messageIdLeft) const
{
    std::string domain = Sender();
    const size_t at = domain.rfind('@');
    domain = at == std::string::npos ? std::string("localhost") : domain.substr(at + 1);

    std::string message;
    auto header = [&message](const char* name, const std::string& value) {
        message += name;
        message += ": ";
        message += value;
        message += "\r\n";
    };
    header("Date", FormatRfc1123Date(static_cast<long long>(date), ERfc1123Zone::NumericUtc));
    header("From", FormatList(from));
    // To is always written, even when empty, while Cc and Reply-To appear only when they hold at
    // least one address.
    header("To", FormatList(to));
    if (!ParseAddressList(cc).empty())
        header("Cc", FormatList(cc));
    if (!ParseAddressList(replyTo).empty())
        header("Reply-To", FormatList(replyTo));
    header("Subject", EncodeHeaderText(subject));
    header("Message-ID", "<" + messageIdLeft + "@" + domain + ">");
    header("MIME-Version", "1.0");
    header("Content-Type", "text/plain; charset=UTF-8");
    header("Content-Transfer-Encoding", "base64");
    message += "\r\n";
    // Line ends are normalised before encoding, so the decoded text has CR LF lines. The base64 is
    // cut into 76-character lines, and an empty text gives no body line.
    const std::string body = Base64(ToCrLf(text.utf8_string()));
    for (size_t i = 0; i < body.size(); i += kBase64LineLength)
        message += body.substr(i, kBase64LineLength) + "\r\n";
    return message;
}
