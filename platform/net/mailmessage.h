/**
 * @file mailmessage.h
 * @brief Composes a plain-text Internet mail (RFC 5322 with MIME) in UTF-8.
 *
 * Header texts that are not plain ASCII become RFC 2047 encoded words; the text travels in
 * base64, so any character and any line survives every relay. Control characters in address
 * lists never reach a header line, so an outside value cannot add a header.
 */
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include <wx/string.h>

/// One mailbox of an address list.
struct CMailAddress
{
    wxString displayName; ///< may be empty
    std::string address;  ///< the addr-spec, e.g. "support@example.com"
};

/// What makes an address list unusable for the envelope.
enum class MailAddressFault
{
    None,
    ControlCharacter, ///< a control character anywhere in the list
    StrayBracket,     ///< a "<" or ">" that does not enclose the one address of an entry, or "<>"
    Blank,            ///< a blank inside an address
};

/// A plain-text message; set the fields, then Compose.
class CMailMessage
{
public:
    /// Longest line of base64 text in the body (RFC 2045).
    static constexpr size_t kBase64LineLength = 76;
    /// Most bytes of header text put in one encoded word, so that each stays within 75 characters.
    static constexpr size_t kEncodedWordBytes = 45;

    wxString from;    ///< the sender, "addr" or "Name <addr>"
    wxString to;      ///< recipients, separated by ";" or ","
    wxString cc;      ///< copy recipients
    wxString bcc;     ///< blind-copy recipients: envelope only, never a header
    wxString replyTo; ///< reply-to address; no header when empty
    wxString subject;
    wxString text; ///< line ends may be LF or CR LF

    /**
     * @brief Splits an address list at ";" and ","; blank entries are skipped.
     *
     * An entry is "addr", "<addr>" or "Name <addr>"; a comma or semicolon inside a quoted name
     * does not split. Control characters are dropped.
     */
    static std::vector<CMailAddress> ParseAddressList(const wxString& list);

    /**
     * @brief Checks that every address of a list can go into the envelope as it is.
     *
     * An entry is "addr", "<addr>" or "Name <addr>" (the name may be quoted and hold anything
     * but control characters). The address holds no blank, "<" or ">".
     * @param[in] list the address list
     * @param[out] entry the first faulty entry, trimmed (empty when none)
     * @return the first fault found, or None
     */
    static MailAddressFault CheckAddressList(const wxString& list, wxString& entry);

    /// @return the envelope recipients: to, cc and bcc, in that order
    std::vector<std::string> Recipients() const;

    /// @return the envelope sender's address (empty when from holds none)
    std::string Sender() const;

    /**
     * @brief The whole message, CR LF line ends, ready for DATA.
     * @param[in] date the Date header's time
     * @param[in] messageIdLeft the part of Message-ID before "@" (unique per message)
     */
    std::string Compose(std::time_t date, const std::string& messageIdLeft) const;

    /// @return @p text as a header value: unchanged when plain printable ASCII, otherwise
    ///         folded UTF-8 encoded words
    static std::string EncodeHeaderText(const wxString& text);

    /// @return @p bytes in base64, without line breaks
    static std::string Base64(const std::string& bytes);
};
