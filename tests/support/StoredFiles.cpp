/*
 * Gives tests exact bytes on disk and surroundings of their own. The file helpers work in binary
 * mode, so the CRLF line ends that Record and the worked example spell out reach the disk and come
 * back unchanged. DataHome points the XDG folders at a temporary one, and WithoutReadOverride
 * makes file permissions count for a test that runs as root.
 */
#include "StoredFiles.h"

#include "platform/XdgPaths.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The 11 is the length of the text in bytes, its inner line feed included: 5 + 1 + 5.
const std::string workedExample = "1\r\n0\r\nArial,10,0,0,0,0\r\n0,0,0\r\n"
                                  "120,80,200,100\r\n255,255,192\r\n230,230,167\r\n0\r\n1\r\n"
                                  "Arial,10,0,0,0,0\r\n0,0,0\r\n11\r\nHello\nworld\r\n";

std::string ReadBytes(const wxString& path)
{
    // A file that cannot be opened reads as an empty string, just as an empty file does.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

int FileMode(const wxString& path)
{
    struct stat info;
    if (stat(path.utf8_string().c_str(), &info) != 0)
        return -1;
    // The mask keeps the set-user-ID, set-group-ID and sticky bits besides the nine permission
    // bits.
    return static_cast<int>(info.st_mode & 07777);
}

std::vector<wxString> Listing(const wxString& dir)
{
    std::vector<wxString> names;
    wxDir listing(dir);
    wxString name;
    for (bool more = listing.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = listing.GetNext(&name))
        names.push_back(name);
    // A directory gives its names in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Record(const std::string& rect, const std::string& colours, const std::string& flags,
                   const std::string& font, const std::string& text)
{
    return rect + "\r\n" + colours + "\r\n" + flags + "\r\n" + font + "\r\n" +
           std::to_string(text.size()) + "\r\n" + text + "\r\n";
}

DataHome::DataHome()
{
    wxSetEnv("XDG_DATA_HOME", home.Path());
    // What the program keeps of this machine's own goes here too, never into the tester's home.
    wxSetEnv("XDG_STATE_HOME", home.Path() + "/state");
    MakeDirs(Path() + "/bin", 0700);
}

void DataHome::PlaceUserFile(const std::string& bytes) const
{
    ASSERT_TRUE(MakeDirs(UserDir(), 0700));
    WriteBytes(UserFile(), bytes);
}

wxString DataHome::BesideTestProgram()
{
    return wxFileName(ExecutablePath()).GetPath() + "/norvale.bin";
}

WithoutReadOverride::WithoutReadOverride()
{
    syscall(SYS_capget, &header, saved);
    // Only the effective set is lowered. The permitted set keeps both capabilities, which is what
    // lets the destructor raise them again.
    __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header, lowered);
}

WithoutReadOverride::~WithoutReadOverride()
{
    syscall(SYS_capset, &header, saved);
}
