/*
 * Turns resource names into images, bitmaps, icons and cursors. One static table gives each icon
 * its desktop theme names and a tile to draw instead: a bitmap request tries the theme names in
 * order and draws the tile when none yields a picture. Icons are made from that bitmap, while the
 * cursors are handled apart from the table. An unknown name gives an empty object, not an error,
 * so callers test IsOk.
 */
#include "resources/pvResources.h"

#include <wx/artprov.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// How our own drawing renders a resource: a coloured tile with a white glyph.
// Glyphs are either shapes we draw ("arrow-left", "folder"...) or a short text.
struct IconSpec {
  // The lookup key, compared exactly, case included.
  const char* name;
  // Tried in this order; with an empty list the tile is drawn at once.
  std::vector<const char*> themeNames;
  unsigned long colour;  // 0xRRGGBB of the tile
  // What follows a "text:" prefix is drawn as characters. Any other value must match a shape
  // branch in DrawGlyph, or the tile stays bare.
  const char* glyph;
};

const std::vector<IconSpec>& Specs() {
  // Built on the first call and unchanged until the program ends, so the pointers FindSpec hands
  // out stay valid.
  static const std::vector<IconSpec> specs = {
      {"ICON_APP", {}, 0x2a6fb0, "app"},
      {"ICON_ORG", {}, 0x6a3fa0, "org"},
      {"ICON_EXIT", {"application-exit"}, 0xb03a2e, "text:\u21e5"},
      {"ICON_SAVE", {"document-save"}, 0x2a6fb0, "save"},
      {"ICON_INTERRUPT", {"process-stop"}, 0xc0392b, "stop"},
      {"ICON_RELOAD", {"view-refresh"}, 0x27854a, "text:\u21bb"},
      {"ICON_FILE_CUT", {"edit-cut"}, 0x7f8c8d, "text:\u2702"},
      {"ICON_FILE_COPY", {"edit-copy"}, 0x7f8c8d, "copy"},
      {"ICON_FILE_PASTE", {"edit-paste"}, 0x7f8c8d, "paste"},
      {"ICON_FILE_DELETE", {"edit-delete"}, 0xc0392b, "text:\u2715"},
      {"ICON_GOHOME", {"go-home"}, 0xd68910, "text:\u2302"},
      {"ICON_GOFAVORITE", {"starred", "emblem-favorite"}, 0xd68910, "text:\u2605"},
      {"ICON_PREV", {"go-previous"}, 0x2e86c1, "arrow-left"},
      {"ICON_NEXT", {"go-next"}, 0x2e86c1, "arrow-right"},
      {"ICON_HOME", {"go-first"}, 0x2e86c1, "bar-left"},
      {"ICON_END", {"go-last"}, 0x2e86c1, "bar-right"},
      {"ICON_UP", {"go-up"}, 0x17a589, "arrow-up"},
      {"ICON_DOWN", {"go-down"}, 0x17a589, "arrow-down"},
      {"ICON_LEFT", {"pan-start-symbolic", "go-previous"}, 0x17a589, "arrow-left"},
      {"ICON_RIGHT", {"pan-end-symbolic", "go-next"}, 0x17a589, "arrow-right"},
      {"ICON_FULLSCREEN", {"view-fullscreen"}, 0x5d6d7e, "corners"},
      {"ICON_ZOOM_IN", {"zoom-in"}, 0x5d6d7e, "text:+"},
      {"ICON_ZOOM_OUT", {"zoom-out"}, 0x5d6d7e, "text:\u2212"},
      {"ICON_ZOOM_100", {"zoom-original"}, 0x5d6d7e, "text:1:1"},
      {"ICON_ZOOM_FIT", {"zoom-fit-best"}, 0x5d6d7e, "text:\u2194"},
      {"ICON_ROTATE_CCW", {"object-rotate-left"}, 0x8e44ad, "text:\u21b6"},
      {"ICON_ROTATE_CW", {"object-rotate-right"}, 0x8e44ad, "text:\u21b7"},
      {"ICON_FILESYSTEM", {"folder"}, 0xd4ac0d, "folder"},
      {"ICON_ARCHIVE", {"package-x-generic"}, 0xa0522d, "box"},
      {"ICON_THUMBNAIL",
       {"view-grid-symbolic", "view-grid", "view-app-grid-symbolic"},
       0x2874a6,
       "grid"},
      {"ICON_MINIMIZE", {"window-minimize-symbolic", "window-minimize"}, 0x5d6d7e, "minimize"},
  };
  return specs;
}

const IconSpec* FindSpec(const wxString& name) {
  for (const IconSpec& s : Specs())
    if (name == s.name) return &s;
  return nullptr;
}

wxColour Rgb(unsigned long rgb) {
  // 0x2a6fb0 splits into red 42, green 111 and blue 176.
  return wxColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Joins the points in order, closes the outline back to the first and fills it with the context's
// current brush; the pen plays no part.
void FillPolygon(wxGraphicsContext* gc, std::initializer_list<wxPoint2DDouble> points) {
  wxGraphicsPath path = gc->CreatePath();
  bool first = true;
  for (const auto& p : points) {
    if (first)
      path.MoveToPoint(p);
    else
      path.AddLineToPoint(p);
    first = false;
  }
  path.CloseSubpath();
  gc->FillPath(path);
}

// Arrow pointing right inside the unit square, turned by quarter turns.
void DrawArrow(wxGraphicsContext* gc, double s, int quarterTurns, bool bar) {
  gc->PushState();
  // Moves the centre to the origin, turns, and moves back, so the arrow turns about the middle of
  // the tile and not its corner. With y running down, one quarter turn makes it point down and two
  // make it point left.
  gc->Translate(s / 2, s / 2);
  gc->Rotate(quarterTurns * M_PI / 2);
  gc->Translate(-s / 2, -s / 2);
  // Shapes are laid out on a grid of 32 units a side: at size 64 a unit is 2 pixels, so the tip at
  // (24, 16) falls on pixel (48, 32).
  const double u = s / 32.0;
  FillPolygon(gc, {{8 * u, 13 * u},
                   {16 * u, 13 * u},
                   {16 * u, 8 * u},
                   {24 * u, 16 * u},
                   {16 * u, 24 * u},
                   {16 * u, 19 * u},
                   {8 * u, 19 * u}});
  // Drawn before the state is restored, so the bar turns with the arrow and stays at its tip.
  if (bar) gc->DrawRectangle(24.5 * u, 8 * u, 3 * u, 16 * u);
  gc->PopState();
}

void DrawGlyph(wxGraphicsContext* gc, const wxString& glyph, double s) {
  const double u = s / 32.0;
  const wxColour white(255, 255, 255);
  gc->SetBrush(wxBrush(white));
  gc->SetPen(*wxTRANSPARENT_PEN);
  if (glyph.StartsWith("text:")) {
    const wxString text = glyph.Mid(5);
    // Longer texts get a smaller font to fit the tile: at size 32 "1:1" is set in 10 points, a
    // single sign in 17.
    const double points = (text.length() > 2 ? 10.0 : 17.0) * u;
    wxFont font(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).Bold());
    gc->SetFont(font, white);
    double w = 0, h = 0;
    gc->GetTextExtent(text, &w, &h);
    gc->DrawText(text, (s - w) / 2, (s - h) / 2);
  } else if (glyph == "arrow-right" || glyph == "arrow-down" || glyph == "arrow-left" ||
             glyph == "arrow-up") {
    const int turns = glyph == "arrow-right"  ? 0
                      : glyph == "arrow-down" ? 1
                      : glyph == "arrow-left" ? 2
                                              : 3;
    DrawArrow(gc, s, turns, false);
  } else if (glyph == "bar-right" || glyph == "bar-left") {
    DrawArrow(gc, s, glyph == "bar-right" ? 0 : 2, true);
  } else if (glyph == "save") {
    DrawArrow(gc, s, 1, false);
    // The turned arrow's tip ends at 24 units down, exactly where this base line begins.
    gc->DrawRectangle(8 * u, 24 * u, 16 * u, 2.5 * u);
  } else if (glyph == "stop") {
    gc->DrawRoundedRectangle(10 * u, 10 * u, 12 * u, 12 * u, 2 * u);
  } else if (glyph == "copy" || glyph == "paste") {
    // At least one pixel wide, so the outline survives at small sizes.
    gc->SetPen(wxPen(white, std::max(1, int(2 * u))));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    if (glyph == "copy") {
      gc->DrawRectangle(8 * u, 8 * u, 11 * u, 13 * u);
      // The filled shape goes on after the outlined one and covers the part they share, which
      // makes it look nearer.
      gc->SetBrush(wxBrush(white));
      gc->DrawRectangle(13 * u, 12 * u, 11 * u, 13 * u);
    } else {
      gc->DrawRectangle(9 * u, 9 * u, 14 * u, 16 * u);
      gc->SetBrush(wxBrush(white));
      gc->DrawRectangle(12.5 * u, 7 * u, 7 * u, 4 * u);
    }
  } else if (glyph == "corners") {
    // One triangle in the top left corner, repeated at each quarter turn about the centre.
    for (int q = 0; q < 4; ++q) {
      gc->PushState();
      gc->Translate(s / 2, s / 2);
      gc->Rotate(q * M_PI / 2);
      gc->Translate(-s / 2, -s / 2);
      FillPolygon(gc, {{7 * u, 7 * u}, {15 * u, 7 * u}, {7 * u, 15 * u}});
      gc->PopState();
    }
  } else if (glyph == "folder") {
    FillPolygon(gc, {{6 * u, 10 * u},
                     {13 * u, 10 * u},
                     {15 * u, 12 * u},
                     {26 * u, 12 * u},
                     {26 * u, 24 * u},
                     {6 * u, 24 * u}});
  } else if (glyph == "box") {
    gc->DrawRectangle(7 * u, 11 * u, 18 * u, 14 * u);
    gc->DrawRectangle(6 * u, 7 * u, 20 * u, 4 * u);
  } else if (glyph == "grid") {
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) gc->DrawRectangle((8 + c * 9) * u, (8 + r * 9) * u, 7 * u, 7 * u);
  } else if (glyph == "minimize") {
    gc->DrawRectangle(8 * u, 21 * u, 16 * u, 3 * u);
  } else if (glyph == "app") {
    // A photograph: white mount, sky, a mountain and the sun.
    gc->DrawRoundedRectangle(5 * u, 7 * u, 22 * u, 18 * u, 2 * u);
    // Painted from back to front, and each brush colours only what follows it. The sky leaves a
    // rim of 2 units of the white mount showing on every side.
    gc->SetBrush(wxBrush(wxColour(0x87, 0xce, 0xeb)));
    gc->DrawRectangle(7 * u, 9 * u, 18 * u, 14 * u);
    gc->SetBrush(wxBrush(wxColour(0x2e, 0x8b, 0x57)));
    FillPolygon(
        gc,
        {{7 * u, 23 * u}, {14 * u, 13 * u}, {19 * u, 19 * u}, {21 * u, 16 * u}, {25 * u, 23 * u}});
    gc->SetBrush(wxBrush(wxColour(0xff, 0xd7, 0x00)));
    gc->DrawEllipse(19 * u, 10 * u, 4 * u, 4 * u);
  } else if (glyph == "org") {
    wxFont font(wxFontInfo(16 * u).Family(wxFONTFAMILY_ROMAN).Bold());
    gc->SetFont(font, white);
    double w = 0, h = 0;
    gc->GetTextExtent("Pv", &w, &h);
    gc->DrawText("Pv", (s - w) / 2, (s - h) / 2);
  }
}

// Draws the rounded background first and the glyph over it. Gives an empty image when no graphics
// context can be made for the image.
wxImage DrawTile(unsigned long colour, const wxString& glyph, int size) {
  wxImage image(size, size);
  image.InitAlpha();
  // InitAlpha leaves the pixels opaque; clearing them keeps the area outside the rounded corners
  // transparent.
  std::memset(image.GetAlpha(), 0, size_t(size) * size);
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
  if (!gc) return wxImage();
  gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
  const double s = size;
  gc->SetPen(*wxTRANSPARENT_PEN);
  gc->SetBrush(wxBrush(Rgb(colour)));
  // Sizes are shares of the tile: at size 50 the inset is 2, the side 46 and the corner radius 9.
  gc->DrawRoundedRectangle(s * 0.04, s * 0.04, s * 0.92, s * 0.92, s * 0.18);
  DrawGlyph(gc.get(), glyph, s);
  gc.reset();  // the drawing reaches the image when the context goes
  return image;
}

wxImage DrawMagnifier(int size) {
  wxImage image(size, size);
  image.InitAlpha();
  std::memset(image.GetAlpha(), 0, size_t(size) * size);
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
  if (!gc) return wxImage();
  const double u = size / 32.0;
  // White under black so the cursor shows on dark and light pictures alike.
  for (int pass = 0; pass < 2; ++pass) {
    const wxColour c = pass == 0 ? *wxWHITE : *wxBLACK;
    // At size 32 the white stroke is 5 wide and the black one 2, cut down from 2.5, so about 1.5
    // of white shows on each side of the black.
    const double w = (pass == 0 ? 5 : 2.5) * u;
    gc->SetPen(wxPen(c, std::max(1, int(w))));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawEllipse(3 * u, 3 * u, 17 * u, 17 * u);
    // The ring has its centre at 11.5 and a radius of 8.5. A start 6 units right and 6 down of the
    // centre is about 8.5 away, so the handle begins on the ring.
    gc->StrokeLine(17.5 * u, 17.5 * u, 28 * u, 28 * u);
  }
  gc.reset();
  return image;
}

}  // namespace

const std::vector<wxString>& pvResourceIconNames() {
  // Filled once, in table order; the cursor names are not among them.
  static const std::vector<wxString> names = [] {
    std::vector<wxString> v;
    for (const IconSpec& s : Specs()) v.push_back(s.name);
    return v;
  }();
  return names;
}

// Empty both for an unknown name and for an icon without theme names, so a caller that must tell
// them apart needs its own lookup, as pvGetResourceBitmap does.
std::vector<wxString> pvResourceThemeNames(const wxString& name) {
  std::vector<wxString> out;
  if (const IconSpec* spec = FindSpec(name))
    for (const char* t : spec->themeNames) out.push_back(t);
  return out;
}

// Goes straight to the drawn tile without asking the theme.
wxImage pvDrawResourceImage(const wxString& name, int size) {
  const IconSpec* spec = FindSpec(name);
  if (!spec || size <= 0) return wxImage();
  return DrawTile(spec->colour, spec->glyph, size);
}

wxBitmap pvGetResourceBitmap(const wxString& name, int size) {
  if (!FindSpec(name) || size <= 0) return wxBitmap();
  for (const wxString& themeName : pvResourceThemeNames(name)) {
    wxBitmap bmp = wxArtProvider::GetBitmap(themeName, wxART_TOOLBAR, wxSize(size, size));
    // The first name that yields a picture wins: ICON_LEFT tries "pan-start-symbolic" and falls
    // back to "go-previous".
    if (!bmp.IsOk()) continue;
    // The art provider may answer with another size. Scaling here keeps the promise that the
    // bitmap is exactly size x size; a picture that is not square gets stretched.
    if (bmp.GetWidth() != size || bmp.GetHeight() != size) {
      wxImage img = bmp.ConvertToImage();
      img.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
      bmp = wxBitmap(img);
    }
    return bmp;
  }
  wxImage drawn = pvDrawResourceImage(name, size);
  // Tests the image first, because the drawing can fail and a bitmap should not be built from an
  // empty image.
  return drawn.IsOk() ? wxBitmap(drawn) : wxBitmap();
}

wxIcon pvGetResourceIcon(const wxString& name, int size) {
  wxBitmap bmp = pvGetResourceBitmap(name, size);
  wxIcon icon;
  if (bmp.IsOk()) icon.CopyFromBitmap(bmp);
  return icon;
}

wxCursor pvGetResourceCursor(const wxString& name) {
  if (name == "CURSOR_BLANK") {
    wxImage blank(16, 16);
    // A new wxImage is all black, so making black the mask colour hides every pixel and the
    // pointer disappears.
    blank.SetMaskColour(0, 0, 0);
    blank.SetMask(true);
    return wxCursor(blank);
  }
  if (name == "CURSOR_MAGNIFIER") {
    wxImage img = DrawMagnifier(32);
    // Without a graphics context the toolkit's stock magnifier stands in.
    if (!img.IsOk()) return wxCursor(wxCURSOR_MAGNIFIER);
    // The image is 32 pixels wide, so grid units are pixels here, and 11 puts the hot spot at the
    // middle of the ring, whose centre is 11.5. The click then lands on what the lens surrounds.
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 11);
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 11);
    return wxCursor(img);
  }
  return wxCursor();
}
