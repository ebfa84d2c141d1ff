#pragma once

#include "TempDir.h"

#include <wx/string.h>

#include <linux/capability.h>
#include <string>
#include <vector>

/// The data file of one note, "Hello\nworld", in the file's own form.
extern const std::string workedExample;

std::string ReadBytes(const wxString& path);
void WriteBytes(const wxString& path, const std::string& bytes);
/// The permission bits of the file at `path`; -1 when there is none.
int FileMode(const wxString& path);
/// The names of the files in `dir`, hidden ones too, sorted.
std::vector<wxString> Listing(const wxString& dir);
/// A record in the data file's form, for files the tests write by hand.
std::string Record(const std::string& rect, const std::string& colours, const std::string& flags,
                   const std::string& font, const std::string& text);

/// A data home of the test's own ($XDG_DATA_HOME for as long as it lives), where the per-user
/// data file goes.
class DataHome
{
public:
    DataHome();
    const wxString& Path() const { return home.Path(); }
    wxString UserDir() const { return Path() + "/BrightfoldNorvale/15"; }
    wxString UserFile() const { return UserDir() + "/norvale.bin"; }
    /// Writes the per-user data file, making its folder.
    void PlaceUserFile(const std::string& bytes) const;
    /// A stand-in for the program's own file, in a folder of this home's own (which exists),
    /// and the data file beside it, which would take the place of the per-user one.
    wxString Program() const { return Path() + "/bin/norvale"; }
    wxString ProgramFile() const { return Path() + "/bin/norvale.bin"; }
    /// The data file beside the test program itself, where the application's own start looks.
    static wxString BesideTestProgram();

private:
    TempDir home;
};

/// While it lives, the process may read only what file permissions let it, also as root: the
/// capabilities that let root read any file are lowered, and raised again at the end.
class WithoutReadOverride
{
public:
    WithoutReadOverride();
    ~WithoutReadOverride();
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
};
