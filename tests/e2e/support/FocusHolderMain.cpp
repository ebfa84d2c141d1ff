// Another program's window that holds the keyboard, as a terminal or an editor does when the
// user presses a desktop shortcut: a GTK window titled TITLE with a text entry, which keeps
// the time of the user's last key for the window manager as every GTK program does.
//
// Usage: norvale_e2e_focus_holder TITLE

#include <gtk/gtk.h>

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    if (argc != 2)
        return 2;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argv[1]);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 200);
    gtk_container_add(GTK_CONTAINER(window), gtk_entry_new());
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
