/*
 * Puts a parsed command to a Norvale that is already running and prints its answer.
 * SendToRunningNorvale turns the request into a D-Bus method name and an argument tuple, makes one
 * blocking call and unpacks the reply for the four kinds that print something. The rows of a list
 * reply are first copied into ListedLine or ListedSnapshot, and the Format functions then build
 * the whole output as one string, so they need no bus. Answers go to standard output; the error of
 * a failed call goes to standard error.
 */
#include "app/CommandClient.h"

#include "app/CommandBus.h"
#include "platform/SessionBus.h"
#include "storage/NoteLimits.h"

#include <gio/gio.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

std::optional<std::string> ReadNoteText(int file, std::string& error)
{
    std::string text;
    char buffer[65536];
    ssize_t got;
    // One byte past the limit tells a text that is too long.
    while (text.size() <= largestNoteText && (got = read(file, buffer, sizeof buffer)) != 0)
    {
        if (got < 0)
        {
            error = "cannot read the text from standard input";
            return std::nullopt;
        }
        // Each chunk is appended whole, so the text can pass the limit by up to 65536 bytes before
        // the loop ends. What is held in memory therefore stays bounded however much the input
        // goes on to deliver.
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (text.size() > largestNoteText)
    {
        error = "the text is longer than the 1 MB a note holds; no note was made";
        return std::nullopt;
    }
    // Checked on the whole text, not chunk by chunk, as a character of several bytes may be split
    // between two reads. With the length given, a NUL byte also fails the check; an empty text
    // passes it.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    {
        error = "the text is not UTF-8; no note was made";
        return std::nullopt;
    }
    return text;
}

// Tabs part the columns and each note ends its own line: number 2, "hidden", "#ffee88" and "Milk"
// give 2, hidden, #ffee88 and Milk on one line. No notes give an empty string, so nothing at all
// is printed.
std::string FormatList(const std::vector<ListedLine>& notes)
{
    std::string lines;
    for (const ListedLine& note : notes)
        lines += std::to_string(note.number) + "\t" + note.state + "\t" + note.colour + "\t" +
                 note.title + "\n";
    return lines;
}

std::string FormatSnapshots(const std::vector<ListedSnapshot>& snapshots)
{
    std::string lines;
    for (const ListedSnapshot& snapshot : snapshots)
    {
        // The titles come last because their number varies: a snapshot without any ends right
        // after its count, with no trailing tab.
        lines += snapshot.date + "\t" + std::to_string(snapshot.notes);
        for (const std::string& title : snapshot.titles)
            lines += "\t" + title;
        lines += "\n";
    }
    return lines;
}

std::string RestoredText(std::size_t count, const std::string& date)
{
    if (count == 0)
        return "No note came back from the snapshot of " + date +
               ": each of its notes is among the notes now.";
    return std::to_string(count) + (count == 1 ? " note" : " notes") +
           " came back from the snapshot of " + date + ".";
}

std::string HexColour(int red, int green, int blue)
{
    // Room for "#", six digits and the final NUL. Masking keeps each part to two digits, so the
    // text always fits: 255, 238, 136 gives #ffee88, and 256 would give 00.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red & 0xff, green & 0xff, blue & 0xff);
    return text;
}

std::string DeletionTime(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32];
    // A time whose year cannot be held, or that does not fit the buffer, is printed as the bare
    // number of seconds, so the column is never empty.
    if (localtime_r(&time, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return std::to_string(seconds);
    return text;
}

std::optional<int> SendToRunningNorvale(const CommandRequest& request)
{
    using Kind = CommandRequest::Kind;
    // Only a bus the session names: looking one up otherwise may start a bus of its own.
    if (!SessionBusKnown())
        return std::nullopt;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr)
        return std::nullopt;
    // The arguments stay null for methods that take none. What g_variant_new returns is a floating
    // reference, which the call below takes over, so it is not released here.
    const char* method = nullptr;
    GVariant* arguments = nullptr;
    switch (request.kind)
    {
    case Kind::NewNote:
        method = "NewNote";
        arguments = g_variant_new("(s)", request.text.c_str());
        break;
    case Kind::Paste:
        method = "Paste";
        break;
    case Kind::ShowAll:
    case Kind::HideAll:
        // Two commands share one method and differ in its flag: HideAll sends true, ShowAll false.
        method = "SetHideAll";
        arguments = g_variant_new("(b)", request.kind == Kind::HideAll);
        break;
    case Kind::ToggleAll:
        method = "ToggleHideAll";
        break;
    case Kind::Find:
        method = "Find";
        arguments = g_variant_new("(s)", request.text.c_str());
        break;
    case Kind::List:
        method = "ListNotes";
        break;
    case Kind::Show:
    case Kind::Hide:
        method = request.kind == Kind::Show ? "ShowNote" : "HideNote";
        arguments = g_variant_new("(u)", request.number);
        break;
    case Kind::Quit:
        method = "Quit";
        break;
    case Kind::ListDeleted:
        method = "ListDeleted";
        break;
    case Kind::Restore:
        method = "RestoreDeleted";
        arguments = g_variant_new("(u)", request.number);
        break;
    case Kind::ListSnapshots:
        method = "ListSnapshots";
        break;
    case Kind::RestoreSnapshot:
        method = "RestoreSnapshot";
        arguments = g_variant_new("(s)", request.text.c_str());
        break;
    case Kind::Start:
    case Kind::Help:
    case Kind::Version:
        // Nothing to ask a running Norvale for; the caller gets the same answer as when none runs.
        return std::nullopt;
    }
    // Without auto-start the bus reports a missing owner instead of launching a service for the
    // name. No reply type is given to the call, so the formats read below have to be kept in step
    // with those CommandService builds.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, CommandBus::name, CommandBus::objectPath, CommandBus::name, method, arguments, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &error);
    if (reply == nullptr)
    {
        // These two errors mean that nobody holds the name, which lets the caller start a Norvale.
        // Any other error, such as a note number out of range, ends the command with status 1.
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
            return std::nullopt;
        // Takes off the prefix GDBus puts before a remote message, leaving the sentence the
        // service wrote.
        g_dbus_error_strip_remote_error(error);
        std::fprintf(stderr, "norvale: %s\n", error->message);
        return 1;
    }
    if (request.kind == Kind::List)
    {
        std::vector<ListedLine> notes;
        g_autoptr(GVariantIter) iter = nullptr;
        g_variant_get(reply, "(a(ubss))", &iter);
        guint32 number = 0;
        gboolean shown = FALSE;
        const char* colour = nullptr;
        const char* title = nullptr;
        // "&s" lends pointers into the reply instead of allocating strings; the ListedLine made
        // from them keeps its own copies.
        while (g_variant_iter_next(iter, "(ub&s&s)", &number, &shown, &colour, &title))
            notes.push_back({number, shown != FALSE ? "shown" : "hidden", colour, title});
        std::fputs(FormatList(notes).c_str(), stdout);
    }
    if (request.kind == Kind::ListDeleted)
    {
        std::vector<ListedLine> notes;
        g_autoptr(GVariantIter) iter = nullptr;
        g_variant_get(reply, "(a(uxss))", &iter);
        guint32 number = 0;
        gint64 deletedAt = 0;
        const char* colour = nullptr;
        const char* title = nullptr;
        while (g_variant_iter_next(iter, "(ux&s&s)", &number, &deletedAt, &colour, &title))
            notes.push_back({number, DeletionTime(deletedAt), colour, title});
        std::fputs(FormatList(notes).c_str(), stdout);
    }
    if (request.kind == Kind::ListSnapshots)
    {
        std::vector<ListedSnapshot> snapshots;
        g_autoptr(GVariantIter) iter = nullptr;
        g_variant_get(reply, "(a(suas))", &iter);
        const char* date = nullptr;
        guint32 count = 0;
        GVariantIter* titles = nullptr;
        // Each step allocates a new iterator for the inner titles, which has to be freed before
        // the next snapshot overwrites the pointer.
        while (g_variant_iter_next(iter, "(&suas)", &date, &count, &titles))
        {
            snapshots.push_back({date, count, {}});
            const char* title = nullptr;
            while (g_variant_iter_next(titles, "&s", &title))
                snapshots.back().titles.emplace_back(title);
            g_variant_iter_free(titles);
        }
        std::fputs(FormatSnapshots(snapshots).c_str(), stdout);
    }
    if (request.kind == Kind::RestoreSnapshot)
    {
        guint32 count = 0;
        g_variant_get(reply, "(u)", &count);
        std::printf("%s\n", RestoredText(count, request.text).c_str());
    }
    // Status 0 means that the call was answered. For commands that show something the service
    // answers first and acts afterwards, so the effect may still be to come.
    return 0;
}
