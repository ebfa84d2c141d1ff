#pragma once

#include <wx/frame.h>

/// The theme's default font and colours of a frame, looked up once, from `frame`. wx asks a
/// window for them at every paint (the paint context takes its font and colours), and for a
/// frame that means a new GTK style context each time; they are the same for every frame of
/// the program.
const wxVisualAttributes& FrameAttributes(const wxFrame& frame);
