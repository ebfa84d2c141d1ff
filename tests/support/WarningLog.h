#pragma once

#include <wx/log.h>

#include <vector>

/// Keeps the warnings logged while it is the active log target.
class WarningLog : public wxLog
{
public:
    std::vector<wxString> warnings;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Warning)
            warnings.push_back(message);
    }
};
