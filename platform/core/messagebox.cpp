/*
 * Sends every message box through one handler kept in a function-local static. AfxMessageBox and
 * MessageBoxW only build a request for Show, which calls the handler or, when none is set, prints
 * to standard error and gives the default answer.
 */
#include "core/messagebox.h"

#include <cstdio>
#include <utility>

namespace
{
MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

wxString& AppName()
{
    static wxString name = wxS("Varnholt Tool");
    return name;
}

// Only the buttons part of the flags decides the answer. Yes/No and Yes/No/Cancel give No; e.g.
// MB_OKCANCEL | MB_ICONERROR masks to 1 and gives IDOK.
int DefaultAnswer(unsigned flags)
{
    switch (flags & MB_TYPEMASK)
    {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDNO;
    default:
        return IDOK;
    }
}

int Show(MessageBoxRequest request)
{
    if (const auto& handler = Handler())
        return handler(request);
    std::fprintf(stderr, "[%s] %s\n", request.caption.utf8_str().data(), request.text.utf8_str().data());
    return DefaultAnswer(request.flags);
}
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    return std::exchange(Handler(), std::move(handler));
}

void SetMessageBoxAppName(const wxString& name)
{
    AppName() = name;
}

wxString GetMessageBoxAppName()
{
    return AppName();
}

int AfxMessageBox(const wxString& text, unsigned flags)
{
    // Only this entry sets defaultIcon.
    return Show({text, AppName(), flags, true});
}

int MessageBoxW(void* /*owner*/, const wxString& text, const wxString& caption, unsigned flags)
{
    return Show({text, caption, flags});
}
