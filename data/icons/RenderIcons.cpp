// Renders the application icon into a hicolor tree at build time:
//   norvale_render_icons SVG NAME OUTDIR SIZE...
// writes OUTDIR/<size>x<size>/apps/NAME.png for each size. 16 and 32 pixels are the program's own
// note pictures, pixel for pixel, as the tray and the About box show them; every other size is
// rendered from the SVG drawing. Needs no display.

#include "images/note16.xpm.h"
#include "images/note32.xpm.h"

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>

namespace
{
wxImage Render(const wxBitmapBundle& drawing, int size)
{
    wxImage image;
    if (size == 16)
        image = wxImage(note16_xpm);
    else if (size == 32)
        image = wxImage(note32_xpm);
    else
        image = drawing.GetBitmap(wxSize(size, size)).ConvertToImage();
    // The pictures' transparent colour becomes a real alpha channel in the PNG.
    if (image.HasMask())
        image.InitAlpha();
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: %s SVG NAME OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const wxBitmapBundle drawing = wxBitmapBundle::FromSVGFile(argv[1], wxSize(32, 32));
    if (!drawing.IsOk())
    {
        std::fprintf(stderr, "%s: cannot read the drawing %s\n", argv[0], argv[1]);
        return 1;
    }
    wxImage::AddHandler(new wxPNGHandler);
    for (int arg = 4; arg < argc; ++arg)
    {
        const int size = std::atoi(argv[arg]);
        const wxImage image = Render(drawing, size);
        const wxString dir = wxString::Format("%s/%dx%d/apps", argv[3], size, size);
        const wxString path = dir + "/" + argv[2] + ".png";
        if (!image.IsOk() || image.GetWidth() != size || image.GetHeight() != size ||
            !wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL) ||
            !image.SaveFile(path, wxBITMAP_TYPE_PNG))
        {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.utf8_str().data());
            return 1;
        }
    }
    return 0;
}
