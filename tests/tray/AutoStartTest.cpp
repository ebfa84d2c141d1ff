/*
 * Checks the desktop entry that SetAutoStartEntry writes and IsAutoStartEnabled judges, and the
 * quoting of a program path for it. The fixture points XDG_CONFIG_HOME at a folder of its own and
 * records warnings, so its tests compare files on disk and the log. An Exec value is read back by
 * parsers written here, from ReadEntry through UnescapeValue to ParseExecLine; the last two add a
 * test failure for malformed input. The tests of QuoteExecArgument and ExecPathProblem touch no
 * files.
 */
#include "tray/AutoStart.h"

#include "WarningLog.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
std::string ReadFile(const std::string& path)
{
    // A missing file reads as empty text.
    std::ifstream file(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> ListDir(const std::string& dir)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list. Names come in readdir's order, unsorted.
    if (DIR* handle = opendir(dir.c_str()))
    {
        while (const dirent* entry = readdir(handle))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(handle);
    }
    return names;
}

/// Undoes the string escapes of a desktop-entry value (\s \n \t \r \\); any other escape is
/// invalid and fails the test.
std::string UnescapeValue(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] != '\\')
        {
            out += value[i];
            continue;
        }
        // Steps on to the character after the backslash; without this check a value ending there
        // would be read past its end.
        if (++i == value.size())
        {
            ADD_FAILURE() << "value ends in a lone backslash: " << value;
            break;
        }
        switch (value[i])
        {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            ADD_FAILURE() << "invalid escape \\" << value[i] << " in " << value;
        }
    }
    return out;
}

/// Splits an Exec line, its string escapes undone, into its arguments the way a desktop
/// session does: double-quoted arguments whose backslash escapes only " ` $ and \, then the
/// field code %% for a literal percent sign. Anything the rules leave undefined fails.
std::vector<std::string> ParseExecLine(const std::string& line)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size())
    {
        if (line[i] == ' ')
        {
            ++i;
            continue;
        }
        std::string arg;
        if (line[i] == '"')
        {
            for (++i; i < line.size() && line[i] != '"'; ++i)
            {
                // Inside quotes these two must follow a backslash. An escaped one never gets here,
                // because the step below has already moved past its backslash.
                if (line[i] == '`' || line[i] == '$')
                    ADD_FAILURE() << "unescaped " << line[i] << " in " << line;
                if (line[i] == '\\')
                {
                    if (++i == line.size() ||
                        std::string("\"`$\\").find(line[i]) == std::string::npos)
                        ADD_FAILURE() << "undefined backslash escape in " << line;
                }
                // Adds a plain character or the one after a backslash, so \$ gives $. After a
                // backslash that ends the line, i is at the end and there is nothing to add.
                if (i < line.size())
                    arg += line[i];
            }
            if (i == line.size())
                ADD_FAILURE() << "unterminated quote in " << line;
            // Steps over the closing quote.
            ++i;
        }
        else
        {
            for (; i < line.size() && line[i] != ' '; ++i)
            {
                // Without quotes these characters are reserved, so a path holding one passes only
                // if it was quoted.
                if (std::string("\"'\\><~|&;$*?#()`\t\n").find(line[i]) != std::string::npos)
                    ADD_FAILURE() << "reserved character outside quotes in " << line;
                arg += line[i];
            }
        }
        // Percent signs are handled after the quotes are gone, so they count inside quotes too:
        // 100%% becomes 100%, while %f fails as a field code.
        std::string expanded;
        for (std::size_t k = 0; k < arg.size(); ++k)
        {
            expanded += arg[k];
            if (arg[k] != '%')
                continue;
            if (k + 1 < arg.size() && arg[k + 1] == '%')
                ++k;
            else
                ADD_FAILURE() << "field code in " << line;
        }
        args.push_back(expanded);
    }
    return args;
}

/// Splits an Exec value as the entry holds it: string escapes first, then ParseExecLine.
std::vector<std::string> ParseExec(const std::string& value)
{
    // The order matters. A stored "/tmp/\\$HOME" first becomes "/tmp/\$HOME" and then the argument
    // /tmp/$HOME; split first, the doubled backslash would collapse and leave the $ unescaped.
    return ParseExecLine(UnescapeValue(value));
}

/// The keys of the [Desktop Entry] group, values as written.
std::map<std::string, std::string> ReadEntry(const std::string& text)
{
    std::map<std::string, std::string> keys;
    bool inMainGroup = false;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        // The last line may lack a line feed; start then lands past the end and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // A header of another group ends the main one, so keys of a later action group are not
        // mixed in. Keys split at the first =, so a value may hold more of them, and a repeated
        // key keeps its last value.
        if (!line.empty() && line[0] == '[')
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

std::string RunningExecutable()
{
    char resolved[PATH_MAX];
    // Resolves the link to the real path of the running process, here the test program, which is
    // what a written entry must start.
    return realpath("/proc/self/exe", resolved) ? resolved : "";
}

/// A private, empty $XDG_CONFIG_HOME (not created yet) and a log that records warnings.
class AutoStartTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An array, not a pointer to a literal, since mkdtemp writes the final name into it.
        char base[] = "/tmp/norvale-autostart-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        root = base;
        configHome = root + "/config";
        // Remembers whether the variable was set at all, so that TearDown can tell an empty value
        // from none.
        hadConfigHome = wxGetEnv("XDG_CONFIG_HOME", &savedConfigHome);
        wxSetEnv("XDG_CONFIG_HOME", configHome);
        autostartDir = configHome + "/autostart";
        entryPath = autostartDir + "/norvale.desktop";
        previousLog = wxLog::SetActiveTarget(&log);
    }

    void TearDown() override
    {
        // The previous target goes back first, as log is destroyed with the fixture and must not
        // stay active.
        wxLog::SetActiveTarget(previousLog);
        if (hadConfigHome)
            wxSetEnv("XDG_CONFIG_HOME", savedConfigHome);
        else
            wxUnsetEnv("XDG_CONFIG_HOME");
        wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    }

    void PutEntry(const std::string& text)
    {
        // The results are ignored: on a second call the folders exist already, and WriteFile
        // replaces the old text.
        mkdir(configHome.c_str(), 0700);
        mkdir(autostartDir.c_str(), 0700);
        WriteFile(entryPath, text);
    }

    std::string root, configHome, autostartDir, entryPath;
    WarningLog log;

private:
    wxLog* previousLog = nullptr;
    bool hadConfigHome = false;
    wxString savedConfigHome;
};

TEST_F(AutoStartTest, SwitchingOnCreatesMissingFoldersAndStartsTheRunningProgram)
{
    ASSERT_FALSE(IsAutoStartEnabled());

    SetAutoStartEntry(true);

    EXPECT_TRUE(IsAutoStartEnabled());
    EXPECT_TRUE(log.warnings.empty());
    struct stat info;
    ASSERT_EQ(stat(autostartDir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The temporary file of the atomic write is gone.
    EXPECT_EQ(ListDir(autostartDir), std::vector<std::string>{"norvale.desktop"});

    const std::string text = ReadFile(entryPath);
    EXPECT_EQ(text.substr(0, text.find('\n')), "[Desktop Entry]");
    auto keys = ReadEntry(text);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Norvale");
    // The icon the package installs, under the id the launcher's entry uses.
    EXPECT_EQ(keys["Icon"], "app.norvale.Norvale");
    EXPECT_FALSE(keys["Comment"].empty());
    // Uses count, since keys["Hidden"] would insert the key it looks for.
    EXPECT_EQ(keys.count("Hidden"), 0u);
    EXPECT_EQ(ParseExec(keys["Exec"]), std::vector<std::string>{RunningExecutable()});
}

TEST_F(AutoStartTest, EntryPointingElsewhereCountsAsOnIsDeletedThenRewritten)
{
    PutEntry("[Desktop Entry]\nType=Application\nName=Norvale\nExec=/old/place/norvale\n");
    EXPECT_TRUE(IsAutoStartEnabled());

    SetAutoStartEntry(false);
    EXPECT_FALSE(Exists(entryPath));
    EXPECT_FALSE(IsAutoStartEnabled());

    SetAutoStartEntry(true);
    EXPECT_EQ(ParseExec(ReadEntry(ReadFile(entryPath))["Exec"]),
              std::vector<std::string>{RunningExecutable()});
    EXPECT_TRUE(log.warnings.empty());
}

TEST_F(AutoStartTest, SwitchingOffWithoutAnEntryChangesNothing)
{
    SetAutoStartEntry(false);
    EXPECT_FALSE(Exists(configHome)) << "switching off must not create folders";

    // Leaves the autostart folder in place but empty, the second state in which there is no entry
    // to delete.
    PutEntry("");
    unlink(entryPath.c_str());
    SetAutoStartEntry(false);
    EXPECT_TRUE(ListDir(autostartDir).empty());
    EXPECT_TRUE(log.warnings.empty());
}

TEST_F(AutoStartTest, HiddenTrueInTheMainGroupSwitchesTheEntryOff)
{
    // Hidden counts with spaces around the =, with CRLF line ends and without a final line feed.
    // It does not count as part of a longer key or in another group, and an empty file is still an
    // entry that is on.
    const struct
    {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nExec=norvale\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\nExec=norvale\n", false},
        {"[Desktop Entry]\r\nExec=norvale\r\nHidden=true\r\n", false},
        {"# comment\n[Desktop Entry]\nExec=norvale\nHidden=true", false},
        {"[Desktop Entry]\nExec=norvale\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=norvale\nX-Hidden=true\n", true},
        {"[Desktop Entry]\nExec=norvale\n[Desktop Action quit]\nHidden=true\n", true},
        {"", true},
    };
    for (const auto& c : cases)
    {
        PutEntry(c.text);
        EXPECT_EQ(IsAutoStartEnabled(), c.enabled) << c.text;
    }

    // A hidden entry is replaced by a visible one when switched on, and deleted when off.
    PutEntry("[Desktop Entry]\nExec=norvale\nHidden=true\n");
    SetAutoStartEntry(true);
    EXPECT_TRUE(IsAutoStartEnabled());
    PutEntry("[Desktop Entry]\nExec=norvale\nHidden=true\n");
    SetAutoStartEntry(false);
    EXPECT_FALSE(Exists(entryPath));
}

TEST_F(AutoStartTest, FailuresAreWarningsAndLeaveNoTemporaryFile)
{
    // The autostart folder is taken by a file: the folder cannot be made.
    mkdir(configHome.c_str(), 0700);
    // With a plain file in the folder's place, no entry can exist below it.
    WriteFile(autostartDir, "");
    SetAutoStartEntry(true);
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_FALSE(IsAutoStartEnabled());
    unlink(autostartDir.c_str());

    // The entry's name is taken by a folder: the rename fails, and so does removal.
    log.warnings.clear();
    mkdir(autostartDir.c_str(), 0700);
    mkdir(entryPath.c_str(), 0700);
    SetAutoStartEntry(true);
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_FALSE(IsAutoStartEnabled());
    // The one name left is the folder made above, so the failed rename left no temporary file
    // beside it.
    EXPECT_EQ(ListDir(autostartDir), std::vector<std::string>{"norvale.desktop"});
    SetAutoStartEntry(false);
    // The log was not cleared in between: one warning from switching on, one from switching off.
    EXPECT_EQ(log.warnings.size(), 2u);
    for (const wxString& warning : log.warnings)
        EXPECT_TRUE(warning.Contains(autostartDir)) << warning;
}

TEST(QuoteExecArgument, EveryPathComesBackAsOneExactArgument)
{
    // Covers what the quoting must get right: a final backslash must not escape the closing quote,
    // and \s or \n in a path are a backslash and a letter, not an escape.
    const std::string paths[] = {
        "/usr/bin/norvale",
        "/opt/My Apps/norvale",
        "/tmp/say \"hi\"/norvale",
        "/tmp/$HOME/norvale",
        "/tmp/`id`/norvale",
        "/tmp/back\\slash/norvale",
        "/tmp/ends in a backslash\\",
        "/tmp/\\\"$`\\\\/norvale",
        "/tmp/it's;here&now|(x)*?#~<>/norvale",
        "/tmp/\\s\\n\\t\\r/norvale",
        "/tmp/n\xc3\xb6te \xe3\x83\x8e\xe3\x83\xbc\xe3\x83\x88/norvale",
        " /leading and trailing space ",
    };
    for (const std::string& path : paths)
    {
        const wxString argument = wxString::FromUTF8(path.c_str());
        EXPECT_TRUE(ExecPathProblem(argument).empty()) << path;
        // The argument has no string escapes applied yet, so it goes to ParseExecLine; ParseExec
        // would undo a layer that is not there.
        const std::string line = QuoteExecArgument(argument).utf8_string();
        EXPECT_EQ(ParseExecLine(line), std::vector<std::string>{path}) << line;
    }
}

TEST(ExecPathProblem, NamesWhatNoDesktopSessionCanStart)
{
    // The c1 row is U+0085 in UTF-8, a control character beyond ASCII. A percent sign is refused
    // wherever it stands, although ParseExecLine would accept a doubled one.
    const struct
    {
        const char* path;
        const char* problem;
    } cases[] = {
        {"/tmp/two\nlines/norvale", "control character"},
        {"/tmp/trailing\n", "control character"},
        {"/tmp/tab\there/norvale", "control character"},
        {"/tmp/cr\rhere/norvale", "control character"},
        {"/tmp/bell\x07/norvale", "control character"},
        {"/tmp/delete\x7f/norvale", "control character"},
        {"/tmp/c1\xc2\x85/norvale", "control character"},
        {"/tmp/100%/norvale", "percent sign"},
        {"/tmp/%f/norvale", "percent sign"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ExecPathProblem(wxString::FromUTF8(c.path)).Contains(c.problem)) << c.path;
}
} // namespace
