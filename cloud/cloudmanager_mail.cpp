#include "cloud/cloudmanager.h"

#include <map>

#include "cloud/smtpmail.h"
#include "core/operationdeadline.h"

namespace
{
/// The table of the companies' mail settings and the RowKey of a company's entity.
constexpr const char* kMailConfigTable = "MAILCONFIG";
constexpr const char* kMailConfigRowKey = "00001";
} // namespace

int CCloudManager::SendMail(const wxString& to, const wxString& bcc, const wxString& body, const wxString& subject,
                            const wxString& cc)
{
    BeginOperation();
    if (to.empty())
        return Failed(int(kSendMailNoRecipient), wxS("no recipient"));
    // The settings read and the send share one deadline.
    const COperationDeadline deadline(OperationBudget());
    SMTPMail mailer;
    // A client of its own, always over HTTPS, whatever the start-up probe found.
    MyTable table(m_strAccount, m_strAccessKey, m_settings);
    table.SetTableName(wxString::FromUTF8(kMailConfigTable));
    const int read = table.GetEntity(m_strCompanyCode, wxString::FromUTF8(kMailConfigRowKey));
    if (read != 0)
        return Failed(read, wxS("the mail settings could not be read: ") + table.GetLastCause());
    std::map<wxString, int> index;
    for (int i = 0; i < table.GetEntityPropertyCount(); ++i)
        index.emplace(table.GetEntityPropertyName(i), i);
    const auto value = [&](const char* name) {
        const auto found = index.find(wxString::FromUTF8(name));
        return found == index.end() ? wxString() : table.GetEntityPropertyValue(found->second);
    };
    mailer.Configure(value("server"), value("user"), value("password"), value("from"));
    // Nobody is told how the send went: the callers report their own outcome.
    const int sent = mailer.SendMessage(to, bcc, body, subject, cc, value("reply"));
    if (sent != 0)
        return Failed(sent, wxString::Format(wxS("the mail server did not take the message (code %d)"), sent));
    return sent;
}
