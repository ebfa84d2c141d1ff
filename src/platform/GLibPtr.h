#pragma once

#include <glib-object.h>

#include <memory>

/// Owning pointers for GLib's reference-counted objects, for members that outlive a function
/// (within one function, g_autoptr does the same).
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
