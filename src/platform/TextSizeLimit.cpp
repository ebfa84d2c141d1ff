/*
 * Counts the bytes of a GTK text buffer as they come and go, so that an insertion can be weighed
 * against a limit without reading the text. The constructor measures the buffer once and then
 * connects two handlers. From then on these alone keep `size` true, one adding or refusing, the
 * other subtracting.
 */
#include "platform/TextSizeLimit.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <cstring>

namespace
{
std::size_t BytesBetween(const GtkTextIter* start, const GtkTextIter* end)
{
    // The slice is UTF-8, so `strlen` counts bytes and not characters: "é" counts as 2.
    g_autofree char* text = gtk_text_iter_get_slice(start, end);
    return std::strlen(text);
}
} // namespace

struct TextSizeLimit::Signals
{
    static void OnInsert(GtkTextBuffer* buffer, GtkTextIter*, char*, int length, void* data)
    {
        auto* self = static_cast<TextSizeLimit*>(data);
        const auto bytes = static_cast<std::size_t>(length);
        // With a limit of 10 and a size of 8, 2 bytes still go in and 3 are refused.
        if (bytes > self->Room())
        {
            // This handler runs before GTK's default one, which does the inserting: stopping the
            // signal here leaves the buffer, and so `size`, as it was.
            g_signal_stop_emission_by_name(buffer, "insert-text");
            self->refused();
            return;
        }
        self->size += bytes;
    }

    static void OnDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, void* data)
    {
        auto* self = static_cast<TextSizeLimit*>(data);
        // The default handler deletes only after this one, so the doomed text can still be
        // measured between the iterators.
        self->size -= BytesBetween(start, end);
    }
};

TextSizeLimit::TextSizeLimit(wxTextCtrl& text, std::size_t limit, std::function<void()> refused)
    : buffer(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text.GetConnectWidget()))), limit(limit),
      refused(std::move(refused))
{
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    size = BytesBetween(&start, &end);
    insertHandler = g_signal_connect(buffer, "insert-text", G_CALLBACK(&Signals::OnInsert), this);
    deleteHandler = g_signal_connect(buffer, "delete-range", G_CALLBACK(&Signals::OnDelete), this);
}

TextSizeLimit::~TextSizeLimit()
{
    g_signal_handler_disconnect(buffer, insertHandler);
    g_signal_handler_disconnect(buffer, deleteHandler);
}

std::size_t TextSizeLimit::SelectionSize() const
{
    GtkTextIter start;
    GtkTextIter end;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &start, &end))
        return 0;
    return BytesBetween(&start, &end);
}
