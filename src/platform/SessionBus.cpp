/*
 * Tests for an address variable, then for a runtime-folder entry named "bus", without connecting
 * to either.
 */
#include "platform/SessionBus.h"

#include <glib.h>

bool SessionBusKnown()
{
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
        return true;
    g_autofree char* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    return g_file_test(socket, G_FILE_TEST_EXISTS);
}
