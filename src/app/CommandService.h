#pragma once

#include "app/CommandClient.h"
#include "app/NoteModel.h"
#include "platform/GLibPtr.h"
#include "storage/Snapshots.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GAsyncResult GAsyncResult;
typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;
typedef struct _GlueNorvale GlueNorvale;

/// One note as the commands list it.
struct ListedNote
{
    NoteId id = 0;
    bool shown = false;
    /// The note's colour as #rrggbb.
    std::string colour;
    /// Its title as the All Notes window shows it; empty for a note with no text.
    std::string title;
};

/// Norvale's own interface on the user's session bus: the name app.norvale.Norvale, with the
/// object /app/norvale/Norvale. It is what the norvale commands, desktop shortcuts and scripts
/// ask the running Norvale to do. Every argument is checked: a call with a wrong one changes
/// nothing and gets an error that says why. Only the session bus: without one, Norvale runs as
/// before, with no such interface.
class CommandService : private NoteModel::Listener
{
public:
    /// What the calls do; each runs on the main loop, after its caller has had its answer.
    struct Actions
    {
        /// A new note holding the text (UTF-8, at most the 1 MB a note holds); an empty one
        /// gets the keyboard.
        std::function<void(const std::string& text)> newNote;
        std::function<void()> paste;
        std::function<void(bool hide)> setHideAll;
        std::function<void()> toggleHideAll;
        std::function<void(const std::string& words)> find;
        std::function<std::vector<ListedNote>()> list;
        /// Shows note `id` in front with the keyboard, or hides it alone; nothing when it is
        /// gone meanwhile.
        std::function<void(NoteId id, bool show)> showNote;
        /// The deleted notes kept, the last deleted first; nothing, with `why` set, when they
        /// cannot be read.
        std::function<std::optional<std::vector<StoredNote>>(std::string& why)> listDeleted;
        /// Brings the deleted note back, as listDeleted gave it.
        std::function<void(const StoredNote& note)> restoreDeleted;
        /// The daily snapshots of the notes, the latest first; nothing, with `why` set, when
        /// they cannot be read.
        std::function<std::optional<std::vector<ListedSnapshot>>(std::string& why)> listSnapshots;
        /// Brings back the notes of the snapshot of `date` that are not among the notes now;
        /// how many came back, or nothing, with `why` set, when there is no such snapshot.
        std::function<std::optional<std::size_t>(const std::string& date, std::string& why)>
            restoreSnapshot;
        std::function<void()> quit;
    };

    /// Connects to the session bus, when one is known, and takes the name; takes no calls when
    /// there is none or another process holds the name. Every change of `model` (which must
    /// outlive it), this run's or one merged in from another machine, is told as NotesChanged.
    CommandService(NoteModel& model, Actions actions);
    ~CommandService() override;
    CommandService(const CommandService&) = delete;
    CommandService& operator=(const CommandService&) = delete;

    /// Tells listeners that the notes changed, once for all the changes of one turn of the
    /// event loop.
    void NotesChanged();
    /// What the calls do, for the command a run was started with too.
    const Actions& Do() const { return actions; }
    /// The note `number` names (from 1); nothing, with `why` set, when none does.
    std::optional<NoteId> NoteNumbered(unsigned number, std::string& why) const;
    /// A daily snapshot as the commands list it.
    static ListedSnapshot Listed(const Snapshots::Copy& copy);
    /// The deleted note `number` names (from 1, the last deleted first); nothing, with `why`
    /// set, when none does or they cannot be read.
    std::optional<StoredNote> DeletedNumbered(unsigned number, std::string& why) const;

private:
    static void OnConnected(GObject* source, GAsyncResult* result, void* self);
    static gboolean OnNewNote(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                              const char* text, void* self);
    static gboolean OnPaste(GlueNorvale* skeleton, GDBusMethodInvocation* invocation, void* self);
    static gboolean OnSetHideAll(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                                 gboolean hide, void* self);
    static gboolean OnToggleHideAll(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                                    void* self);
    static gboolean OnFind(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                           const char* words, void* self);
    static gboolean OnListNotes(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                                void* self);
    static gboolean OnShowNote(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                               unsigned number, void* self);
    static gboolean OnHideNote(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                               unsigned number, void* self);
    static gboolean OnListDeleted(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                                  void* self);
    static gboolean OnRestoreDeleted(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                                     unsigned number, void* self);
    static gboolean OnListSnapshots(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                                    void* self);
    static gboolean OnRestoreSnapshot(GlueNorvale* skeleton, GDBusMethodInvocation* invocation,
                                      const char* date, void* self);
    static gboolean OnQuit(GlueNorvale* skeleton, GDBusMethodInvocation* invocation, void* self);
    /// The note `number` names; nothing, with the call answered with an error, when none.
    std::optional<NoteId> NoteNumbered(GDBusMethodInvocation* invocation, unsigned number) const;
    /// Answers a call of ShowNote or HideNote, and shows or hides the note it names.
    void ShowOrHide(GDBusMethodInvocation* invocation, unsigned number, bool show);
    void Start(GDBusConnection* bus);
    void NoteAdded(const NoteRecord&, NoteOrigin) override { NotesChanged(); }
    void NoteChanged(const NoteRecord&, unsigned) override { NotesChanged(); }
    void NoteRemoved(const NoteRecord&) override { NotesChanged(); }
    void NotesReordered() override {}

    NoteModel& model;
    Actions actions;
    /// A NotesChanged is due at the next turn of the event loop; shared with that turn's call,
    /// which may come after the service is gone.
    std::shared_ptr<bool> signalDue = std::make_shared<bool>(false);
    GObjectPtr<GCancellable> cancellable;
    GObjectPtr<GDBusConnection> connection;
    GObjectPtr<GlueNorvale> skeleton;
    unsigned ownership = 0;
};
