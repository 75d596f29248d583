/*
 * Resolves resource names to images, bitmaps, icons and cursors through one constant table of
 * theme names and fallback glyphs. For a bitmap, the ink is picked first from the button face
 * colour, then the theme names are tried in order, and the glyph is drawn when none loads. The
 * rendered image goes into an unlocked static cache, so bitmap requests have to stay on one
 * thread. Drawings are made on a fully transparent wxImage through a graphics context, which has
 * to be destroyed before the image is read. Cursors bypass the table and the cache.
 */
#include "resources/pvResources.h"

#include <gtk/gtk.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

// How our own drawing renders a resource: a glyph in the ink colour on
// nothing, as the theme's symbolic icons are drawn; the program's own icons
// ("ICON_APP", "ICON_ORG") are a white glyph on a tile of `colour`. Glyphs
// are either shapes we draw ("arrow-left", "folder"...) or a short text.
struct IconSpec {
  // Compared exactly, including case, by FindSpec.
  const char* name;
  // Tried from first to last; an empty list means the icon is drawn from its glyph.
  std::vector<const char*> themeNames;
  unsigned long colour;  // 0xRRGGBB of the tile; 0 for a glyph alone
  // UTF-8. After "text:" the rest is drawn as characters; any other value has to match a branch of
  // DrawGlyph, or nothing is drawn.
  const char* glyph;
};

// Built on first use and constant from then on, so the pointers FindSpec hands out stay valid.
const std::vector<IconSpec>& Specs() {
  static const std::vector<IconSpec> specs = {
      {"ICON_APP", {}, 0x2a6fb0, "app"},
      {"ICON_ORG", {}, 0x6a3fa0, "org"},
      {"ICON_EXIT", {"application-exit"}, 0, "text:\u21e5"},
      {"ICON_SAVE", {"document-save"}, 0, "save"},
      {"ICON_INTERRUPT", {"process-stop"}, 0, "stop"},
      {"ICON_RELOAD", {"view-refresh"}, 0, "text:\u21bb"},
      {"ICON_FILE_CUT", {"edit-cut"}, 0, "text:\u2702"},
      {"ICON_FILE_COPY", {"edit-copy"}, 0, "copy"},
      {"ICON_FILE_PASTE", {"edit-paste"}, 0, "paste"},
      {"ICON_FILE_DELETE", {"edit-delete"}, 0, "text:\u2715"},
      {"ICON_GOHOME", {"go-home"}, 0, "text:\u2302"},
      {"ICON_GOFAVORITE", {"starred", "emblem-favorite"}, 0, "text:\u2605"},
      {"ICON_PREV", {"go-previous"}, 0, "arrow-left"},
      {"ICON_NEXT", {"go-next"}, 0, "arrow-right"},
      {"ICON_HOME", {"go-first"}, 0, "bar-left"},
      {"ICON_END", {"go-last"}, 0, "bar-right"},
      {"ICON_UP", {"go-up"}, 0, "arrow-up"},
      {"ICON_DOWN", {"go-down"}, 0, "arrow-down"},
      {"ICON_LEFT", {"pan-start-symbolic", "go-previous"}, 0, "arrow-left"},
      {"ICON_RIGHT", {"pan-end-symbolic", "go-next"}, 0, "arrow-right"},
      {"ICON_FULLSCREEN", {"view-fullscreen"}, 0, "corners"},
      {"ICON_ZOOM_IN", {"zoom-in"}, 0, "text:+"},
      {"ICON_ZOOM_OUT", {"zoom-out"}, 0, "text:\u2212"},
      {"ICON_ZOOM_100", {"zoom-original"}, 0, "text:1:1"},
      {"ICON_ZOOM_FIT", {"zoom-fit-best"}, 0, "text:\u2194"},
      {"ICON_ROTATE_CCW", {"object-rotate-left"}, 0, "text:\u21b6"},
      {"ICON_ROTATE_CW", {"object-rotate-right"}, 0, "text:\u21b7"},
      {"ICON_FILESYSTEM", {"folder"}, 0, "folder"},
      {"ICON_ARCHIVE", {"package-x-generic"}, 0, "box"},
      {"ICON_THUMBNAIL", {"view-grid-symbolic", "view-grid", "view-app-grid-symbolic"}, 0, "grid"},
      {"ICON_MINIMIZE", {"window-minimize-symbolic", "window-minimize"}, 0, "minimize"},
  };
  return specs;
}

// Null for an unknown name; otherwise a pointer into the static table, which the caller must not
// free.
const IconSpec* FindSpec(const wxString& name) {
  for (const IconSpec& s : Specs())
    if (name == s.name) return &s;
  return nullptr;
}

// Splits 0xRRGGBB: 0x2a6fb0 gives red 42, green 111, blue 176.
wxColour Rgb(unsigned long rgb) {
  return wxColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Fills with the brush currently set on the context; the pen plays no part. The first point opens
// the path and the closing edge is added here, so callers list each corner once.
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
  // Moving the centre to the origin and back makes the turn pivot on the middle of the square.
  // With y growing downwards a positive turn is clockwise: at s = 32 one turn takes the tip from
  // (24, 16) to (16, 24), an arrow pointing down.
  gc->Translate(s / 2, s / 2);
  gc->Rotate(quarterTurns * M_PI / 2);
  gc->Translate(-s / 2, -s / 2);
  const double u = s / 32.0;
  FillPolygon(gc, {{8 * u, 13 * u},
                   {16 * u, 13 * u},
                   {16 * u, 8 * u},
                   {24 * u, 16 * u},
                   {16 * u, 24 * u},
                   {16 * u, 19 * u},
                   {8 * u, 19 * u}});
  // Drawn before the state is popped, so the bar turns with the arrow: at s = 32 it spans x 24.5
  // to 27.5 unturned and 4.5 to 7.5 after two turns, each time just beyond the tip.
  if (bar) gc->DrawRectangle(24.5 * u, 8 * u, 3 * u, 16 * u);
  gc->PopState();
}

// Shapes are laid out on a grid of 32 units, u being one unit in pixels, so they scale with s.
// Despite its name, `white` is whatever ink the caller passes.
void DrawGlyph(wxGraphicsContext* gc, const wxString& glyph, double s, const wxColour& white) {
  const double u = s / 32.0;
  gc->SetBrush(wxBrush(white));
  gc->SetPen(*wxTRANSPARENT_PEN);
  if (glyph.StartsWith("text:")) {
    const wxString text = glyph.Mid(5);
    // Longer texts get a smaller font to fit the square: "1:1" has three characters and takes 10
    // units, a single symbol takes 17.
    const double points = (text.length() > 2 ? 10.0 : 17.0) * u;
    wxFont font(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).Bold());
    gc->SetFont(font, white);
    double w = 0, h = 0;
    gc->GetTextExtent(text, &w, &h);
    gc->DrawText(text, (s - w) / 2, (s - h) / 2);
  } else if (glyph == "arrow-right" || glyph == "arrow-down" || glyph == "arrow-left" ||
             glyph == "arrow-up") {
    // Clockwise quarter turns from DrawArrow's resting direction, which is right.
    const int turns = glyph == "arrow-right"  ? 0
                      : glyph == "arrow-down" ? 1
                      : glyph == "arrow-left" ? 2
                                              : 3;
    DrawArrow(gc, s, turns, false);
  } else if (glyph == "bar-right" || glyph == "bar-left") {
    DrawArrow(gc, s, glyph == "bar-right" ? 0 : 2, true);
  } else if (glyph == "save") {
    // The turned arrow's tip ends at 24 units, exactly where the line below it starts.
    DrawArrow(gc, s, 1, false);
    gc->DrawRectangle(8 * u, 24 * u, 16 * u, 2.5 * u);
  } else if (glyph == "stop") {
    gc->DrawRoundedRectangle(10 * u, 10 * u, 12 * u, 12 * u, 2 * u);
  } else if (glyph == "copy" || glyph == "paste") {
    // The width is truncated to whole pixels, so small sizes need the floor: at s = 12, 2 * u is
    // 0.75 and would become 0.
    gc->SetPen(wxPen(white, std::max(1, int(2 * u))));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    if (glyph == "copy") {
      gc->DrawRectangle(8 * u, 8 * u, 11 * u, 13 * u);
      // The front sheet is filled, and drawn second, so that it covers the overlapping corner of
      // the outlined one.
      gc->SetBrush(wxBrush(white));
      gc->DrawRectangle(13 * u, 12 * u, 11 * u, 13 * u);
    } else {
      gc->DrawRectangle(9 * u, 9 * u, 14 * u, 16 * u);
      gc->SetBrush(wxBrush(white));
      gc->DrawRectangle(12.5 * u, 7 * u, 7 * u, 4 * u);
    }
  } else if (glyph == "corners") {
    // One triangle in the top left corner, repeated by quarter turns about the centre: at s = 32
    // its right angle moves from (7, 7) to (25, 7) on the first turn.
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
    // Squares 7 units wide at 8 and 17 leave a gap of 2 and span 8 to 24, centred in the 32.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) gc->DrawRectangle((8 + c * 9) * u, (8 + r * 9) * u, 7 * u, 7 * u);
  } else if (glyph == "minimize") {
    gc->DrawRectangle(8 * u, 20 * u, 16 * u, 4 * u);
  } else if (glyph == "app") {
    // A photograph: white mount, sky, a mountain and the sun.
    gc->DrawRoundedRectangle(5 * u, 7 * u, 22 * u, 18 * u, 2 * u);
    // The mount above used the caller's colour; from here the brush is fixed, and each shape
    // paints over the ones before it.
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

// A `colour` of 0 means no tile, so a black tile cannot be asked for. With a tile the glyph is
// white and `ink` is ignored. Returns an invalid image when no graphics context can be made.
wxImage DrawTile(unsigned long colour, const wxString& glyph, int size, const wxColour& ink) {
  wxImage image(size, size);
  image.InitAlpha();
  // InitAlpha starts out opaque; clearing it leaves everything outside the shapes transparent. The
  // cast keeps the product from overflowing int.
  std::memset(image.GetAlpha(), 0, size_t(size) * size);
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
  if (!gc) return wxImage();
  gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
  const double s = size;
  gc->SetPen(*wxTRANSPARENT_PEN);
  if (colour) {
    gc->SetBrush(wxBrush(Rgb(colour)));
    // A margin of 4 % on each side: at 32 pixels the tile runs from 1.28 to 30.72 with a corner
    // radius of 5.76.
    gc->DrawRoundedRectangle(s * 0.04, s * 0.04, s * 0.92, s * 0.92, s * 0.18);
  }
  DrawGlyph(gc.get(), glyph, s, colour ? *wxWHITE : ink);
  gc.reset();  // the drawing reaches the image when the context goes
  return image;
}

// WCAG's relative luminance, 0 for black to 1 for white.
double Luminance(const wxColour& c) {
  // Undoes the gamma encoding of one channel, since the weighted sum below is meaningful for
  // linear light.
  auto channel = [](unsigned char v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, which keeps the result within 0 to 1. The colour's alpha is not
  // considered.
  return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
}

bool EndsWith(const std::string& s, const std::string& end) {
  // The length test has to come first: the subtraction is unsigned and would wrap for a string
  // shorter than `end`.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Copies the pixels, so the result does not depend on `pixbuf`, which stays the caller's to
// release.
wxImage ImageFromPixbuf(GdkPixbuf* pixbuf) {
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  // The loop below reads one byte per sample and up to p[3], so other layouts are refused with an
  // invalid image.
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < (alpha ? 4 : 3)) return wxImage();
  // Not cleared, as the loop writes every pixel.
  wxImage image(w, h, false);
  if (alpha) image.InitAlpha();
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  unsigned char* rgb = image.GetData();
  unsigned char* a = alpha ? image.GetAlpha() : nullptr;
  for (int y = 0; y < h; ++y) {
    // Rows may be padded, so each one starts at a multiple of the stride rather than where the
    // last one ended.
    const guchar* p = pixels + size_t(y) * stride;
    for (int x = 0; x < w; ++x, p += channels) {
      *rgb++ = p[0];
      *rgb++ = p[1];
      *rgb++ = p[2];
      // wxImage keeps alpha in a plane of its own, while the pixbuf interleaves it with the
      // colours.
      if (a) *a++ = p[3];
    }
  }
  return image;
}

// The icon theme's picture for `themeName`, `pixels` square: its symbolic
// variant drawn in `ink` where the theme has one (those are scalable and
// follow a dark theme), else the icon itself. Invalid when the theme has
// neither.
wxImage LoadThemeIcon(const wxString& themeName, int pixels, const wxColour& ink) {
  // GTK owns this theme object, so it is not released here.
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (!theme) return wxImage();
  const std::string name = themeName.utf8_str().data();
  std::vector<std::string> candidates;
  // "edit-cut" is tried as "edit-cut-symbolic" and then as itself; "pan-start-symbolic" is tried
  // just as it is.
  if (!EndsWith(name, "-symbolic")) candidates.push_back(name + "-symbolic");
  candidates.push_back(name);
  const GdkRGBA fg = {ink.Red() / 255.0, ink.Green() / 255.0, ink.Blue() / 255.0, 1.0};
  for (const std::string& candidate : candidates) {
    GtkIconInfo* info =
        gtk_icon_theme_lookup_icon(theme, candidate.c_str(), pixels, GTK_ICON_LOOKUP_FORCE_SIZE);
    if (!info) continue;
    GError* error = nullptr;
    // Recolours symbolic icons with `fg` and loads others in their own colours, so both kinds of
    // candidate can take this call.
    GdkPixbuf* pixbuf =
        gtk_icon_info_load_symbolic(info, &fg, nullptr, nullptr, nullptr, nullptr, &error);
    // Released before the result is checked, so the `continue` paths below leak nothing.
    g_object_unref(info);
    if (error) g_error_free(error);
    if (!pixbuf) continue;
    wxImage image = ImageFromPixbuf(pixbuf);
    g_object_unref(pixbuf);
    if (!image.IsOk()) continue;
    // Guarantees the exact square callers rely on; a picture with other proportions is stretched,
    // not padded.
    if (image.GetWidth() != pixels || image.GetHeight() != pixels)
      image.Rescale(pixels, pixels, wxIMAGE_QUALITY_HIGH);
    return image;
  }
  return wxImage();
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
    // At size 32 the white pass is 5 pixels wide and the black one 2, leaving a white rim on both
    // sides of every stroke.
    const double w = (pass == 0 ? 5 : 2.5) * u;
    gc->SetPen(wxPen(c, std::max(1, int(w))));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawEllipse(3 * u, 3 * u, 17 * u, 17 * u);
    // The handle starts on the ring: centre 11.5 and radius 8.5 put its lower right diagonal point
    // at about 17.5.
    gc->StrokeLine(17.5 * u, 17.5 * u, 28 * u, 28 * u);
  }
  gc.reset();
  return image;
}

}  // namespace

const std::vector<wxString>& pvResourceIconNames() {
  static const std::vector<wxString> names = [] {
    std::vector<wxString> v;
    for (const IconSpec& s : Specs()) v.push_back(s.name);
    return v;
  }();
  return names;
}

std::vector<wxString> pvResourceThemeNames(const wxString& name) {
  std::vector<wxString> out;
  if (const IconSpec* spec = FindSpec(name))
    for (const char* t : spec->themeNames) out.push_back(t);
  return out;
}

double pvContrastRatio(const wxColour& a, const wxColour& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // Taking the larger over the smaller makes the argument order irrelevant, and 0.05 keeps black
  // from dividing by zero: white on black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour pvIconInk(const wxColour& background) {
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  if (text.IsOk() && pvContrastRatio(text, background) >= 4.5) return text;
  // Black wins a tie. On a mid grey of 128 black reaches about 5.3 and white about 3.9, so black
  // is taken.
  return pvContrastRatio(*wxBLACK, background) >= pvContrastRatio(*wxWHITE, background) ? *wxBLACK
                                                                                        : *wxWHITE;
}

wxImage pvDrawResourceImage(const wxString& name, int size, const wxColour& ink) {
  const IconSpec* spec = FindSpec(name);
  if (!spec || size <= 0) return wxImage();
  // The glyphs are UTF-8, whatever the locale.
  return DrawTile(spec->colour, wxString::FromUTF8(spec->glyph), size, ink);
}

wxImage pvDrawAlignmentImage(int column, int row, int size, const wxColour& ink) {
  if (column < 0 || column > 2 || row < 0 || row > 2 || size <= 0) return wxImage();
  wxImage image(size, size);
  image.InitAlpha();
  std::memset(image.GetAlpha(), 0, size_t(size) * size);
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
  if (!gc) return wxImage();
  gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
  // An upright page of 3 : 4 in the middle, its picture half as wide and
  // two fifths as high.
  const double s = size;
  // Whole pixels, at least one: 1 at size 32, 2 at size 48.
  const double line = std::max(1.0, std::round(s / 24));
  const double h = s * 0.9, w = h * 0.75;
  const double x = (s - w) / 2, y = (s - h) / 2;
  gc->SetPen(wxPen(ink, int(line)));
  gc->SetBrush(*wxTRANSPARENT_BRUSH);
  // A stroke is centred on its path, so moving the path in by half a line keeps the outline's
  // outer edge on the page's bounds.
  gc->DrawRectangle(x + line / 2, y + line / 2, w - line, h - line);
  // One line width for the outline itself and one for the gap inside it.
  const double inset = 2 * line;
  const double pw = (w - 2 * inset) * 0.5, ph = (h - 2 * inset) * 0.4;
  // Steps of half the leftover space, as in pvAlignmentOffset. At size 48 the inner width is 24.4
  // and the picture 12.2 wide, so the columns start at 11.8, 17.9 and 24.
  const double px = x + inset + column * ((w - 2 * inset - pw) / 2);
  const double py = y + inset + row * ((h - 2 * inset - ph) / 2);
  gc->SetPen(*wxTRANSPARENT_PEN);
  gc->SetBrush(wxBrush(ink));
  gc->DrawRectangle(px, py, pw, ph);
  gc.reset();
  return image;
}

wxBitmap pvGetResourceBitmap(const wxString& name, int size, double scale) {
  // Written as a negation so that a NaN scale is refused too.
  if (!FindSpec(name) || size <= 0 || !(scale > 0)) return wxBitmap();
  // 32 at scale 1.5 gives 48 pixels; the floor of 1 matters when a tiny scale rounds to 0.
  const int pixels = std::max(1, int(std::lround(size * scale)));
  const wxColour ink = pvIconInk(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // The toolbar asks again for every tool whenever its icon size changes;
  // rendering the theme's vector icons each time would hold up the resize.
  static std::map<std::tuple<wxString, int, wxUint32>, wxImage> rendered;
  // The ink is part of the key so that a change of theme colours renders anew. Size and scale
  // count only through their product: 32 at scale 2 and 64 at scale 1 share an image.
  const auto key = std::make_tuple(name, pixels, ink.GetRGB());
  auto found = rendered.find(key);
  if (found == rendered.end()) {
    wxImage image;
    for (const wxString& themeName : pvResourceThemeNames(name)) {
      image = LoadThemeIcon(themeName, pixels, ink);
      if (image.IsOk()) break;
    }
    if (!image.IsOk()) image = pvDrawResourceImage(name, pixels, ink);
    found = rendered.emplace(key, image).first;
  }
  // Map elements do not move, and entries are never erased, so the reference holds.
  const wxImage& image = found->second;
  return image.IsOk() ? wxBitmap(image, wxBITMAP_SCREEN_DEPTH, scale) : wxBitmap();
}

wxIcon pvGetResourceIcon(const wxString& name, int size) {
  // Uses the default scale of 1, so `size` here is in real pixels.
  wxBitmap bmp = pvGetResourceBitmap(name, size);
  wxIcon icon;
  if (bmp.IsOk()) icon.CopyFromBitmap(bmp);
  return icon;
}

wxCursor pvGetResourceCursor(const wxString& name) {
  if (name == "CURSOR_BLANK") {
    // A new wxImage is all black, so masking black leaves no pixel visible.
    wxImage blank(16, 16);
    blank.SetMaskColour(0, 0, 0);
    blank.SetMask(true);
    return wxCursor(blank);
  }
  if (name == "CURSOR_MAGNIFIER") {
    wxImage img = DrawMagnifier(32);
    if (!img.IsOk()) return wxCursor(wxCURSOR_MAGNIFIER);
    // The lens spans 3 to 20, so its middle, 11.5 truncated, is the point that clicks. The cursor
    // takes the hotspot from the image's options, which therefore have to be set before it is
    // built.
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 11);
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 11);
    return wxCursor(img);
  }
  return wxCursor();
}
