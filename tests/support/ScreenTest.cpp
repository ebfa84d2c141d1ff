#include "ScreenTest.h"

#include "GuiTest.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/imagpng.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Lets the toolkit handle the input just sent; there is no event to wait for.
void Settle()
{
    for (int i = 0; i < 10; ++i)
    {
        Flush();
        wxMilliSleep(10);
    }
}

/// The image with each `scale` x `scale` block of pixels made one pixel of their average
/// colour: a window drawn exactly doubled gives the picture it draws at scale 1, and a stray
/// device pixel shows as a wrong colour.
wxImage Reduced(const wxImage& screen, int scale)
{
    if (scale == 1)
        return screen;
    wxImage image(screen.GetWidth() / scale, screen.GetHeight() / scale);
    const int count = scale * scale;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            int red = 0, green = 0, blue = 0;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                {
                    red += screen.GetRed(x * scale + dx, y * scale + dy);
                    green += screen.GetGreen(x * scale + dx, y * scale + dy);
                    blue += screen.GetBlue(x * scale + dx, y * scale + dy);
                }
            image.SetRGB(x, y, (red + count / 2) / count, (green + count / 2) / count,
                         (blue + count / 2) / count);
        }
    return image;
}
} // namespace

int Scale()
{
    return gdk_monitor_get_scale_factor(gdk_display_get_monitor(gdk_display_get_default(), 0));
}

void ShowOnScreen(wxWindow* window)
{
    // A window is placed before the window manager has mapped it; it paints only once it is
    // mapped, and only then does real input reach it.
    std::vector<std::unique_ptr<EventCounter>> paints;
    std::function<void(wxWindow*)> watch = [&](wxWindow* w)
    {
        paints.push_back(std::make_unique<EventCounter>(w, wxEVT_PAINT));
        for (wxWindow* child : w->GetChildren())
            watch(child);
    };
    watch(window);
    const wxPoint wanted = window->GetPosition();
    window->Show();
    window->Raise();
    WaitFor("the window to be painted",
            [&]
            {
                return std::any_of(paints.begin(), paints.end(),
                                   [](const auto& counter) { return counter->Count() > 0; });
            });
    WaitFor("the window to stand where it was put",
            [&] { return window->ClientToScreen(wxPoint(0, 0)) == wanted; });
    Settle();
}

wxImage Capture(wxWindow* window)
{
    {
        // GTK paints on its own frame clock: wait for the repaint rather than asking for it.
        EventCounter paints(window, wxEVT_PAINT);
        window->Refresh();
        WaitFor("a paint", [&] { return paints.Count() > 0; });
    }
    Settle();
    // Read back through the X server as another client sees it: wxScreenDC hands back
    // what the window showed before its latest paint.
    const int scale = Scale();
    const wxSize size = window->GetClientSize() * scale;
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0)) * scale;
    const wxString file = wxFileName::CreateTempFileName("norvale-capture");
    const wxString command =
        wxString::Format("import -window root -crop %dx%d+%d+%d +repage png:%s", size.x, size.y,
                         origin.x, origin.y, file);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (wxExecute(command, wxEXEC_SYNC | wxEXEC_NODISABLE) == 0)
        image.LoadFile(file, wxBITMAP_TYPE_PNG);
    wxRemoveFile(file);
    return image.IsOk() ? Reduced(image, scale) : image;
}

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

void MovePointer(const wxPoint& screen)
{
    wxUIActionSimulator().MouseMove(screen);
    WaitFor("the pointer to arrive", [&] { return wxGetMousePosition() == screen; });
    Settle();
}

void PressLeft()
{
    wxUIActionSimulator().MouseDown();
    Settle();
}

void ReleaseLeft()
{
    wxUIActionSimulator().MouseUp();
    Settle();
}

void ParkPointer()
{
    const wxSize screen = wxGetDisplaySize();
    MovePointer(wxPoint(screen.x - 10, screen.y - 10));
}

void PrintTo(const wxColour& colour, std::ostream* out)
{
    if (colour.IsOk())
        *out << "(" << int(colour.Red()) << "," << int(colour.Green()) << "," << int(colour.Blue())
             << ")";
    else
        *out << "(no colour)";
}

void PrintTo(const wxPoint& point, std::ostream* out)
{
    *out << "(" << point.x << "," << point.y << ")";
}

void PrintTo(const wxSize& size, std::ostream* out)
{
    *out << size.x << "x" << size.y;
}

void PrintTo(const wxRect& rect, std::ostream* out)
{
    *out << "(" << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << ")";
}
