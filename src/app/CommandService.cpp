/*
 * Takes commands from the session bus and hands them to the application's actions. The constructor
 * opens a connection asynchronously; OnConnected passes it to Start, which connects the handlers,
 * exports the object and only then asks for the name. Each handler answers its call once: commands
 * that show something are answered first and run through Later, while the lists and the restoring
 * of a snapshot do their work first, as its result is the answer. Changes to the model go out as a
 * NotesChanged signal, gathered so that a burst of them sends one.
 */
#include "app/CommandService.h"

#include "app/CommandBus.h"
#include "app/CommandClient.h"
#include "find/NoteSearch.h"
#include "platform/SessionBus.h"
#include "storage/DataFile.h"

#include "app/NorvaleGlue.h"

#include <wx/app.h>

namespace
{
/// Runs `action` on the main loop once the call in hand has been answered, so that a caller
/// waiting for the answer never waits for what the action shows. It holds its own copy of
/// the action, which outlives the service at the end of the program.
void Later(std::function<void()> action)
{
    // The action is queued, not run here, so the handler returns to the bus code before anything
    // is shown.
    wxTheApp->CallAfter(std::move(action));
}
} // namespace

CommandService::CommandService(NoteModel& model, Actions actions)
    : model(model), actions(std::move(actions)), cancellable(g_cancellable_new())
{
    // Registered before the first early return, because the destructor takes the listener off
    // whatever became of the bus.
    model.AddListener(*this);
    // Only a bus the session names: looking one up otherwise may start a bus of its own.
    if (!SessionBusKnown())
        return;
    // Without an address the service stays idle: the skeleton is never made, so NotesChanged
    // returns at once, and the program runs on without taking calls.
    g_autoptr(GError) error = nullptr;
    g_autofree char* address =
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable.get(), &error);
    if (address == nullptr)
        return;
    // A connection of its own, which the end of the session bus never turns into the end of
    // the program.
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable.get(), &CommandService::OnConnected, this);
}

CommandService::~CommandService()
{
    // The listener goes first, so that no change can queue a new signal during the teardown.
    // Lowering the flag then turns a signal that is already queued into nothing.
    model.RemoveListener(*this);
    *signalDue = false;
    // A connection attempt still under way ends with a cancelled error, by which OnConnected knows
    // not to touch this object.
    g_cancellable_cancel(cancellable.get());
    // Undone in the reverse order of Start: the name, the object, then the connection. Each step
    // is guarded, since Start may have stopped halfway or never have run; an ownership of 0 means
    // the name was never asked for.
    if (ownership != 0)
        g_bus_unown_name(ownership);
    if (skeleton)
        g_dbus_interface_skeleton_unexport(G_DBUS_INTERFACE_SKELETON(skeleton.get()));
    if (connection)
        g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
}

void CommandService::OnConnected(GObject*, GAsyncResult* result, void* self)
{
    g_autoptr(GError) error = nullptr;
    // The finish call gives the caller a reference of its own, which Start takes over. `self` may
    // be used only after the error has been looked at.
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
    // A cancelled connection's service is gone already.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || bus == nullptr)
        return;
    static_cast<CommandService*>(self)->Start(bus);
}

void CommandService::Start(GDBusConnection* bus)
{
    // Takes over the reference from OnConnected; the connection must stay alive as long as the
    // object is exported on it.
    connection.reset(bus);
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    skeleton.reset(glue_norvale_skeleton_new());
    GlueNorvale* glue = skeleton.get();
    // The handlers are connected before the export, so no call can reach the object without them.
    // They get a plain pointer to this service, which is why the destructor has to take the object
    // off the bus.
    g_signal_connect(glue, "handle-new-note", G_CALLBACK(&CommandService::OnNewNote), this);
    g_signal_connect(glue, "handle-paste", G_CALLBACK(&CommandService::OnPaste), this);
    g_signal_connect(glue, "handle-set-hide-all", G_CALLBACK(&CommandService::OnSetHideAll),
                     this);
    g_signal_connect(glue, "handle-toggle-hide-all",
                     G_CALLBACK(&CommandService::OnToggleHideAll), this);
    g_signal_connect(glue, "handle-find", G_CALLBACK(&CommandService::OnFind), this);
    g_signal_connect(glue, "handle-list-notes", G_CALLBACK(&CommandService::OnListNotes), this);
    g_signal_connect(glue, "handle-show-note", G_CALLBACK(&CommandService::OnShowNote), this);
    g_signal_connect(glue, "handle-hide-note", G_CALLBACK(&CommandService::OnHideNote), this);
    g_signal_connect(glue, "handle-list-deleted", G_CALLBACK(&CommandService::OnListDeleted), this);
    g_signal_connect(glue, "handle-restore-deleted", G_CALLBACK(&CommandService::OnRestoreDeleted),
                     this);
    g_signal_connect(glue, "handle-list-snapshots", G_CALLBACK(&CommandService::OnListSnapshots),
                     this);
    g_signal_connect(glue, "handle-restore-snapshot",
                     G_CALLBACK(&CommandService::OnRestoreSnapshot), this);
    g_signal_connect(glue, "handle-quit", G_CALLBACK(&CommandService::OnQuit), this);
    // Exported before the name is asked for, so that whoever sees the name also finds the object.
    // If the export fails, the name stays free and a client takes it that no Norvale runs.
    if (!g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(glue), bus,
                                          CommandBus::objectPath, nullptr))
        return;
    // One Norvale per user holds the name (the instance lock sees to that); a name held by
    // another program stays its own, and this Norvale takes no calls.
    ownership = g_bus_own_name_on_connection(bus, CommandBus::name,
                                             G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, nullptr,
                                             nullptr, nullptr);
}

void CommandService::NotesChanged()
{
    // When three notes change in one turn, the first raises the flag and queues the signal, the
    // other two stop here, and one signal goes out. Before the connection is up there is no one to
    // tell.
    if (!skeleton || *signalDue)
        return;
    *signalDue = true;
    // The service outlives the turn unless the program ends in it: then the flag is down.
    const std::shared_ptr<GlueNorvale> glue(GLUE_NORVALE(g_object_ref(skeleton.get())),
                                            [](GlueNorvale* object) { g_object_unref(object); });
    // Holds the shared flag and its own reference to the skeleton instead of `this`, so it can
    // still run after the service is gone. The flag is lowered before the signal is sent, so a
    // change made during the sending queues another.
    Later([due = signalDue, glue]
          {
              if (!*due)
                  return;
              *due = false;
              glue_norvale_emit_notes_changed(glue.get());
          });
}

// A number is a place in the list as it stands at this call, not a lasting identity: once the
// first entry is gone, the former number 3 answers to 2.
std::optional<NoteId> CommandService::NoteNumbered(unsigned number, std::string& why) const
{
    const std::vector<ListedNote> notes = actions.list();
    // The test against 1 comes first because `number` is unsigned and 0 - 1 would wrap round to a
    // huge index.
    if (number >= 1 && number <= notes.size())
        return notes[number - 1].id;
    why = notes.empty() ? "There is no note " + std::to_string(number) + ": there are no notes."
                        : "There is no note " + std::to_string(number) +
                              ": the notes are numbered from 1 to " +
                              std::to_string(notes.size()) + ".";
    return std::nullopt;
}

// The count covers all the notes, but the titles only those that have one: of five notes with the
// second untitled, the count is 5 and the titles are those of the first, third and fourth.
ListedSnapshot CommandService::Listed(const Snapshots::Copy& copy)
{
    ListedSnapshot listed{copy.date, copy.notes.size(), {}};
    for (const StoredNote& note : copy.notes)
        if (listed.titles.size() < snapshotTitles)
            if (std::optional<std::string> title = NoteTitle(note.text, 60))
                listed.titles.push_back(std::move(*title));
    return listed;
}

std::optional<StoredNote> CommandService::DeletedNumbered(unsigned number, std::string& why) const
{
    // `why` is filled either by the action, when the deleted notes cannot be read, or below, when
    // the number is out of range, so a caller that gets nothing has a message for the user.
    const std::optional<std::vector<StoredNote>> kept = actions.listDeleted(why);
    if (!kept)
        return std::nullopt;
    if (number >= 1 && number <= kept->size())
        return (*kept)[number - 1];
    why = kept->empty() ? "There is no deleted note " + std::to_string(number) +
                              ": no deleted notes are kept."
                        : "There is no deleted note " + std::to_string(number) +
                              ": the deleted notes are numbered from 1 to " +
                              std::to_string(kept->size()) + ".";
    return std::nullopt;
}

// Looks the number up as the other overload does, but also answers the call with the error. A
// caller that gets nothing must therefore not answer it again.
std::optional<NoteId> CommandService::NoteNumbered(GDBusMethodInvocation* invocation,
                                                   unsigned number) const
{
    std::string why;
    const std::optional<NoteId> id = NoteNumbered(number, why);
    if (!id)
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "%s", why.c_str());
    return id;
}

gboolean CommandService::OnNewNote(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                   const char* text, void* self)
{
    // The bus lets only UTF-8 through as a string.
    const std::string value(text);
    // Checked here as well as in ReadNoteText, since other programs can call the method too. It
    // has to come before the answer: once the call is completed, an error can no longer be
    // reported.
    if (value.size() > largestNoteText)
    {
        g_dbus_method_invocation_return_error(
            invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
            "The text is %zu bytes long; a note holds at most %zu.", value.size(),
            largestNoteText);
        // TRUE says that the call was dealt with, even when the answer was an error. With FALSE
        // the bus code would answer the call itself.
        return TRUE;
    }
    glue_norvale_complete_new_note(glue, invocation);
    // The text is lent only while the handler runs, so the queued action carries its own copy. The
    // action is copied too and does not depend on this service still being there.
    Later([action = static_cast<CommandService*>(self)->actions.newNote, value] { action(value); });
    return TRUE;
}

gboolean CommandService::OnPaste(GlueNorvale* glue, GDBusMethodInvocation* invocation, void* self)
{
    glue_norvale_complete_paste(glue, invocation);
    Later(static_cast<CommandService*>(self)->actions.paste);
    return TRUE;
}

gboolean CommandService::OnSetHideAll(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                      gboolean hide, void* self)
{
    glue_norvale_complete_set_hide_all(glue, invocation);
    Later([action = static_cast<CommandService*>(self)->actions.setHideAll, hide]
          { action(hide != FALSE); });
    return TRUE;
}

gboolean CommandService::OnToggleHideAll(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                         void* self)
{
    glue_norvale_complete_toggle_hide_all(glue, invocation);
    Later(static_cast<CommandService*>(self)->actions.toggleHideAll);
    return TRUE;
}

gboolean CommandService::OnFind(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                const char* words, void* self)
{
    glue_norvale_complete_find(glue, invocation);
    Later([action = static_cast<CommandService*>(self)->actions.find, value = std::string(words)]
          { action(value); });
    return TRUE;
}

gboolean CommandService::OnListNotes(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                     void* self)
{
    // Listing shows nothing on the screen, so it runs at once and its result is the answer. The
    // row type has to match the one the client reads.
    const std::vector<ListedNote> notes = static_cast<CommandService*>(self)->actions.list();
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ubss)"));
    // Numbers start at 1, the way NoteNumbered takes them back.
    for (std::size_t i = 0; i < notes.size(); ++i)
        g_variant_builder_add(&builder, "(ubss)", static_cast<guint32>(i + 1), notes[i].shown,
                              notes[i].colour.c_str(), notes[i].title.c_str());
    glue_norvale_complete_list_notes(glue, invocation, g_variant_builder_end(&builder));
    return TRUE;
}

void CommandService::ShowOrHide(GDBusMethodInvocation* invocation, unsigned number, bool show)
{
    // Looked up before the answer, so that a wrong number reaches the caller as an error.
    const std::optional<NoteId> id = NoteNumbered(invocation, number);
    if (!id)
        return;
    // Neither method returns a value.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The id is queued, not the number: should the list change before the action runs, the note
    // meant is still the one shown or hidden.
    Later([action = actions.showNote, id, show] { action(*id, show); });
}

gboolean CommandService::OnShowNote(GlueNorvale*, GDBusMethodInvocation* invocation,
                                    unsigned number, void* self)
{
    static_cast<CommandService*>(self)->ShowOrHide(invocation, number, true);
    return TRUE;
}

gboolean CommandService::OnHideNote(GlueNorvale*, GDBusMethodInvocation* invocation,
                                    unsigned number, void* self)
{
    static_cast<CommandService*>(self)->ShowOrHide(invocation, number, false);
    return TRUE;
}

gboolean CommandService::OnListDeleted(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                       void* self)
{
    std::string why;
    const std::optional<std::vector<StoredNote>> kept =
        static_cast<CommandService*>(self)->actions.listDeleted(why);
    // Deleted notes that cannot be read are an error; having none is a success with an empty list.
    if (!kept)
    {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "%s",
                                              why.c_str());
        return TRUE;
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(uxss)"));
    for (std::size_t i = 0; i < kept->size(); ++i)
    {
        const StoredNote& note = (*kept)[i];
        // The casts give the variadic call the exact widths "u" and "x" expect. The temporary
        // strings last until the end of the statement, and the builder copies them. A note without
        // a title is sent with an empty one, so that its number is still listed.
        g_variant_builder_add(
            &builder, "(uxss)", static_cast<guint32>(i + 1), static_cast<gint64>(note.deletedAt),
            HexColour(note.noteColour.red, note.noteColour.green, note.noteColour.blue).c_str(),
            NoteTitle(note.text).value_or(std::string()).c_str());
    }
    glue_norvale_complete_list_deleted(glue, invocation, g_variant_builder_end(&builder));
    return TRUE;
}

gboolean CommandService::OnRestoreDeleted(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                          unsigned number, void* self)
{
    const CommandService& service = *static_cast<CommandService*>(self);
    std::string why;
    const std::optional<StoredNote> note = service.DeletedNumbered(number, why);
    if (!note)
    {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "%s", why.c_str());
        return TRUE;
    }
    glue_norvale_complete_restore_deleted(glue, invocation);
    // The whole note is copied into the queued action, so it does not matter whether its number
    // has come to mean another deleted note by then.
    Later([action = service.actions.restoreDeleted, kept = *note] { action(kept); });
    return TRUE;
}

gboolean CommandService::OnListSnapshots(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                         void* self)
{
    std::string why;
    const std::optional<std::vector<ListedSnapshot>> snapshots =
        static_cast<CommandService*>(self)->actions.listSnapshots(why);
    if (!snapshots)
    {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "%s",
                                              why.c_str());
        return TRUE;
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(suas)"));
    for (const ListedSnapshot& snapshot : *snapshots)
    {
        // An inner builder for each snapshot. Giving it the type "as" lets a snapshot without
        // titles end as a valid empty array.
        GVariantBuilder titles;
        g_variant_builder_init(&titles, G_VARIANT_TYPE("as"));
        for (const std::string& title : snapshot.titles)
            g_variant_builder_add(&titles, "s", title.c_str());
        // Passing the inner builder for "as" ends it and takes its contents, so it needs neither
        // an end nor a clear of its own.
        g_variant_builder_add(&builder, "(suas)", snapshot.date.c_str(),
                              static_cast<guint32>(snapshot.notes), &titles);
    }
    glue_norvale_complete_list_snapshots(glue, invocation, g_variant_builder_end(&builder));
    return TRUE;
}

gboolean CommandService::OnRestoreSnapshot(GlueNorvale* glue, GDBusMethodInvocation* invocation,
                                           const char* date, void* self)
{
    // The count is the answer, so the notes come back before it.
    std::string why;
    const std::optional<std::size_t> restored =
        static_cast<CommandService*>(self)->actions.restoreSnapshot(date, why);
    // Only an empty result is an error. A count of 0 is a proper answer, for which the client has
    // a sentence of its own.
    if (!restored)
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "%s", why.c_str());
    else
        glue_norvale_complete_restore_snapshot(glue, invocation, static_cast<guint32>(*restored));
    return TRUE;
}

gboolean CommandService::OnQuit(GlueNorvale* glue, GDBusMethodInvocation* invocation, void* self)
{
    // The answer has to go first: the end of the service closes the connection it travels on, and
    // the caller would report a failed call.
    glue_norvale_complete_quit(glue, invocation);
    Later(static_cast<CommandService*>(self)->actions.quit);
    return TRUE;
}
