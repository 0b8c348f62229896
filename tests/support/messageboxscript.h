/**
 * @file messageboxscript.h
 * @brief Records every message box of a test and answers from a script.
 */
#pragma once

#include <deque>
#include <vector>

#include "core/messagebox.h"

/// Installs itself as the message-box handler for its lifetime; restores the previous one after.
class CMessageBoxScript
{
public:
    CMessageBoxScript();
    ~CMessageBoxScript();
    CMessageBoxScript(const CMessageBoxScript&) = delete;
    CMessageBoxScript& operator=(const CMessageBoxScript&) = delete;

    /// @brief Queues the answer to the next unanswered box; boxes past the script get their default.
    void Answer(int answer) { m_answers.push_back(answer); }

    /// @return every box shown so far, in order.
    const std::vector<MessageBoxRequest>& Boxes() const { return m_boxes; }

    /// @return the texts of every box shown so far, in order.
    std::vector<wxString> Texts() const;

private:
    MessageBoxHandler m_previous;
    std::deque<int> m_answers;
    std::vector<MessageBoxRequest> m_boxes;
};
