/*
 * Puts a lambda in place of the message-box handler; it records each request and takes its answer
 * from the front of the queued script. The destructor puts back the handler that was there before.
 */
#include "support/messageboxscript.h"

CMessageBoxScript::CMessageBoxScript()
{
    m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        m_boxes.push_back(request);
        if (!m_answers.empty())
        {
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        // Without a scripted answer, yes/no boxes get IDNO and every other kind gets IDOK.
        const unsigned buttons = request.flags & MB_TYPEMASK;
        return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDNO : IDOK;
    });
}

CMessageBoxScript::~CMessageBoxScript()
{
    SetMessageBoxHandler(std::move(m_previous));
}

std::vector<wxString> CMessageBoxScript::Texts() const
{
    std::vector<wxString> texts;
    for (const auto& box : m_boxes)
        texts.push_back(box.text);
    return texts;
}
